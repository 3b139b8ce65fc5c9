// A list row's texts, kept in one string: a list of 10,000 rows then makes 10,000 allocations
// rather than one for every cell (an allocation costs a few hundred nanoseconds under Wine).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ql::ui {

class ListRow {
public:
    static constexpr std::size_t kMaxCells = 8;

    ListRow() = default;
    ListRow(std::initializer_list<std::string_view> cells);

    [[nodiscard]] std::size_t size() const { return count_; }
    [[nodiscard]] bool empty() const { return count_ == 0; }
    // The cell's text; valid while the row lives unchanged.
    [[nodiscard]] std::string_view operator[](std::size_t i) const {
        const std::uint32_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(from, ends_[i] - from);
    }
    // Adds a cell at the end; std::length_error past kMaxCells.
    void push_back(std::string_view cell);
    // Grows to n cells with empty ones (a row never shrinks this way).
    void resize(std::size_t n);
    // No cells left, and the texts zeroed where they lay.
    void wipe() noexcept;

    friend bool operator==(const ListRow& a, const ListRow& b) {
        return a.count_ == b.count_ && a.ends_ == b.ends_ && a.text_ == b.text_;
    }
    // Cell by cell, each compared as std::string compares (unsigned bytes).
    friend std::strong_ordering operator<=>(const ListRow& a, const ListRow& b);

    // What the row stands for, for its owner (a record's id); it travels with the row when the list
    // sorts and takes no part in comparing rows.
    std::size_t tag = 0;

private:
    std::string text_; // the cells one after the other
    std::array<std::uint32_t, kMaxCells> ends_{};
    std::uint8_t count_ = 0;
};

} // namespace ql::ui
