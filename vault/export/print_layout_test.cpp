/*
 * Prints on a RecordingCanvas, which keeps the texts and lines of each page, and compares them
 * with the expected layout. Printed supplies a measured page of 40 rows, rowsOf numbers its rows
 * through their web sites, and footers and sitesByPage read back what landed on which page.
 * Positions are checked exactly in the two frame tests; the paging tests look at row numbers and
 * footers only.
 */
#include "print_layout.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

// The number in the web site identifies the row, and sites builds the same strings for the
// expected side.
std::vector<Bookmark> rowsOf(std::size_t n) {
    std::vector<Bookmark> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({"http://site" + std::to_string(i) + "/", "desc " + std::to_string(i), "user", "pw", "grp"});
    return rows;
}

// 600 units per inch; 8 points are 100 units high, so a page of 4500 holds R = 45 - 5 = 40 rows.
struct Printed {
    // The last argument is the height of a point in canvas units: 8 × 12.5 = 100. The canvas is
    // declared before the layout because the constructor measures on it.
    RecordingCanvas canvas{10000, 4500, 600, 12.5};
    PageLayout layout;
    explicit Printed(const PrintFont& font = {"Arial", 8}) {
        auto measured = layoutPages(canvas, font);
        // Googletest's fatal assertions cannot be used in a constructor, so a failed measurement
        // is thrown and ends the test that way.
        if (!measured) throw std::logic_error("no layout");
        layout = *measured;
    }
};

std::vector<std::string> footers(const RecordingCanvas& c) {
    std::vector<std::string> out;
    for (const auto& page : c.pages)
        for (const auto& t : page.texts)
            if (t.text.starts_with("Page ")) out.push_back(t.text);
    return out;
}

// The web site column of the rows on each page.
std::vector<std::vector<std::string>> sitesByPage(const RecordingCanvas& c) {
    std::vector<std::vector<std::string>> out;
    for (const auto& page : c.pages) {
        // Added before the texts are searched, so a page without any row still counts as an empty
        // entry and the page numbers stay aligned.
        out.emplace_back();
        for (const auto& t : page.texts)
            if (t.text.starts_with("http://")) out.back().push_back(t.text);
    }
    return out;
}

// Both ends are included: sites(80, 80) is one row.
std::vector<std::string> sites(std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    for (std::size_t i = from; i <= to; ++i) out.push_back("http://site" + std::to_string(i) + "/");
    return out;
}

TEST(PrintLayout, RowsPerPageAndPageCount) {
    Printed p;
    EXPECT_EQ(p.layout.lineHeight, 100);
    EXPECT_EQ(p.layout.rowsPerPage, 40);
    // The rows stand on both sides of a full page: 80 rows fill two pages exactly, and one more
    // opens a third.
    const struct {
        std::size_t rows;
        int rowsPerPage, pages;
    } cases[] = {{0, 40, 0}, {1, 40, 1}, {40, 40, 1}, {80, 40, 2}, {81, 40, 3}, {1, 1000, 1}, {2999, 1000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(pageCount(c.rows, c.rowsPerPage), c.pages) << c.rows << " / " << c.rowsPerPage;
}

TEST(PrintLayout, EightyOneRowsOnThreePages) {
    Printed p;
    auto rows = rowsOf(81);
    printpages(p.canvas, p.layout, rows, 1, pageCount(rows.size(), p.layout.rowsPerPage));
    EXPECT_FALSE(p.canvas.pageOpen());
    EXPECT_EQ(sitesByPage(p.canvas), (std::vector{sites(0, 39), sites(40, 79), sites(80, 80)}));
    EXPECT_EQ(footers(p.canvas), (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
}

TEST(PrintLayout, EightyRowsOnTwoPages) {
    Printed p;
    auto rows = rowsOf(80);
    printpages(p.canvas, p.layout, rows, 1, pageCount(rows.size(), p.layout.rowsPerPage));
    EXPECT_EQ(sitesByPage(p.canvas), (std::vector{sites(0, 39), sites(40, 79)}));
    EXPECT_EQ(footers(p.canvas), (std::vector<std::string>{"Page 1 of 2", "Page 2 of 2"}));
}

// Two hundred rows make five pages. A range reaching past either end is cut to the list, so 5 to 9
// prints page 5 and 0 to 1 prints page 1, while a reversed range prints nothing.
TEST(PrintLayout, APageRangeKeepsThePagesNumbersInTheWholeList) {
    const struct {
        int first, last;
        std::vector<std::vector<std::string>> sites;
        std::vector<std::string> footers;
    } cases[] = {
        {1, 2, {sites(0, 39), sites(40, 79)}, {"Page 1 of 5", "Page 2 of 5"}},
        {4, 5, {sites(120, 159), sites(160, 199)}, {"Page 4 of 5", "Page 5 of 5"}},
        {3, 3, {sites(80, 119)}, {"Page 3 of 5"}},
        {5, 9, {sites(160, 199)}, {"Page 5 of 5"}},
        {0, 1, {sites(0, 39)}, {"Page 1 of 5"}},
        {4, 3, {}, {}},
    };
    auto rows = rowsOf(200);
    for (const auto& c : cases) {
        Printed p;
        printpages(p.canvas, p.layout, rows, c.first, c.last);
        EXPECT_EQ(sitesByPage(p.canvas), c.sites) << c.first << "-" << c.last;
        EXPECT_EQ(footers(p.canvas), c.footers) << c.first << "-" << c.last;
    }
}

TEST(PrintLayout, EachPageIsReportedAndTheReportCanStopThePrint) {
    Printed p;
    const std::vector<Bookmark> rows(static_cast<std::size_t>(p.layout.rowsPerPage) * 4,
                                     Bookmark{"http://a/", "A", "", "", ""});
    std::vector<int> reported;
    // Answers false on page 3, so page 4 must not be started although the range includes it.
    printpages(p.canvas, p.layout, rows, 2, 4, [&](int page) {
        reported.push_back(page);
        return page < 3;
    });
    EXPECT_EQ(reported, (std::vector<int>{2, 3}));
    EXPECT_EQ(p.canvas.pages.size(), 2u) << "the page reported last is the last printed";
}

TEST(PrintLayout, AnEmptyListPrintsNothing) {
    Printed p;
    printpages(p.canvas, p.layout, {}, 1, 0);
    EXPECT_TRUE(p.canvas.pages.empty());
}

TEST(PrintLayout, FrameAndRowsInPrinterUnits) {
    Printed p({"Courier New", 8});
    std::vector<Bookmark> rows{{"http://a/", "A", "me", "pw", "G"}, {"http://b/", "B", "", "", ""}};
    printpages(p.canvas, p.layout, rows, 1, 1);
    ASSERT_EQ(p.canvas.pages.size(), 1u);
    const auto& page = p.canvas.pages[0];
    // Listed in drawing order, because the comparison goes by index: five headings, the footer,
    // then five cells for each row. Empty cells are drawn too, so the second row also has five
    // entries. The footer's place is 90 percent of 10000 and 4500 - 100.
    const std::vector<std::tuple<int, int, std::string, int, bool>> expected{
        // headings: 12 points, bold, at y = 100
        {0, 100, "Group      ", 12, true},
        {1100, 100, "Web Site", 12, true},
        {4500, 100, "Description", 12, true},
        {8000, 100, "User Name", 12, true},
        {9200, 100, "Password", 12, true},
        {9000, 4400, "Page 1 of 1", 12, true},
        // the rows on lines 3 and 4, group first, in the print font
        {0, 300, "G", 8, false},
        {1100, 300, "http://a/", 8, false},
        {4500, 300, "A", 8, false},
        {8000, 300, "me", 8, false},
        {9200, 300, "pw", 8, false},
        {0, 400, "", 8, false},
        {1100, 400, "http://b/", 8, false},
        {4500, 400, "B", 8, false},
        {8000, 400, "", 8, false},
        {9200, 400, "", 8, false},
    };
    ASSERT_EQ(page.texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& t = page.texts[i];
        EXPECT_EQ(std::tuple(t.x, t.y, t.text, t.points, t.bold), expected[i]) << i;
    }
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(std::tuple(page.lines[0].x1, page.lines[0].y1, page.lines[0].x2, page.lines[0].y2, page.lines[0].pen),
              std::tuple(0, 200, 10000, 200, 5));
    EXPECT_EQ(std::tuple(page.lines[1].x1, page.lines[1].y1, page.lines[1].x2, page.lines[1].y2, page.lines[1].pen),
              std::tuple(0, 4400, 10000, 4400, 5));
    EXPECT_EQ(p.canvas.fontName, "Courier New");
}

// Fractions are cut off, not rounded: 45 percent of 3333 is 1499.85 and gives 1499.
TEST(PrintLayout, ColumnsAreFractionsOfTheWidth) {
    const struct {
        int width;
        std::array<int, 5> columns;
    } cases[] = {
        {10000, {0, 1100, 4500, 8000, 9200}},
        {3333, {0, 366, 1499, 2666, 3066}},
        {6600, {0, 726, 2970, 5280, 6072}},
        {100, {0, 11, 45, 80, 92}},
    };
    for (const auto& c : cases) EXPECT_EQ(columnPositions(c.width), c.columns) << c.width;
}

// Width, height and resolution are all half of those in Printed, so the paper has the same size
// and again holds 2250 / 50 - 5 = 40 rows.
TEST(PrintLayout, TheFrameScalesWithTheResolution) {
    // 300 units per inch: the frame's distances are halved; 8 points are 50 units high.
    RecordingCanvas canvas(5000, 2250, 300, 6.25);
    auto layout = layoutPages(canvas, {"Arial", 8});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rowsPerPage, 40);
    auto rows = rowsOf(1);
    printpages(canvas, *layout, rows, 1, 1);
    const auto& page = canvas.pages.at(0);
    EXPECT_EQ(page.texts.at(0).y, 50);
    EXPECT_EQ(page.lines.at(0).y1, 100);
    EXPECT_EQ(page.lines.at(1).y1, 2250 - 50);
    // Index 6 is the first cell of the first row, after five headings and the footer.
    EXPECT_EQ(page.texts.at(6).y, 150); // the first row, on line 3
}

TEST(PrintLayout, AFontWithNoRowOnThePageIsRefused) {
    const struct {
        int height, points;
        // The limit is six line heights, five for the frame and one for a row. At 60 points a line
        // is 750 units high and 4500 / 750 = 6 leaves one row; at 61 points only five lines fit. A
        // height of 599 likewise falls one unit short of six lines of 100.
        bool fits;
    } cases[] = {{4500, 8, true}, {600, 8, true}, {599, 8, false}, {4500, 60, true}, {4500, 61, false}};
    for (const auto& c : cases) {
        RecordingCanvas canvas(10000, c.height, 600, 12.5);
        auto layout = layoutPages(canvas, {"Arial", c.points});
        EXPECT_EQ(layout.has_value(), c.fits) << c.height << " " << c.points;
        if (layout) {
            EXPECT_GE(layout->rowsPerPage, 1);
        }
    }
}

} // namespace
} // namespace ql
