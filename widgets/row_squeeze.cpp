#include <widgets/row_squeeze.h>

#include <algorithm>

namespace ql::ui {

RowSqueeze::RowSqueeze(const std::vector<std::pair<int, int>>& extents, int height, int wanted) : height_(height) {
    if (height <= wanted) return;
    // The covered stretches, merged; what lies between them (and above and below) is gap.
    std::vector<std::pair<int, int>> covered;
    for (auto [top, bottom] : extents) {
        top = std::clamp(top, 0, height);
        bottom = std::clamp(bottom, top, height);
        if (bottom > top) covered.emplace_back(top, bottom);
    }
    std::sort(covered.begin(), covered.end());
    std::vector<Gap> gaps;
    int at = 0, gapTotal = 0;
    auto gapTo = [&](int y) {
        if (y > at) {
            gaps.push_back({at, y - at, 0});
            gapTotal += y - at;
        }
    };
    for (auto [top, bottom] : covered) {
        gapTo(top);
        at = std::max(at, bottom);
    }
    gapTo(height);
    if (gapTotal == 0) return;
    // The part of every gap that stays: as much as fits, at least the least part.
    const int room = wanted - (height - gapTotal);
    const long long keepPerMille = std::max<long long>(kLeastPercent * 10LL, room <= 0 ? 0 : 1000LL * room / gapTotal);
    if (keepPerMille >= 1000) return;
    // Every gap keeps at least one unit, so that the controls never touch.
    for (Gap& g : gaps) g.kept = std::max(1, static_cast<int>(g.length * keepPerMille / 1000));
    gaps_ = std::move(gaps);
}

int RowSqueeze::map(int y) const {
    int removed = 0;
    for (const Gap& g : gaps_) {
        if (y <= g.top) break;
        const int into = std::min(y - g.top, g.length);
        // Within a gap the pressed place moves in proportion.
        removed += into - into * g.kept / g.length;
    }
    return y - removed;
}

} // namespace ql::ui
