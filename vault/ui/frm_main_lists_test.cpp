// The lists, groups, editing and clipboard transfer of the main window, driven through the models.
#include "vault_test_fixture.h"

#include <algorithm>

namespace ql {
namespace {

// Drives the main window through its models and checks an action against up to three lists: the
// visible rows, the master list and what the registry holds. Each test starts logged in, with one
// bookmark, kSample, already in the vault. Dialog scripts and message answers are queued, so they
// must be pushed before the click that uses them. seed changes the master list alone; the store
// follows with the first action that saves. Rows start out sorted by address while the master list
// keeps the order of adding, so the expected orders differ.
class Lists : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
    }

    // Puts bookmarks into the master list directly, then shows group.
    void seed(const std::vector<Bookmark>& bookmarks, const std::vector<std::string>& groups = {}) {
        // Appended after what is there, so kSample keeps place 0 unless a test empties the list
        // first.
        for (const Bookmark& b : bookmarks) form->MainView.add(b);
        std::vector<std::string> rows{"<Default>", "<All>"};
        rows.insert(rows.end(), groups.begin(), groups.end());
        form->comboGroup.setItems(rows);
        show("<All>");
    }

    // Chooses the group the way a user does through the view, which refills the list. A failed
    // assertion in here ends this helper, not the test that called it.
    void show(const std::string& group) {
        form->comboGroup.itemIndexFromView(form->comboGroup.indexOf(group));
        ASSERT_EQ(form->comboGroup.text(), group);
    }

    void fillBookmarkDialog(const Bookmark& b, bool ok = true) {
        // The script runs when the dialog opens, after this helper has returned, so it holds
        // copies. b.group is entered nowhere: the window supplies the group. The cast to a
        // reference throws if another kind of dialog opens.
        dialogs.modalScripts.push_back([b, ok](ui::Form& f) {
            auto& d = dynamic_cast<TfrmAddWebSite&>(f);
            d.edtSiteAddress.setText(b.site);
            d.edtSiteDesc.setText(b.description);
            d.edtUserName.setText(b.userName);
            d.edtPassword.setText(b.password);
            (ok ? d.btnOK : d.btnCancel).click();
        });
    }

    void nameGroup(const std::string& name) {
        dialogs.modalScripts.push_back([name](ui::Form& f) {
            // A pointer cast gives null for the other type, so one helper serves both adding and
            // renaming a group.
            if (auto* g = dynamic_cast<TfrmGroup*>(&f)) {
                g->edtGroupName.setText(name);
                g->btnOK.click();
            } else {
                auto& r = dynamic_cast<TfrmRename&>(f);
                r.NewName.setText(name);
                r.btnOK.click();
            }
        });
    }

    void selectVisible(std::initializer_list<int> rows) {
        form->lvwBookmarks.selectionFromView(std::vector<int>(rows));
    }

    // What the registry holds, read with the vault's own key.
    LoadResult stored() {
        // The password must be the one given in SetUp. Going through the stored verifier and a new
        // store object checks what a fresh start could read, not what the window remembers.
        auto key = unlockVerifier("secret1", BookmarkStore(reg).readVerifier());
        return BookmarkStore(reg).load(*key);
    }

    std::vector<Bookmark> master() const { return form->masterBookmarks(); }

    std::unique_ptr<TfrmMain> form;
};

// Its empty group puts it under <Default>, so it turns up there among the bookmarks a test adds.
const Bookmark kSample{kMakerHomePage, "Korvath Software", "", "", ""};

TEST_F(Lists, TheFilterRunsThreeSeparateTests) {
    const Bookmark blanks{"http://blanks/", "", "", "", "   "}, empty{"http://empty/", "", "", "", ""},
        def{"http://def/", "", "", "", "<Default>"}, all{"http://all/", "", "", "", "<All>"},
        work{"http://work/", "", "", "", "Work"}, control{"http://ctl/", "", "", "", " \x01z"};
    // Removes kSample, so that the counts below are those of the six bookmarks alone.
    form->MainView.assign({});
    seed({blanks, empty, def, all, work, control}, {"   ", "Work"});
    EXPECT_EQ(visible(*form).size(), 7u) << "<All> shows the bookmark of group <All> twice";
    show("<Default>");
    // The bookmark with the three-blank group shows here and under its own group as well, while
    // the one in group <All> does not. The order is by address.
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{blanks, control, def, empty}));
    show("   ");
    EXPECT_EQ(visible(*form), std::vector<Bookmark>{blanks});
    show("Work");
    EXPECT_EQ(visible(*form), std::vector<Bookmark>{work});
}

TEST_F(Lists, AddRefusesAllAndTakesTheGroupOnDisplay) {
    form->btnAddClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.shown[0].text.rfind("You cannot add an item to the <All> group.\r\r", 0), 0u);
    EXPECT_TRUE(dialogs.modalCaptions.empty() || dialogs.modalCaptions.back() != "New Bookmark");

    show("<Default>");
    // The last field is empty here, yet the bookmark ends up in <Default>, the group on display.
    fillBookmarkDialog({"http://zeta/", "Z", "zed", "pw*", ""});
    form->btnAddClick();
    fillBookmarkDialog({"http://alpha/", "A", "", "", ""});
    form->btnAddClick();
    fillBookmarkDialog({"http://cancelled/", "", "", "", ""}, false);
    form->btnAddClick();
    const Bookmark alpha{"http://alpha/", "A", "", "", "<Default>"},
        zeta{"http://zeta/", "Z", "zed", "pw*", "<Default>"};
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{alpha, kSample, zeta})) << "sorted by address";
    // zeta was added first and so is stored first, although alpha is shown above it. The cancelled
    // entry is in neither list.
    EXPECT_EQ(stored().bookmarks, (std::vector<Bookmark>{kSample, zeta, alpha})) << "saved in master order";
}

TEST_F(Lists, AnAddWritesOneValueUnlessTheGroupsChanged) {
    show("<Default>");
    // Counted from here, since choosing the group has written a value too.
    std::size_t writes = reg.writes();
    fillBookmarkDialog({"http://one/", "", "", "", ""});
    form->btnAddClick();
    EXPECT_EQ(reg.writes(), writes + 1) << "one value, not the whole store";

    nameGroup("Fresh"); // a new group is not saved by itself...
    form->btnAddGroupClick();
    fillBookmarkDialog({"http://two/", "", "", "", ""});
    form->btnAddClick(); // ...so this add saves the whole store, the group with it
    LoadResult r = stored();
    EXPECT_EQ(r.groups, std::vector<std::string>{"Fresh"});
    EXPECT_EQ(r.bookmarks, master());

    reg.failWriteAt(0); // a failed save leaves the store behind the lists: the next add saves whole
    fillBookmarkDialog({"http://three/", "", "", "", ""});
    // Catches what the failed save throws and shows it as an error message, so the test can go on.
    ui::runGuarded(dialogs, [&] { form->btnAddClick(); });
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    fillBookmarkDialog({"http://four/", "", "", "", ""});
    form->btnAddClick();
    // Holds three as well: it stayed in the lists when its save failed, and the whole save made up
    // for it.
    EXPECT_EQ(stored().bookmarks, master());
}

TEST_F(Lists, RemoveTakesExactlyOneOfTwoIdenticalAndEditChangesTheFirst) {
    const Bookmark twin{"http://twin/", "T", "", "", "Work"};
    seed({twin, twin}, {"Work"});
    show("Work");
    fillBookmarkDialog({"http://twin/", "edited", "", "", "ignored"});
    selectVisible({1}); // the second visible row, but the first master row changes
    form->btnEditClick();
    std::vector<Bookmark> m = master();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1], (Bookmark{"http://twin/", "edited", "", "", "Work"})) << "the group is kept";
    EXPECT_EQ(m[2], twin);

    // Puts the twin back in the master list alone; show then refills the rows from it.
    form->MainView.replace(m[1], twin);
    show("Work");
    selectVisible({0});
    dialogs.answers.push_back(MessageResult::Yes);
    form->btnRemoveClick();
    EXPECT_EQ(visible(*form), std::vector<Bookmark>{twin});
    EXPECT_EQ(master(), (std::vector<Bookmark>{kSample, twin}));
    EXPECT_EQ(stored().bookmarks, (std::vector<Bookmark>{kSample, twin}));

    form->lvwBookmarks.clearSelection();
    // Without a selection the refusal comes before the question, so no answer is queued.
    form->btnRemoveClick();
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    EXPECT_EQ(master().size(), 2u);
}

TEST_F(Lists, EditWithoutASelectionDoesNothing) {
    selectVisible({}); // the login selected the first row; the user clears it
    form->btnEditClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form->btnEdit.enabled());
    selectVisible({0});
    EXPECT_TRUE(form->btnEdit.enabled());
    EXPECT_TRUE(form->btnRemove.enabled());
}

TEST_F(Lists, TheListHasTheKeyboardWithARowAfterLoginAndEveryShow) {
    EXPECT_EQ(form->focused(), &form->lvwBookmarks);
    EXPECT_EQ(form->lvwBookmarks.firstSelected(), 0);
    EXPECT_TRUE(form->btnEdit.enabled());
    form->btnHideClick();
    // Cleared while the window is hidden, so the selection seen below must come from showing it
    // again.
    form->lvwBookmarks.selectionFromView({});
    form->WMHotKey(0); // KeepPass is on: the full view comes back
    EXPECT_EQ(form->focused(), &form->lvwBookmarks);
    EXPECT_EQ(form->lvwBookmarks.firstSelected(), 0);
}

TEST_F(Lists, EnterInTheListOpensTheSelectedBookmark) {
    // 0x0D is Enter. The test selects nothing itself, because login has already selected row 0,
    // which is kSample.
    form->lvwBookmarksKeyDown(0x0D);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, kSample.site);
}

TEST_F(Lists, ARefillLeavesEditAndRemoveDisabled) {
    seed({{"http://w/", "W", "", "", "Work"}}, {"Work"});
    selectVisible({0});
    ASSERT_TRUE(form->btnEdit.enabled());
    show("Work");
    // The refill drops the selection made under <All>; without the button update, Edit would stay
    // enabled with no row to edit.
    EXPECT_EQ(form->lvwBookmarks.firstSelected(), -1);
    EXPECT_FALSE(form->btnEdit.enabled());
    EXPECT_FALSE(form->btnRemove.enabled());
}

// Added, edited and pasted bookmarks are selected alone, the first the current row (in view).
TEST_F(Lists, ABookmarkJustAddedEditedOrPastedIsSelected) {
    seed({{"http://b/", "B", "", "", "Work"}, {"http://d/", "D", "", "", "Work"}}, {"Work"});
    show("Work");
    auto selectedSites = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < form->lvwBookmarks.rowCount(); ++i)
            if (form->lvwBookmarks.isSelected(i)) out.emplace_back(form->lvwBookmarks.row(i)[0]);
        return out;
    };
    auto currentSite = [&] { return form->lvwBookmarks.row(form->lvwBookmarks.currentRow())[0]; };

    fillBookmarkDialog({"http://c/", "C", "", "", ""});
    form->btnAddClick();
    EXPECT_EQ(selectedSites(), (std::vector<std::string>{"http://c/"}));
    EXPECT_EQ(currentSite(), "http://c/");
    EXPECT_TRUE(form->btnEdit.enabled());

    selectVisible({0});
    // The address b becomes e, so the row goes from first to last, behind c and d.
    fillBookmarkDialog({"http://e/", "B", "", "", ""});
    form->btnEditClick();
    EXPECT_EQ(selectedSites(), (std::vector<std::string>{"http://e/"})) << "it moved to its sorted place";
    EXPECT_EQ(currentSite(), "http://e/");

    // Copy lines carry four fields and no group, so both bookmarks go to Work. z comes first in
    // the block, but the current row is a, the first in the list's order.
    clipboard.content = "QLCOPYBEGIN\r\nhttp://z/\tZ\t\t\t\r\nhttp://a/\tA\t\t\t\r\nQLCOPYEND";
    form->Paste1Click();
    EXPECT_EQ(selectedSites(), (std::vector<std::string>{"http://a/", "http://z/"}));
    EXPECT_EQ(currentSite(), "http://a/");
}

// A block of many bookmarks reaches the visible list in one step, behind the busy cursor: one change
// of the rows for the view, however many lines (each change costs the Win32 view a recount).
TEST_F(Lists, APastedBlockChangesTheViewOnceBehindTheBusyCursor) {
    seed({{"http://a/", "A", "", "", "Work"}}, {"Work"});
    show("Work");
    // Counts the changes of the rows and ignores other kinds of change, which the paste may cause
    // as well.
    struct ItemChanges final : ui::ControlView {
        int items = 0;
        void changed(ui::Change what) override { items += what == ui::Change::Items; }
    };
    for (const bool cut : {false, true}) {
        std::string block = cut ? "QLCUTBEGIN\r\n" : "QLCOPYBEGIN\r\n";
        for (int i = 0; i < 50; ++i)
            block +=
                (cut ? "http://q" : "http://p") + std::to_string(i) + "/\tP\tu\tpw\t" + (cut ? "Home\t" : "") + "\r\n";
        block += "http://a/\tA\t\t\t" + std::string(cut ? "Work\t" : "") + "\r\n";
        clipboard.content = block + (cut ? "QLCUTEND" : "QLCOPYEND");
        ItemChanges view;
        form->lvwBookmarks.attach(&view);
        app.busyLog.clear();
        form->Paste1Click();
        // Detached before view goes out of scope, so the list is not left with a dangling pointer.
        form->lvwBookmarks.attach(nullptr);
        EXPECT_EQ(view.items, 1) << (cut ? "cut" : "copy");
        EXPECT_EQ(app.busyLog, (std::vector<bool>{true, false})) << (cut ? "cut" : "copy");
        // Counted from the master list, since the second round starts with the rows the first one
        // left: after the copy there are 52, the old a and the 51 pasted.
        const std::vector<Bookmark> all = master();
        const auto inWork = std::count_if(all.begin(), all.end(), [](const Bookmark& b) { return b.group == "Work"; });
        EXPECT_EQ(form->lvwBookmarks.rowCount(), inWork);
        EXPECT_EQ(form->lvwBookmarks.selectedCount(), 51);
        // a sorts before the p and q addresses, so the last line of the block gives the current
        // row.
        EXPECT_EQ(form->lvwBookmarks.row(form->lvwBookmarks.currentRow())[0], "http://a/");
    }
    EXPECT_EQ(stored().bookmarks, master());
}

TEST_F(Lists, GroupsAreAddedRenamedAndRemovedWithTheirRefusals) {
    const std::size_t writesBefore = reg.writes();
    nameGroup("Work");
    form->btnAddGroupClick();
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "Work"}));
    EXPECT_EQ(form->comboGroup.text(), "Work");
    EXPECT_TRUE(stored().groups.empty()) << "adding a group does not save";
    EXPECT_GT(reg.writes(), writesBefore) << "but records the group on display";
    nameGroup("alpha");
    form->btnAddGroupClick();
    // Sorted without regard to case; by bytes, Work would come before alpha, as capitals have
    // lower codes.
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "alpha", "Work"}));

    // Each action sets up its own state, then the loop checks the latest message. Built-in groups
    // and a missing selection are refused before a name is asked for, so those actions queue none.
    struct Refusal {
        std::function<void()> action;
        MessageKind kind;
        std::string text;
    };
    // One refusal to a line.
    // clang-format off
    const std::vector<Refusal> refusals = {
        {[&] { nameGroup("  "); form->btnAddGroupClick(); }, MessageKind::Error, "You can not add a blank group."},
        {[&] { nameGroup("work"); form->btnAddGroupClick(); }, MessageKind::Error,
         "The group that you have tried to add already exists."},
        {[&] { show("Work"); nameGroup("WORK"); form->btnRenameGroupClick(); }, MessageKind::Information,
         "Group: WORK already exists."},
        {[&] { show("<All>"); form->btnRenameGroupClick(); }, MessageKind::Information,
         "You can not rename the <Default> or <All> group."},
        {[&] { show("<Default>"); form->btnRemoveGroupClick(); }, MessageKind::Error, "You can not remove this group."},
        {[&] { form->comboGroup.setItemIndex(-1); form->btnRemoveGroupClick(); }, MessageKind::Error,
         "There is no group selected to remove."},
    };
    // clang-format on
    for (const Refusal& r : refusals) {
        r.action();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().kind, r.kind) << r.text;
        EXPECT_EQ(dialogs.shown.back().text, r.text);
    }
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "alpha", "Work"}));

    // A three-blank name is no blank group.
    nameGroup("   ");
    form->btnAddGroupClick();
    EXPECT_EQ(form->comboGroup.text(), "   ");

    form->MainView.add({"http://w/", "", "", "", "Work"});
    show("Work");
    nameGroup("Job");
    form->btnRenameGroupClick();
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "   ", "alpha", "Job"}))
        << "renamed in place";
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{{"http://w/", "", "", "", "Job"}}));
    // The two built-in names are not stored; the window puts them in front itself.
    EXPECT_EQ(stored().groups, (std::vector<std::string>{"   ", "alpha", "Job"}));

    dialogs.answers.push_back(MessageResult::No);
    form->btnRemoveGroupClick();
    EXPECT_EQ(master().size(), 2u);
    dialogs.answers.push_back(MessageResult::Yes);
    form->btnRemoveGroupClick();
    EXPECT_EQ(master(), std::vector<Bookmark>{kSample}) << "its bookmarks go with it";
    EXPECT_EQ(form->comboGroup.text(), "<All>");
    // The removed group was the one last recorded, so <All> must have taken its place in the
    // store.
    EXPECT_EQ(BookmarkStore(reg).readLastGroup(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier())), "<All>");
    EXPECT_EQ(stored().groups, (std::vector<std::string>{"   ", "alpha"}));
}

TEST_F(Lists, TheLastGroupOnDisplaySurvivesARestartOrFallsBackToAll) {
    nameGroup("Work");
    form->btnAddGroupClick();
    fillBookmarkDialog({"http://w/", "", "", "", ""});
    form->btnAddClick();
    // The old window goes first, so that the next one starts from what the registry holds.
    form.reset();
    form = restartAndLogin("secret1");
    EXPECT_EQ(form->comboGroup.text(), "Work");
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{{"http://w/", "", "", "", "Work"}}));

    // Gone is no entry of the combo box, so lastusedgroup falls back to index 1.
    BookmarkStore(reg).writeLastGroup(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier()), "Gone");
    form.reset();
    form = restartAndLogin("secret1");
    EXPECT_EQ(form->comboGroup.text(), "<All>");
    // A value that cannot be unsealed counts as no last group, and the login still works.
    reg.openKey(RootKey::CurrentUser, kZovKey, true)->writeString("Lug", "not a sealed value");
    form.reset();
    form = restartAndLogin("secret1");
    EXPECT_EQ(form->comboGroup.text(), "<All>");
}

TEST_F(Lists, CopyAndCutPutTheSelectionOnTheClipboardInReverse) {
    const Bookmark a{"http://a/", "A", "ann", "p1", "Work"}, b{"http://b/", "B", "", "", "Work"},
        c{"http://c/", "C", "cy", "p3", "Work"};
    seed({a, b, c}, {"Work"});
    show("Work");
    form->Copy1Click();
    EXPECT_EQ(dialogs.shown.back().text, "There is no bookmark selected to copy.");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Warning);
    EXPECT_FALSE(clipboard.content);

    selectVisible({0, 2});
    form->Copy1Click();
    // Rows 0 and 2 are written last first. A copy leaves out the group; the cut below adds it as a
    // fifth field, so that a paste can find the originals.
    EXPECT_EQ(clipboard.content, "QLCOPYBEGIN\r\nhttp://c/\tC\tcy\tp3\t\r\nhttp://a/\tA\tann\tp1\t\r\nQLCOPYEND");
    form->Cut1Click();
    EXPECT_EQ(clipboard.content,
              "QLCUTBEGIN\r\nhttp://c/\tC\tcy\tp3\tWork\t\r\nhttp://a/\tA\tann\tp1\tWork\t\r\nQLCUTEND");
    EXPECT_EQ(master().size(), 4u) << "cutting removes nothing";
    // Called as when the menu opens: the enabled flags are set then, not when the selection
    // changes.
    form->Edit4Click();
    EXPECT_TRUE(form->menu.find("Cut1")->enabled);
    form->lvwBookmarks.clearSelection();
    form->Edit4Click();
    form->PopupMenu2Popup();
    EXPECT_FALSE(form->menu.find("Copy1")->enabled);
    EXPECT_FALSE(form->PopupMenu2.find("RemovePopup")->enabled);
    EXPECT_TRUE(form->menu.find("Paste1")->enabled);
}

TEST_F(Lists, ACutPastedElsewhereMovesInBothListsAndTheStore) {
    const Bookmark a{"http://a/", "A", "ann", "p1", "Work"}, twin{"http://t/", "T", "", "", "Work"};
    seed({a, twin, twin}, {"Home", "Work"});
    show("Work");
    selectVisible({0, 1}); // a and one of the twins
    form->Cut1Click();
    show("Home");
    form->Paste1Click();
    const Bookmark aHome{"http://a/", "A", "ann", "p1", "Home"}, twinHome{"http://t/", "T", "", "", "Home"};
    // The block lists the twin before a, and the paste appends in that order. Four bookmarks, less
    // the three that match the two cut lines, plus the two pasted, leave three.
    EXPECT_EQ(master(), (std::vector<Bookmark>{kSample, twinHome, aHome})) << "both twins leave Work; clipboard order";
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{aHome, twinHome}));
    EXPECT_EQ(stored().bookmarks, master());
    show("Work");
    EXPECT_TRUE(visible(*form).empty());

    // Into the group it came from, the visible list stays what a refill shows.
    selectVisible({});
    show("Home");
    selectVisible({0});
    form->Cut1Click();
    form->Paste1Click();
    // Taken before the refill, to show that the rows changed by the paste equal rows built anew.
    std::vector<Bookmark> refill = visible(*form);
    form->comboGroupChange(false);
    EXPECT_EQ(visible(*form), refill);
    EXPECT_EQ(master().size(), 3u);
}

// A page title from a browser may hold TAB, CR or LF, which the block cannot carry: the cut still moves
// exactly the bookmarks that were cut, their breaks turned to spaces, and leaves no copy behind.
TEST_F(Lists, ACutOfFieldsWithTabsAndLineBreaksMovesExactlyThoseBookmarks) {
    const Bookmark odd{"http://o/", "Title\twith\r\nbreaks", "u\tser", "p\nw", "Work"},
        plain{"http://p/", "P", "", "", "Work"};
    seed({odd, plain}, {"Home", "Work"});
    show("Work");
    selectVisible({0}); // odd, first in address order
    ASSERT_EQ(TfrmMain::bookmarkOf(form->lvwBookmarks.row(0)), odd);
    form->Cut1Click();
    show("Home");
    form->Paste1Click();
    // Each TAB, CR or LF becomes one space, so CR LF leaves two spaces between with and breaks.
    const Bookmark moved{"http://o/", "Title with  breaks", "u ser", "p w", "Home"};
    EXPECT_EQ(master(), (std::vector<Bookmark>{kSample, plain, moved}));
    EXPECT_EQ(stored().bookmarks, master());
}

// Two identical bookmarks cut and pasted into their own group leave one, as pasting line by line does.
TEST_F(Lists, ACutOfTwinsPastedIntoTheirOwnGroupLeavesOne) {
    const Bookmark twin{"http://t/", "T", "", "", "Work"};
    seed({twin, twin}, {"Work"});
    show("Work");
    selectVisible({0, 1});
    form->Cut1Click();
    form->Paste1Click();
    // Line by line, the first removes both twins and adds one, and the second removes that one and
    // adds it again.
    EXPECT_EQ(master(), (std::vector<Bookmark>{kSample, twin}));
    EXPECT_EQ(visible(*form), std::vector<Bookmark>{twin});
}

TEST_F(Lists, ACopyPastedTwiceAddsTwiceAndAnEmptyBlockStillSaves) {
    seed({{"http://a/", "A", "", "", "Work"}}, {"Home", "Work"});
    show("Work");
    selectVisible({0});
    form->Copy1Click();
    show("Home");
    form->Paste1Click();
    const std::size_t beforeSecond = reg.writes();
    form->Paste1Click();
    EXPECT_EQ(reg.writes(), beforeSecond + 1) << "a copy's paste writes its own value alone, not the whole store";
    EXPECT_EQ(visible(*form).size(), 2u);
    EXPECT_EQ(master().size(), 4u);
    EXPECT_EQ(stored().bookmarks, master());

    // A block with no lines adds nothing, yet the paste still writes to the registry.
    clipboard.content = "QLCOPYBEGIN\r\nQLCOPYEND";
    const std::size_t writes = reg.writes();
    form->Paste1Click();
    EXPECT_EQ(master().size(), 4u);
    EXPECT_GT(reg.writes(), writes);
}

TEST_F(Lists, PasteRefusesAllAndEmptyTextAndAsksAboutPlainText) {
    // The block itself is well formed; it is the group on display, <All>, that gets it refused.
    clipboard.content = "QLCOPYBEGIN\r\nx\t\t\t\t\r\nQLCOPYEND";
    form->Paste1Click();
    EXPECT_EQ(dialogs.shown.back().text,
              "You can not copy or paste into the <All> group, you must copy or paste into a specific group.");
    show("<Default>");
    for (std::optional<std::string> none : {std::optional<std::string>(), std::optional<std::string>("")}) {
        clipboard.content = none;
        form->Paste1Click();
        EXPECT_EQ(dialogs.shown.back().text, "There is no text in the clipboard.");
        EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    }
    for (const char* web : {"hTtp://x.example/\r\nsecond line", "www.example.com", "aol://1234"}) {
        clipboard.content = web;
        const std::size_t before = dialogs.shown.size();
        // Takes the text up to the first CR; without one, find gives npos and substr takes it all.
        fillBookmarkDialog({std::string(web).substr(0, std::string(web).find('\r')), "", "", "", ""});
        form->Paste1Click();
        EXPECT_EQ(dialogs.shown.size(), before) << web << " asks nothing";
    }
    EXPECT_EQ(master().size(), 4u);

    clipboard.content = "example.com";
    dialogs.answers.push_back(MessageResult::No);
    form->Paste1Click();
    EXPECT_EQ(dialogs.shown.back().text, "The clipboard contains the text: example.com This does not appear to be a "
                                         "valid web address, are you sure that you want to paste this to Quillory?");
    EXPECT_EQ(master().size(), 4u);
    dialogs.answers.push_back(MessageResult::Yes);
    fillBookmarkDialog({"example.com", "", "", "", ""});
    form->Paste1Click();
    EXPECT_EQ(master().back(), (Bookmark{"example.com", "", "", "", "<Default>"}));
}

TEST_F(Lists, WhilePasswordsAreHiddenTheirColumnSortsNothing) {
    // The passwords run against the addresses: a has zzz, b has mmm and c has aaa.
    seed({{"http://c/", "", "", "aaa", ""}, {"http://a/", "", "", "zzz", ""}, {"http://b/", "", "", "mmm", ""}});
    auto sites = [&] {
        std::vector<std::string> out;
        for (const Bookmark& b : visible(*form)) out.push_back(b.site);
        return out;
    };
    const std::vector<std::string> bySite{"http://a/", "http://b/", "http://c/", kMakerHomePage};
    form->settings.showPasswords = false;
    form->applyPasswordMask();
    ASSERT_EQ(sites(), bySite);
    form->lvwBookmarks.columnClicked(3);
    EXPECT_EQ(sites(), bySite) << "the hidden passwords' order would show";
    // Clicks on the hidden column still set the sort direction, which takes effect once the
    // passwords are shown.
    form->lvwBookmarks.columnClicked(3);
    EXPECT_EQ(sites(), bySite) << "descending neither";

    form->settings.showPasswords = true;
    form->applyPasswordMask();
    EXPECT_EQ(sites(), (std::vector<std::string>{"http://a/", "http://b/", "http://c/", kMakerHomePage}))
        << "shown, they sort descending: zzz, mmm, aaa, then the sample's none";
    // The third click turns to ascending, with the sample's empty password first. Descending gave
    // the same order as the addresses do, so this check tells the two sorts apart.
    form->lvwBookmarks.columnClicked(3);
    EXPECT_EQ(sites(), (std::vector<std::string>{kMakerHomePage, "http://c/", "http://b/", "http://a/"}));
}

TEST_F(Lists, KeysAndSelectAll) {
    seed({{"http://a/", "", "", "", "Work"}, {"http://b/", "", "", "", "Work"}}, {"Work"});
    show("Work");
    form->SelectAll1Click();
    EXPECT_EQ(form->lvwBookmarks.selectedCount(), 2);
    EXPECT_EQ(app.lockLog, (std::vector<bool>{true, false}));
    // Answers the confirmation that the Delete key raises for the two selected rows.
    dialogs.answers.push_back(MessageResult::Yes);
    form->lvwBookmarksKeyDown(0x2E); // Delete
    EXPECT_TRUE(visible(*form).empty());
    fillBookmarkDialog({"http://new/", "", "", "", ""});
    // Work is still on display, so the new bookmark lands there.
    form->lvwBookmarksKeyDown(0x2D); // Insert
    EXPECT_EQ(visible(*form).size(), 1u);
}

} // namespace
} // namespace ql
