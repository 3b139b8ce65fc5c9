// The rows of a form pressed closer together, for a screen too low for its layout: the heights that no
// control covers (the gaps between the rows) shrink by one factor, and the controls keep their sizes.
#pragma once

#include <utility>
#include <vector>

namespace ql::ui {

class RowSqueeze {
public:
    // Gaps keep at least this part of their height: below it the rows would touch.
    static constexpr int kLeastPercent = 30;

    // No squeeze: every y maps to itself.
    RowSqueeze() = default;
    // extents: the top and bottom of each control of a layout `height` high; wanted: the height to fit it
    // into. The gaps shrink only as far as needed, and never below kLeastPercent; the layout may still be
    // higher than wanted then (height() tells).
    RowSqueeze(const std::vector<std::pair<int, int>>& extents, int height, int wanted);

    // The pressed place of a design y. A control inside one covered stretch moves as a whole.
    [[nodiscard]] int map(int y) const;
    // The pressed height of the whole layout.
    [[nodiscard]] int height() const { return map(height_); }
    [[nodiscard]] bool active() const { return !gaps_.empty(); }

private:
    struct Gap {
        int top, length, kept; // kept: the pressed length
    };
    std::vector<Gap> gaps_;
    int height_ = 0;
};

} // namespace ql::ui
