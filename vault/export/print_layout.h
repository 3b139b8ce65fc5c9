// The printed list: pages of R rows under a frame of headings, lines and a page footer, drawn on a
// canvas in its units.
//
// A page: the headings in bold at 12 points at y = 100 ("Group      ", "Web Site", "Description",
// "User Name", "Password"), a line of width 5 below them at y = 200 from the group column to the
// right edge W, the footer "Page n of t" in bold at (0.9 W, H - 100) over a line of width 5 at
// y = H - 100; then the rows on lines 3 to R + 2 (y = line × h), each cell at its column: group at
// 0, web site at 0.11 W, description at 0.45 W, user name at 0.8 W, password at 0.92 W. The fixed
// distances (100, 200) are given for 600 units per inch and scaled to the canvas's resolution.
// h is the height of "H" in the print font; R = H / h - 5.
#pragma once

#include <platform/canvas.h>
#include <vault/core/bookmark.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ql {

inline constexpr std::string_view kPrintFontTooLarge =
    "The printer font is too large: not one row fits on a page.  Please choose a smaller printer font.";

struct PrintFont {
    std::string name = "Arial";
    int pointSize = 8;
};

struct PageLayout {
    int width = 0, height = 0; // the printable area
    int lineHeight = 0;        // h
    int rowsPerPage = 0;       // R, at least 1
    int unitsPerInch = 600;
    PrintFont font;
};

// Measures the page and the print font (the canvas keeps the font); nullopt when not one row fits,
// which the caller reports with kPrintFontTooLarge before anything prints.
[[nodiscard]] std::optional<PageLayout> layoutPages(PrintCanvas& canvas, const PrintFont& font);

// The number of pages of a list: rows / R rounded up (0 for an empty list).
[[nodiscard]] int pageCount(std::size_t rows, int rowsPerPage);

// The x positions of the five printed columns: group, web site, description, user name, password.
[[nodiscard]] std::array<int, 5> columnPositions(int pageWidth);

// Prints pages first to last (counted from 1, held within the list's pages), each between
// startPage and endPage. Footers give each page's number in the whole list and the list's page
// count, in a page range as in a full print. After each page, pageDone (when given) is told its
// number and may stop the print there by answering false.
void printpages(PrintCanvas& canvas, const PageLayout& layout, std::span<const Bookmark> rows, int first, int last,
                const std::function<bool(int page)>& pageDone = {});

} // namespace ql
