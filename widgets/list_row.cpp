/*
 * Keeps all cells of a list row in one joined text, with ends_ marking where each cell stops, so a
 * cell can only be added at the end.
 */
#include <widgets/list_row.h>

#include <platform/secure_text.h>

#include <algorithm>
#include <stdexcept>

namespace ql::ui {

ListRow::ListRow(std::initializer_list<std::string_view> cells) {
    std::size_t total = 0;
    for (std::string_view c : cells) total += c.size();
    // With the whole length reserved first, appending the cells doesn't move the text.
    text_.reserve(total);
    for (std::string_view c : cells) push_back(c);
}

void ListRow::wipe() noexcept {
    wipeText(text_);
    ends_ = {};
    count_ = 0;
}

void ListRow::push_back(std::string_view cell) {
    if (count_ == kMaxCells) throw std::length_error("a list row holds at most eight cells");
    if (text_.size() + cell.size() > UINT32_MAX) throw std::length_error("a list row's texts are too long");
    text_.append(cell);
    // Cells "ab" and "cde" give the ends 2 and 5.
    ends_[count_++] = static_cast<std::uint32_t>(text_.size());
}

// Only grows: a longer row keeps its cells.
void ListRow::resize(std::size_t n) {
    while (count_ < n) push_back({});
}

std::strong_ordering operator<=>(const ListRow& a, const ListRow& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (const int c = a[i].compare(b[i]); c != 0)
            return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    // Equal in every shared cell: the shorter row comes first.
    return a.size() <=> b.size();
}

} // namespace ql::ui
