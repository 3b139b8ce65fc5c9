/*
 * Prints the bookmark list in two stages. layoutPages measures canvas and font once, and
 * printpages uses those numbers to cut the rows into pages, which Page draws one at a time. Font
 * and pen are state of the shared canvas, so frame has to run before the rows of its page.
 */
#include "print_layout.h"

#include <algorithm>
#include <array>

namespace ql {

namespace {

// Headings, columnPositions and the cells in row are matched by index, so a change of order has to
// be made in all three.
constexpr std::array<std::string_view, 5> kHeadings{"Group      ", "Web Site", "Description", "User Name", "Password"};
constexpr int kHeadingPoints = 12;
constexpr int kFramePen = 5;

// Integer part of width × percent / 100, exactly.
int fractionOf(int width, int percent) { return static_cast<int>(static_cast<long long>(width) * percent / 100); }

// Keeps references only; canvas and layout must outlive it.
class Page {
public:
    Page(PrintCanvas& canvas, const PageLayout& layout) : canvas_(canvas), layout_(layout) {}

    // The distances of the frame, given at 600 units per inch.
    [[nodiscard]] int scaled(int at600) const {
        // Multiplies in 64 bits before dividing, and drops the fraction: 100 at 300 units per inch
        // gives 50.
        return static_cast<int>(static_cast<long long>(at600) * layout_.unitsPerInch / 600);
    }

    void frame(int number, int count) {
        const auto columns = columnPositions(layout_.width);
        const int w = layout_.width, h = layout_.height;
        canvas_.startPage();
        canvas_.setFont(layout_.font.name, kHeadingPoints, true);
        for (std::size_t i = 0; i < kHeadings.size(); ++i) canvas_.textOut(columns[i], scaled(100), kHeadings[i]);
        canvas_.setPenWidth(kFramePen);
        canvas_.line(columns[0], scaled(200), w, scaled(200));
        canvas_.setPenWidth(1);
        canvas_.textOut(fractionOf(w, 90), h - scaled(100),
                        "Page " + std::to_string(number) + " of " + std::to_string(count));
        canvas_.setPenWidth(kFramePen);
        canvas_.line(columns[0], h - scaled(100), w, h - scaled(100));
        canvas_.setPenWidth(1);
        // row sets no font itself, so without this the rows would print in the bold heading font.
        canvas_.setFont(layout_.font.name, layout_.font.pointSize, false);
    }

    void row(int line, const Bookmark& b) {
        const auto columns = columnPositions(layout_.width);
        const int y = line * layout_.lineHeight;
        const std::array<const std::string*, 5> cells{&b.group, &b.site, &b.description, &b.userName, &b.password};
        for (std::size_t i = 0; i < cells.size(); ++i) canvas_.textOut(columns[i], y, *cells[i]);
    }

private:
    PrintCanvas& canvas_;
    const PageLayout& layout_;
};

} // namespace

std::optional<PageLayout> layoutPages(PrintCanvas& canvas, const PrintFont& font) {
    PageLayout layout;
    layout.width = canvas.pageWidth();
    layout.height = canvas.pageHeight();
    layout.unitsPerInch = canvas.unitsPerInch();
    layout.font = font;
    canvas.setFont(font.name, font.pointSize, false);
    layout.lineHeight = canvas.textExtent("H").height;
    if (layout.lineHeight <= 0) return std::nullopt;
    // Five line heights stay free for the frame: 4500 / 100 - 5 = 40 rows.
    layout.rowsPerPage = layout.height / layout.lineHeight - 5;
    if (layout.rowsPerPage < 1) return std::nullopt;
    return layout;
}

int pageCount(std::size_t rows, int rowsPerPage) {
    // Prevents a division by zero; printpages then has no page to print.
    if (rowsPerPage < 1) return 0;
    // Adding R - 1 rounds up: 81 rows give (81 + 39) / 40 = 3, and 80 give 2.
    return static_cast<int>((rows + static_cast<std::size_t>(rowsPerPage) - 1) / static_cast<std::size_t>(rowsPerPage));
}

std::array<int, 5> columnPositions(int pageWidth) {
    return {0, fractionOf(pageWidth, 11), fractionOf(pageWidth, 45), fractionOf(pageWidth, 80),
            fractionOf(pageWidth, 92)};
}

void printpages(PrintCanvas& canvas, const PageLayout& layout, std::span<const Bookmark> rows, int first, int last,
                const std::function<bool(int page)>& pageDone) {
    const int count = pageCount(rows.size(), layout.rowsPerPage);
    first = std::max(first, 1);
    // A range past the end shrinks: 5 to 9 of five pages prints page 5.
    last = std::min(last, count);
    Page page(canvas, layout);
    const auto perPage = static_cast<std::size_t>(layout.rowsPerPage);
    for (int number = first; number <= last; ++number) {
        page.frame(number, count);
        std::size_t begin = static_cast<std::size_t>(number - 1) * perPage;
        // The last page may be short: page 3 of 81 rows holds only row 80.
        std::size_t end = std::min(rows.size(), begin + perPage);
        for (std::size_t i = begin; i < end; ++i) page.row(3 + static_cast<int>(i - begin), rows[i]);
        canvas.endPage();
        // Asked after endPage, so a stopped print leaves no page open.
        if (pageDone && !pageDone(number)) return;
    }
}

} // namespace ql
