/*
 * Checks the behaviour of the controls, forms, timers and guarded calls without a real window. The
 * tests act as the program through setters and as the user through the calls ending in FromView,
 * then read the state back. Where it matters what a view hears, a RecordingView is attached and
 * its list of changes compared. Manual timers and scripted dialogs stand in for the clock and the
 * message boxes. Much of the code is about lists, whose selection and revealed text must stay with
 * the right row while sorting, adding and editing move the rows.
 */
#include <widgets/testing/scripted_host.h>
#include <widgets/widgets.h>

#include <platform/memory/memory_services.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace ql::ui {
namespace {

// The changes a view was told of.
struct RecordingView final : ControlView {
    // In order of arrival and with repeats, so that a change told twice shows up as two entries.
    std::vector<Change> changes;
    void changed(Change what) override { changes.push_back(what); }
};

// A row keeps its cells in one string: the boundaries between them must survive empty cells,
// growth and comparison, which sees cells, not the joined text.
TEST(ListRow, KeepsEachCellApart) {
    ListRow r{"ab", "", "c"};
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "ab");
    EXPECT_EQ(r[1], "");
    EXPECT_EQ(r[2], "c");
    // Growing adds empty cells at the end and must leave the earlier texts alone.
    r.resize(5);
    EXPECT_EQ(r.size(), 5u);
    EXPECT_EQ(r[4], "");
    EXPECT_EQ(r[2], "c");

    // Both rows join to "abc"; they differ only in where the first cell ends.
    EXPECT_NE((ListRow{"ab", "c"}), (ListRow{"a", "bc"}));
    // The first cells decide, "a" before "ab", although the joined texts are equal.
    EXPECT_LT((ListRow{"a", "bc"}), (ListRow{"ab", "c"}));
    // A row that is the beginning of another comes first, even when the extra cell is empty.
    EXPECT_LT((ListRow{"a"}), (ListRow{"a", ""}));
    EXPECT_LT((ListRow{"Z"}), (ListRow{"a"})) << "bytes, as std::string compares";
    EXPECT_EQ((ListRow{"x", "y"}), (ListRow{"x", "y"}));

    ListRow full;
    // Fills a row exactly to its limit; the last cell must still read back, and one more throws
    // instead of being dropped.
    for (std::size_t i = 0; i < ListRow::kMaxCells; ++i) full.push_back(std::to_string(i));
    EXPECT_EQ(full[ListRow::kMaxCells - 1], std::to_string(ListRow::kMaxCells - 1));
    EXPECT_THROW(full.push_back("one too many"), std::length_error);
}

TEST(Property, ANewValueTellsTheViewAndTheSameValueDoesNot) {
    Edit e("e");
    ListView l("l");
    Form f("f");
    RecordingView ev, lv, fv;
    e.attach(&ev);
    l.attach(&lv);
    f.attach(&fv);
    e.readOnly = true;
    // Assigning the value already held is not a change, so ReadOnly appears once in the list
    // below.
    e.readOnly = true;
    e.passwordChar = '*';
    l.columns = {{"A", 10}};
    // An equal list of columns built anew is no change: the comparison is by content.
    l.columns = {{"A", 10}};
    l.columns = {{"A", 20}};
    f.topMost = true;
    EXPECT_EQ(ev.changes, (std::vector<Change>{Change::ReadOnly, Change::PasswordChar}));
    EXPECT_EQ(lv.changes, (std::vector<Change>{Change::Columns, Change::Columns})) << "a new width is a change";
    EXPECT_EQ(fv.changes, (std::vector<Change>{Change::TopMost}));
    EXPECT_TRUE(e.readOnly);
    EXPECT_EQ(e.passwordChar, '*');
    EXPECT_EQ(l.columns->at(0).width, 20);
}

TEST(ComboBox, SearchesIgnoreCaseAndTheSelectionFollowsInserts) {
    ComboBox c("c");
    c.setItems({"<Default>", "<All>", "Work"});
    EXPECT_EQ(c.indexOf("work"), 2);
    // The whole item must match; the beginning of one is not enough.
    EXPECT_EQ(c.indexOf("wor"), -1);
    c.setItemIndex(2);
    // Inserting above the selected item moves it from 2 to 3, and the index has to follow it.
    c.insertItem(0, "first");
    EXPECT_EQ(c.itemIndex(), 3);
    EXPECT_EQ(c.text(), "Work");
    // This is the selected item itself, so nothing is selected afterwards.
    c.deleteItem(3);
    EXPECT_EQ(c.itemIndex(), -1);
    int changes = 0;
    c.onChange = [&] { ++changes; };
    c.textFromView("typed");
    EXPECT_EQ(c.text(), "typed");
    EXPECT_EQ(changes, 1);
}

TEST(ListView, SortedRowsStayInOrderAndHeaderClicksReverse) {
    ListView l("l");
    l.columns = {{"A", 10}, {"B", 10}};
    l.sorted = true;
    // Each row is put in its place as it is added. By bytes "B" would come before "a"; without
    // case it falls between "a" and "m".
    for (const char* s : {"m", "B", "a", "z"}) l.addRow({s, std::string("x") + s});
    auto firsts = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < l.rowCount(); ++i) out.emplace_back(l.row(i)[0]);
        return out;
    };
    EXPECT_EQ(firsts(), (std::vector<std::string>{"a", "B", "m", "z"})) << "text order without case";
    // "a" becomes "zz", so the edited row leaves index 0 and goes to the end.
    l.setRow(0, {"zz", "y"});
    EXPECT_EQ(firsts(), (std::vector<std::string>{"B", "m", "z", "zz"}));
    // Column 0 is already the sort column, so the click reverses its direction.
    l.columnClicked(0);
    EXPECT_TRUE(l.sortDescending());
    EXPECT_EQ(firsts(), (std::vector<std::string>{"zz", "z", "m", "B"}));
    l.columnClicked(1);
    EXPECT_EQ(l.sortColumn(), 1);
    EXPECT_FALSE(l.sortDescending()) << "a new column sorts ascending";
    // The second cells are now y, xz, xm and xB, so without case xB comes first.
    EXPECT_EQ(l.row(0)[1], "xB");
    EXPECT_EQ(l.row(0).size(), 2u);
}

TEST(ListView, AMaskedColumnDrawsBulletsAndTheRevealedRowFollowsItsContent) {
    ListView list("l");
    list.columns = {{"Site", 80}, {"Password", 80}};
    list.sorted = true;
    list.addRow({"b.example", "pw-b"});
    list.addRow({"c.example", ""});
    EXPECT_EQ(list.shownText(0, 1), "pw-b");
    list.setMaskedColumn(1);
    EXPECT_EQ(list.shownText(0, 1), ListView::kMask);
    EXPECT_EQ(list.shownText(1, 1), "") << "an empty text stays empty";
    EXPECT_EQ(list.shownText(0, 0), "b.example");
    // An index past the row's cells gives an empty text, not a failure.
    EXPECT_EQ(list.shownText(0, 5), "") << "a cell beyond the row";
    EXPECT_EQ(list.row(0)[1], "pw-b") << "the row keeps its text";
    // The revealed row is known by its content, not its index. When a.example arrives at row 0,
    // b.example moves to row 1 and stays readable, and the newcomer is masked.
    list.setRevealed(list.row(0));
    list.addRow({"a.example", "pw-a"}); // sorts in before the revealed row
    EXPECT_EQ(list.shownText(1, 1), "pw-b");
    EXPECT_EQ(list.shownText(0, 1), ListView::kMask);
    list.setRevealed(std::nullopt);
    EXPECT_EQ(list.shownText(1, 1), ListView::kMask);
    // -1 stands for no masked column.
    list.setMaskedColumn(-1);
    EXPECT_EQ(list.shownText(1, 1), "pw-b");
}

TEST(ListView, SortedByAMaskedColumnTheRowsKeepTheirOrder) {
    // The passwords' own order is the reverse of the sites': sorting by them would tell it.
    ListView list("l");
    list.columns = {{"Site", 80}, {"Password", 80}};
    list.sorted = true;
    list.setMaskedColumn(1);
    // The passwords are zz for a, mm for b and aa for c. The list sorts by site at first, which
    // gives a, b, c.
    for (const char* site : {"c.example", "a.example", "b.example"})
        list.addRow({site, std::string(site) == "a.example" ? "zz" : site[0] == 'b' ? "mm" : "aa"});
    auto sites = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < list.rowCount(); ++i) out.emplace_back(list.row(i)[0]);
        return out;
    };
    const std::vector<std::string> bySite{"a.example", "b.example", "c.example"};
    ASSERT_EQ(sites(), bySite);
    for (bool descending : {false, true}) {
        // While the column is masked its rows count as equal, so sorting by it in either direction
        // moves none of them.
        list.sortBy(1, descending);
        EXPECT_EQ(sites(), bySite) << (descending ? "descending" : "ascending");
    }
    // By site this row would come first. Landing at 3 shows that the site does not break the tie
    // between rows equal in the masked column.
    list.addRow({"0.example", "a"});
    EXPECT_EQ(list.row(3)[0], "0.example") << "a row added goes after the rows equal to it: all of them";
    // Takes the extra row out again, so that the comparisons below deal with the same three sites.
    list.deleteRow(3);

    list.setMaskedColumn(-1);
    EXPECT_EQ(sites(), (std::vector<std::string>{"a.example", "b.example", "c.example"}))
        << "shown again, the column sorts by its texts: descending zz, mm, aa";
    list.sortBy(1, false);
    EXPECT_EQ(sites(), (std::vector<std::string>{"c.example", "b.example", "a.example"}));
    list.setMaskedColumn(1);
    // The rows stand as c, b, a from the sort by password. Sorting by site brings a, b, c, which
    // the sort by the masked column must then leave alone.
    list.sortBy(0, false);
    list.sortBy(1, false);
    EXPECT_EQ(sites(), bySite) << "masked again: the order of the last sort stays";
}

TEST(ListView, ClearWipesEveryRowAndTheRevealedOne) {
    ListView list("l");
    list.columns = {{"Site", 80}, {"Password", 80}};
    list.setMaskedColumn(1);
    list.addRow({"a.example", "secret"});
    // The revealed row is held beside the list's rows, so clear() has to drop it as well.
    list.setRevealed(list.row(0));
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(list.revealed().has_value()) << "a revealed row would hold a password after the lock";

    ListRow row{"a.example", "secret"};
    row.wipe();
    EXPECT_TRUE(row.empty());
    EXPECT_EQ(row, ListRow{}) << "no text left behind a count of none";
}

TEST(ComboBox, SearchesIgnoreCaseBeyondAscii) {
    ComboBox c("c");
    c.setItems({"<Default>", "<All>", "Über", "été", "Ελληνικά"});
    struct Case {
        const char* text;
        int index;
    };
    // Case is ignored for accented and Greek letters too, but accents count: "ete" does not find
    // "été", nor "Uber" "Über".
    for (const Case& k : {Case{"über", 2}, Case{"ÉTÉ", 3}, Case{"ΕΛΛΗΝΙΚΆ", 4}, Case{"ete", -1}, Case{"Uber", -1}})
        EXPECT_EQ(c.indexOf(k.text), k.index) << k.text;
}

// A whole sort (new rows, a header click) and a row put in its place must agree on one order.
TEST(ListView, RowsSortBeyondAsciiWhetherSortedWholeOrAddedOneByOne) {
    const std::vector<std::string> texts = {"Zoo", "中文", "Über", "apple", "ÉTÉ", "Uhr", "été", "Ελληνικά"};
    // Über stands before Uhr because Ü sorts with U, and then b comes before h. ÉTÉ and été differ
    // in case alone, so they count as equal and keep the order of the input.
    const std::vector<std::string> expected = {"apple", "ÉTÉ", "été", "Über", "Uhr", "Zoo", "Ελληνικά", "中文"};
    auto firsts = [](const ListView& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.rowCount(); ++i) out.emplace_back(l.row(i)[0]);
        return out;
    };
    ListView whole("whole"), oneByOne("oneByOne");
    for (ListView* l : {&whole, &oneByOne}) {
        l->columns = {{"A", 10}};
        l->sorted = true;
    }
    std::vector<ListView::Row> rows;
    for (const std::string& t : texts) rows.push_back({t});
    whole.setRows(rows);
    for (const std::string& t : texts) oneByOne.addRow({t});
    EXPECT_EQ(firsts(whole), expected) << "equal texts keep the order they came in";
    EXPECT_EQ(firsts(oneByOne), expected);
    // Descending reverses the order of unequal texts only: ÉTÉ still comes before été.
    whole.sortBy(0, true);
    EXPECT_EQ(firsts(whole),
              (std::vector<std::string>{"中文", "Ελληνικά", "Zoo", "Uhr", "Über", "ÉTÉ", "été", "apple"}));
}

// Rows added in one step land where adding them one by one puts them (equal keys: the old rows first,
// then the new ones as given), with one change for the view, whether few (each searched for its place)
// or many (the list sorted once); the old rows keep their selection.
TEST(ListView, RowsAddedInOneStepLandAsOneByOneWithOneChange) {
    struct Case {
        const char* what;
        bool sorted;
        std::vector<std::string> old, added;
    };
    std::vector<std::string> many, manyOld;
    // 7 and 26 share no factor, so the first 26 rows run through the whole alphabet out of order
    // (a, h, o, v, c) and the other 14 repeat letters, which gives equal keys.
    for (int i = 0; i < 40; ++i) many.push_back(std::string(1, static_cast<char>('a' + (i * 7) % 26)) + "#new");
    // Gives a, F, k, P and so on. 80 rows over 26 letters repeat every letter at least three
    // times. Letters come in one case each, so the added "d" meets an old "D" and "C" an old "c",
    // equal keys in different case.
    for (int i = 0; i < 80; ++i)
        manyOld.push_back(std::string(1, static_cast<char>((i % 2 ? 'A' : 'a') + (i * 5) % 26)));
    const std::vector<Case> cases = {
        {"few into many, sorted", true, manyOld, {"d#new", "C", "a", "zz", "c"}},
        {"many into few, sorted", true, {"b", "d", "m"}, many},
        {"into an empty list, sorted", true, {}, {"b", "B", "a", "b"}},
        {"unsorted", false, {"z", "a"}, {"m", "b", "m"}},
        {"nothing", true, {"a"}, {}},
    };
    for (const Case& c : cases) {
        ListView oneByOne("oneByOne"), together("together");
        for (ListView* l : {&oneByOne, &together}) {
            l->columns = {{"A", 10}, {"B", 10}};
            l->sorted = c.sorted;
            // The second cell numbers the rows, so rows with equal keys can be told apart and
            // their order checked.
            for (std::size_t i = 0; i < c.old.size(); ++i) l->addRow({c.old[i], "old " + std::to_string(i)});
            if (l->rowCount() > 1) l->setSelected(1, true);
        }
        // Kept by content, since the row's index may change when rows are added above it.
        const ListRow selectedBefore = together.rowCount() > 1 ? together.row(1) : ListRow{};
        std::vector<ListView::Row> rows;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            oneByOne.addRow({c.added[i], "new " + std::to_string(i)});
            rows.push_back({c.added[i], "new " + std::to_string(i)});
        }
        RecordingView view;
        // Attached just around addRows, so the changes from filling and selecting are not counted.
        together.attach(&view);
        // The result has one index for each row given, in the order given, and counts positions in
        // the finished list: rows[j] is at at[j].
        const std::vector<int> at = together.addRows(rows);
        together.attach(nullptr);
        ASSERT_EQ(together.rowCount(), oneByOne.rowCount()) << c.what;
        for (int i = 0; i < together.rowCount(); ++i) EXPECT_EQ(together.row(i), oneByOne.row(i)) << c.what << i;
        ASSERT_EQ(at.size(), rows.size()) << c.what;
        for (std::size_t j = 0; j < at.size(); ++j) {
            EXPECT_EQ(together.row(at[j]), rows[j]) << c.what << " row " << j;
            EXPECT_FALSE(together.isSelected(at[j])) << c.what;
        }
        // Holds for the case without new rows too: adding nothing still tells the view once.
        EXPECT_EQ(std::count(view.changes.begin(), view.changes.end(), Change::Items), 1) << c.what;
        EXPECT_EQ(together.selectedCount(), c.old.size() > 1 ? 1 : 0) << c.what;
        if (c.old.size() > 1) {
            EXPECT_EQ(together.row(together.firstSelected()), selectedBefore) << c.what;
        }
    }
}

TEST(ListView, ASetRowMovesToItsPlaceAndTheCurrentRowIsForgottenOnChanges) {
    ListView l("l");
    l.columns = {{"A", 10}};
    l.sorted = true;
    for (const char* s : {"b", "d", "f"}) l.addRow({s});
    l.selectOnly(0);
    EXPECT_EQ(l.currentRow(), 0);
    // "e" belongs between "d" and "f", so the row moves from 0 to 1.
    EXPECT_EQ(l.setRow(0, {"e"}), 1);
    EXPECT_TRUE(l.isSelected(1)) << "the selection goes with the row";
    // The selection follows the moved row, but the current row is reset to none.
    EXPECT_EQ(l.currentRow(), -1);
    l.sorted = false;
    EXPECT_EQ(l.setRow(2, {"a"}), 2) << "unsorted rows stay";
    l.selectRows({2, 0});
    EXPECT_EQ(l.selectedCount(), 2);
    // The current row is 2, not the lowest of the selected rows.
    EXPECT_EQ(l.currentRow(), 2);
    // Row 1 is neither selected nor current, yet deleting it resets the current row, as the rows
    // below it move up.
    l.deleteRow(1);
    EXPECT_EQ(l.currentRow(), -1);
}

TEST(Form, MinimisingThatHidesLeavesTheFormNormal) {
    for (bool hides : {true, false}) {
        Form f("f");
        f.show();
        // The handler runs within windowStateFromView and may hide the form. The state must then
        // end as Normal, so the form is not left both hidden and minimised.
        f.onMinimize = [&] {
            if (hides) f.hide();
        };
        f.windowStateFromView(WindowState::Minimized);
        EXPECT_EQ(f.visible(), !hides);
        EXPECT_EQ(f.windowState(), hides ? WindowState::Normal : WindowState::Minimized);
    }
}

TEST(Form, AMnemonicReachesTheNextShownEnabledTabStopAfterItsLabel) {
    Form f("f");
    Panel bar("bar");
    Label plain("plain"), group("group"), name("name"), hidden("hidden");
    Edit disabled("disabled"), nameEdit("nameEdit"), hiddenEdit("hiddenEdit");
    ComboBox combo("combo");
    plain.setText("&Plain"); // no mnemonic: the & is shown as it is
    group.setText("Gr&oup:");
    group.mnemonic = name.mnemonic = hidden.mnemonic = true;
    // && is a plain ampersand, so C is no mnemonic; the single & marks N.
    name.setText("&&Co &Name:");
    hidden.setText("&Hidden:");
    // The label is hidden but hiddenEdit is not: a hidden label's letter leads nowhere, even with
    // a usable control after it.
    hidden.setVisible(false);
    disabled.setEnabled(false);
    // The search from the group label passes the disabled edit and stops at the combo box, so the
    // letter o, in either case, reaches combo.
    for (Control* c : std::initializer_list<Control*>{&group, &disabled, &combo}) bar.add(*c);
    for (Control* c : std::initializer_list<Control*>{&plain, &bar, &name, &nameEdit, &hidden, &hiddenEdit}) f.add(*c);
    struct Case {
        char letter;
        Control* target;
    };
    for (const Case& c : {Case{'o', &combo}, Case{'O', &combo}, Case{'n', &nameEdit}, Case{'c', nullptr},
                          Case{'p', nullptr}, Case{'h', nullptr}})
        EXPECT_EQ(f.mnemonicTarget(c.letter), c.target) << c.letter;
}

TEST(Panel, AChildInsertedBeforeAnotherPrecedesItInTabOrder) {
    Panel panel("pnl");
    Button a("a"), b("b"), c("c"), d("d");
    panel.add(a);
    panel.add(c);
    panel.insertBefore(b, c);
    panel.insertBefore(d, d); // not a child: at the end
    std::vector<std::string> names;
    for (const Control* child : panel.children()) names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    // insertBefore makes the panel the parent, just as add does.
    EXPECT_EQ(b.parent(), &panel);
}

TEST(ListView, SelectionIsPerRow) {
    ListView l("l");
    l.columns = {{"A", 10}};
    for (const char* s : {"a", "b", "c"}) l.addRow({s});
    EXPECT_EQ(l.firstSelected(), -1);
    // The view may hand over the rows in any order; firstSelected gives the lowest index, here 1.
    l.selectionFromView({2, 1});
    EXPECT_EQ(l.firstSelected(), 1);
    EXPECT_EQ(l.selectedCount(), 2);
    l.selectAll();
    EXPECT_EQ(l.selectedCount(), 3);
    // The deleted row was selected, so the count falls from 3 to 2 and the other two stay
    // selected.
    l.deleteRow(0);
    EXPECT_EQ(l.selectedCount(), 2);
    l.multiSelect = false;
    // Without multiSelect, selecting a row drops the other selections: two were selected before,
    // one is now.
    l.setSelected(0, true);
    EXPECT_EQ(l.selectedCount(), 1);
}

TEST(Form, EnterAndEscPressTheVisibleDefaultAndCancelButtons) {
    Form f("f");
    Panel p("p");
    Button ok("ok"), cancel("cancel");
    int okPressed = 0, cancelPressed = 0;
    ok.isDefault = true;
    ok.onClick = [&] { ++okPressed; };
    cancel.isCancel = true;
    cancel.onClick = [&] { ++cancelPressed; };
    p.add(ok);
    p.add(cancel);
    f.add(p);
    // The buttons sit in a panel, so the form has to look through nested controls to find them.
    f.pressDefault();
    f.pressCancel();
    EXPECT_EQ(okPressed, 1);
    EXPECT_EQ(cancelPressed, 1);
    // The button's own visible flag is untouched; it is the hidden parent that takes it out of
    // reach of Enter.
    p.setVisible(false);
    f.pressDefault();
    EXPECT_EQ(okPressed, 1) << "a hidden panel's button is not pressed";
}

TEST(Form, StartsHiddenAndShowRunsOnShowOnce) {
    Form f("f");
    int shown = 0;
    f.onShow = [&] { ++shown; };
    EXPECT_FALSE(f.visible());
    f.show();
    // The form is already visible, so this call does not run onShow again.
    f.show();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(shown, 1);
}

TEST(Form, CloseAsksAndAModalCloseIsACancel) {
    Form f("f");
    bool allow = false;
    int closed = 0;
    // The handler answers through its reference argument. While it says no, the form stays visible
    // and onClose does not run.
    f.onCloseQuery = [&](bool& can) { can = allow; };
    f.onClose = [&] { ++closed; };
    f.show();
    f.close();
    EXPECT_TRUE(f.visible());
    allow = true;
    f.modal = true;
    // No button has set a result, so closing the modal form records Cancel.
    f.close();
    EXPECT_FALSE(f.visible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(f.modalResult, ModalResult::Cancel);
}

TEST(Timer, FiresWhileEnabled) {
    ManualTimers timers;
    Timer t(timers, 500);
    int fired = 0;
    t.onTimer = [&] {
        ++fired;
        // The timer is switched off from inside its own handler, which must stop further firing at
        // once.
        t.setEnabled(false);
    };
    t.setEnabled(true);
    timers.advance(400);
    EXPECT_EQ(fired, 0);
    // 2400 have passed by now, enough for four intervals of 500, but the handler stopped the timer
    // after the first.
    timers.advance(2000);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(t.enabled());
}

TEST(RunGuarded, ShowsAFailureAsAnErrorBox) {
    ScriptedDialogs d;
    // The exception must not leave runGuarded; its text reaches the error box unchanged.
    runGuarded(d, [] { throw std::runtime_error("Failed to set data for 'Favorite1'"); });
    ASSERT_EQ(d.shown.size(), 1u);
    EXPECT_EQ(d.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(d.shown[0].text, "Failed to set data for 'Favorite1'");
}

} // namespace
} // namespace ql::ui
