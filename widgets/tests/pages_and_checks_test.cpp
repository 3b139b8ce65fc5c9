// The page control's model and the list's check boxes.
#include <widgets/widgets.h>

#include <gtest/gtest.h>

namespace ql::ui {
namespace {

// Keeps the changes in the order they arrive, repeats included, so a test can compare the whole
// sequence.
struct RecordingView final : ControlView {
    std::vector<Change> changes;
    void changed(Change what) override { changes.push_back(what); }
};

// The third of the four pages has no tab, so page numbers and tab numbers part after it: d is page
// 3 but tab 2, counted from 0.
struct FourPages {
    PageControl pages{"pages"};
    TabSheet a{"a", "A"}, b{"b", "B"}, hidden{"hidden", "H"}, d{"d", "D"};
    int changes = 0;
    FourPages() {
        pages.setBounds({0, 0, 400, 300});
        hidden.tabVisible = false;
        for (TabSheet* p : {&a, &b, &hidden, &d}) pages.addPage(*p);
        // Set after the pages are added, so making the first page active is not counted and a test
        // starts from 0.
        pages.onChange = [this] { ++changes; };
    }
};

TEST(PageControl, OnePageShowsAndAPageWithoutATabIsNeverReached) {
    FourPages f;
    EXPECT_EQ(f.pages.activePage(), &f.a) << "the first page is active";
    EXPECT_EQ(f.pages.tabPages(), (std::vector<TabSheet*>{&f.a, &f.b, &f.d}));
    // The control is 400 by 300: 4 + 392 leaves a margin of 4 on the right, 28 + 268 leaves 4 at
    // the bottom.
    EXPECT_EQ(f.a.bounds(), (Rect{4, 28, 392, 268})) << "below the tabs, inside the margin";
    EXPECT_TRUE(f.a.visible());
    for (TabSheet* p : {&f.b, &f.hidden, &f.d}) EXPECT_FALSE(p->visible()) << p->name();

    // Tab 2 is the fourth page: the hidden page has no tab.
    f.pages.tabFromView(2);
    EXPECT_EQ(f.pages.activePage(), &f.d);
    EXPECT_EQ(f.pages.activeTabIndex(), 2);
    EXPECT_TRUE(f.d.visible());
    EXPECT_FALSE(f.a.visible());
    EXPECT_EQ(f.changes, 1);

    // The request is ignored without an exception, and d stays active.
    f.pages.setActivePage(f.hidden);
    EXPECT_EQ(f.pages.activePage(), &f.d) << "a page without a tab cannot be made active";
    f.pages.setActivePage(f.b);
    EXPECT_EQ(f.pages.activePage(), &f.b);
    EXPECT_EQ(f.changes, 1) << "a change made by the program does not run onChange";
    // Tab 1 is b, already active through setActivePage; tab 7 lies past the last tab, 2.
    f.pages.tabFromView(1);
    f.pages.tabFromView(7);
    EXPECT_EQ(f.changes, 1) << "the tab already active and a tab that does not exist change nothing";
}

TEST(PageControl, TheKeysStepThroughThePagesWithTabsRoundTheEnds) {
    FourPages f;
    // The walk starts at a, the page active after construction. Forward it goes b, d (past the
    // hidden page) and round to a; backward it goes round to d, then b.
    const struct {
        int direction;
        TabSheet FourPages::*page;
    } steps[] = {{1, &FourPages::b}, {1, &FourPages::d}, {1, &FourPages::a}, {-1, &FourPages::d}, {-1, &FourPages::b}};
    int changes = 0;
    for (const auto& s : steps) {
        f.pages.stepFromView(s.direction);
        EXPECT_EQ(f.pages.activePage(), &(f.*s.page)) << "step " << changes;
        EXPECT_TRUE((f.*s.page).visible());
        EXPECT_EQ(f.changes, ++changes) << "each step runs onChange";
    }

    FourPages one;
    // Now a alone has a tab, so the step finds no other page and must not count as a change.
    one.b.tabVisible = one.d.tabVisible = false;
    one.pages.stepFromView(1);
    EXPECT_EQ(one.pages.activePage(), &one.a);
    EXPECT_EQ(one.changes, 0) << "a control with one tab has nowhere to go";
}

TEST(PageControl, TheViewHearsOfANewActivePage) {
    FourPages f;
    RecordingView v;
    f.pages.attach(&v);
    f.pages.setActivePage(f.d);
    // The page is already active, so the view is not told a second time.
    f.pages.setActivePage(f.d);
    EXPECT_EQ(v.changes, (std::vector<Change>{Change::Selection}));
}

TEST(ListViewChecks, TicksTravelWithTheirRowsThroughSortsAndEdits) {
    ListView l("l");
    l.checkBoxes = true;
    l.sorted = true;
    l.columns = {{"Name", 80}, {"Other", 80}};
    l.setRows({{"b", "1"}, {"a", "2"}, {"c", "3"}});
    // The rows were given as b, a, c and are sorted on the way in, so "b" is row 1.
    l.setChecked(1, true); // "b"
    EXPECT_EQ(l.row(1)[0], "b");
    l.addRow({"aa", "4"}); // lands before "b"
    EXPECT_EQ(l.row(2)[0], "b");
    EXPECT_TRUE(l.isChecked(2));
    EXPECT_FALSE(l.isChecked(1)) << "a new row starts unticked";
    // setRow returns where the row ends up: beside a, aa and c, "z" belongs last, at 3.
    const int moved = l.setRow(2, {"z", "1"});
    EXPECT_EQ(moved, 3);
    EXPECT_TRUE(l.isChecked(3)) << "an edited row keeps its tick";
    // Descending gives z, c, aa, a, so the tick has to go from row 3 to row 0.
    l.sortBy(0, true);
    EXPECT_EQ(l.row(0)[0], "z");
    EXPECT_TRUE(l.isChecked(0));
    EXPECT_EQ(l.checkedCount(), 1);
    l.setAllChecked(true);
    EXPECT_EQ(l.checkedCount(), 4);
    l.setAllChecked(false);
    EXPECT_EQ(l.checkedCount(), 0);
    l.setRows({{"x"}});
    EXPECT_FALSE(l.isChecked(0)) << "new rows start unticked";
}

TEST(ListViewChecks, TheUsersClickTurnsTheTickOverAndIsReported) {
    ListView l("l");
    l.columns = {{"Name", 80}};
    l.setRows({{"a"}, {"b"}});
    std::vector<int> reported;
    l.onItemChecked = [&](int row) { reported.push_back(row); };
    // The boxes are still off, so this click neither ticks the row nor reaches onItemChecked.
    l.toggleCheckedFromView(0);
    EXPECT_FALSE(l.isChecked(0)) << "a list without boxes has no ticks";
    l.checkBoxes = true;
    // Attached after the set-up, so the view records just what the clicks below cause.
    RecordingView v;
    l.attach(&v);
    l.toggleCheckedFromView(1);
    // The rows are 0 and 1. The indices just outside, -1 and 2, are ignored without a report.
    l.toggleCheckedFromView(-1);
    l.toggleCheckedFromView(2);
    EXPECT_TRUE(l.isChecked(1));
    l.toggleCheckedFromView(1);
    EXPECT_FALSE(l.isChecked(1));
    EXPECT_EQ(reported, (std::vector<int>{1, 1}));
    EXPECT_EQ(v.changes, (std::vector<Change>{Change::Checked, Change::Checked}));
}

TEST(ListViewChecks, TenThousandRowsAreTickedAtOnce) {
    ListView l("l");
    l.checkBoxes = true;
    l.sorted = true;
    l.columns = {{"Name", 80}};
    std::vector<ListView::Row> rows;
    // Given backwards, from "row 9999" down to "row 0", so the sort has to move the rows.
    for (int i = 0; i < 10000; ++i) rows.push_back({"row " + std::to_string(9999 - i)});
    l.setRows(std::move(rows));
    l.setAllChecked(true);
    l.setChecked(5000, false);
    EXPECT_EQ(l.checkedCount(), 9999);
    EXPECT_EQ(l.row(0)[0], "row 0");
}

TEST(ListViewClick, TheColumnClickedIsKeptForTheClickHandler) {
    ListView l("l");
    l.columns = {{"Name", 80}, {"Path", 80}};
    std::vector<int> seen;
    // The handler reads the column from the list, so the list must store it before it runs
    // onClick.
    l.onClick = [&] { seen.push_back(l.clickedColumn()); };
    for (int column : {1, 0, 5, -1}) l.clickedFromView(column);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 0})) << "a column the list does not have counts as the first";
}

TEST(CheckBoxClick, OnlyTheUsersTickRunsOnClick) {
    CheckBox c("c");
    int clicks = 0;
    c.onClick = [&] { ++clicks; };
    c.setChecked(true);
    EXPECT_EQ(clicks, 0);
    // Stands for the user's click: it sets the state and runs onClick, where setChecked sets the
    // state alone.
    c.checkedFromView(false);
    EXPECT_FALSE(c.checked());
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace ql::ui
