// The main window's import: the entry points, the merge of the ticked rows, the selector after it,
// and the removal from the browsers, which comes only after a save that succeeded.
#include "vault_test_fixture.h"

#include <vault/import/chromium_test_writer.h>

#include <platform/memory/memory_folders.h>

namespace ql {
namespace {

// The trailing backslash matters: the tests append file names straight to this constant, so
// "Daily.url" becomes C:\Windows\Favorites\Daily.url. The dialog itself keeps folders in this
// form, as the picked-folder test shows.
const char* const kFavorites = "C:\\Windows\\Favorites\\";
const char* const kNetscapeFile = "C:\\NS\\john\\bookmark.htm";

// The smallest favorite the import accepts: the section header and a URL line. Tests that need a
// favorite without an address write the header alone or unrelated text instead.
std::string shortcut(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }

// Fixture for a logged-in main window whose vault holds the sample bookmark of the first run, so
// that totals in these tests are one more than what they seed and import. Files go into the
// in-memory folders before import() opens the dialog, because the dialog scans them on opening.
class MainImport : public Vault {
protected:
    // The dialog must exist before a test touches it, hence the assertion. The favorites folder is
    // set here so that every test starts from the same place, and the one on empty settings clears
    // it again.
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->frmImport);
        form->settings.ieFolder = kFavorites;
    }

    // Puts bookmarks beside the sample and replaces the whole selector, so the two built-in rows
    // have to be written back first. A group missing from the second argument is not in the
    // selector, and show() would fail on it even if a bookmark uses it.
    void seed(const std::vector<Bookmark>& bookmarks, const std::vector<std::string>& groups) {
        for (const Bookmark& b : bookmarks) form->MainView.add(b);
        std::vector<std::string> rows{"<Default>", "<All>"};
        rows.insert(rows.end(), groups.begin(), groups.end());
        form->comboGroup.setItems(rows);
    }

    // Chooses the group the way a user does, through the view. The assertion catches a group that
    // seed() did not list; it ends only this helper, not the test that called it.
    void show(const std::string& group) {
        form->comboGroup.itemIndexFromView(form->comboGroup.indexOf(group));
        ASSERT_EQ(form->comboGroup.text(), group);
    }

    // A Netscape profile in the cache, its file holding the lines given.
    void netscapeProfile(const std::string& contents) {
        // The file and the cached profile belong together: the cache in the registry tells the
        // dialog where the bookmark file is, and the file supplies the rows of the Netscape page.
        folders.addFile(kNetscapeFile, contents);
        SaveCachedProfiles(reg, {"john"}, {kNetscapeFile});
    }

    // Runs the import: the step ticks what it wants in the open dialog and presses a button.
    void import(std::function<void(TfrmImport&)> step) {
        // The script is queued before the click because the modal dialog runs inside it. An empty
        // queue afterwards proves that the dialog did open, and the cast throws if some other form
        // took the script. An ASSERT that fails within a step leaves only that step, before it has
        // pressed its button.
        dialogs.modalScripts.push_back([step](ui::Form& f) { step(dynamic_cast<TfrmImport&>(f)); });
        form->btnImportClick();
        EXPECT_TRUE(dialogs.modalScripts.empty());
        EXPECT_FALSE(form->pnlOneMoment.visible());
    }

    // Toggles rather than sets, so a row that is ticked already would lose its tick. It compares
    // the first column, which is the name on the Internet Explorer page and the address on the
    // Netscape page; a caption found nowhere ticks nothing and raises no failure.
    static void tick(ui::ListView& list, const std::string& caption) {
        for (int i = 0; i < list.rowCount(); ++i)
            if (list.row(i)[0] == caption) list.toggleCheckedFromView(i);
    }

    // The bookmarks that a new run loads from the registry.
    std::vector<Bookmark> storedAfterRestart() {
        // The old window goes first, so that the new run can know only what was saved. The
        // fixture's form is null from here on, which is why tests call this last.
        form.reset();
        dialogs.shown.clear();
        auto next = restartAndLogin("secret1");
        return next->masterBookmarks();
    }

    std::unique_ptr<TfrmMain> form;
};

TEST_F(MainImport, TheToolbarButtonAndBothMenuItemsOpenTheDialog) {
    EXPECT_EQ(form->btnImport.caption(), "Import");
    EXPECT_EQ(form->btnImport.parent(), &form->pnlToolbar);
    // The label is anchored to the right: at the smallest width it moves left by the width given up.
    const int labelAtSmallest =
        form->lblGroup.bounds().left - (form->designClientWidth - TfrmMain::kFullViewMinClient.width);
    // Both buttons are measured by their right edge, left plus width, against where the label
    // would stand in the narrowest window, not where it stands now.
    for (const ui::Button* b : {&form->btnImport, &form->btnHelp})
        EXPECT_LT(b->bounds().left + b->bounds().width, labelAtSmallest)
            << b->name() << " stays clear of the group label at the smallest width";
    // Import has its place between Remove and Hide; comparing left edges holds that order without
    // fixing pixel positions.
    EXPECT_GT(form->btnImport.bounds().left, form->btnRemove.bounds().left);
    EXPECT_LT(form->btnImport.bounds().left, form->btnHide.bounds().left);
    ui::MenuItem* menuItem = form->menu.find("Import2");
    ui::MenuItem* popupItem = form->PopupMenu2.find("Import1");
    ASSERT_TRUE(menuItem && popupItem);
    EXPECT_EQ(menuItem->caption, "&Import");
    EXPECT_EQ(popupItem->caption, "&Import");
    // The three ways in run through the same checks, so a menu item wired to another handler, or
    // to none, fails here. Each round queues its own script and ends with Cancel, leaving the
    // vault as it was for the next one.
    for (const std::function<void()>& open : std::vector<std::function<void()>>{
             [&] { form->btnImport.click(); }, [&] { menuItem->click(); }, [&] { popupItem->click(); }}) {
        bool shown = false;
        dialogs.modalScripts.push_back([&](ui::Form& f) {
            shown = true;
            EXPECT_EQ(&f, form->frmImport.get());
            EXPECT_TRUE(form->pnlOneMoment.visible()) << "the main window says one moment meanwhile";
            dynamic_cast<TfrmImport&>(f).btnCancel.click();
        });
        // The script has run by the time this returns, so the flag tells whether the dialog came
        // up. The panel must be hidden again even though the dialog was cancelled.
        open();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(form->pnlOneMoment.visible());
    }
}

// Follows favorites from disk to the registry: a file directly in the folder lands in the default
// group, one in a subfolder takes the subfolder's name as its group. Zoo is added before Tool, yet
// Tool comes first in the vault.
TEST_F(MainImport, FavoritesJoinTheVaultInTheirGroupsAndTheSelectorIsSorted) {
    folders.addFile(std::string(kFavorites) + "Daily.url", shortcut("http://daily.example/"));
    folders.addFile(std::string(kFavorites) + "zebra\\Zoo.url", shortcut("http://zoo.example/"));
    folders.addFile(std::string(kFavorites) + "Apps\\Tool.url", shortcut("http://tool.example/"));
    folders.addFile(std::string(kFavorites) + "Apps\\Empty.url", "[InternetShortcut]\r\n");
    // Work has no bookmarks, yet it must survive the rebuilding of the selector. Showing it first
    // makes the later change to <All> visible.
    seed({}, {"Work"});
    show("Work");
    import([](TfrmImport& d) {
        EXPECT_EQ(d.folderluIE.text(), kFavorites) << "the folder of IEPath, scanned afresh";
    // Empty.url is listed like the others and is dropped only in the merge. The four rows here and
    // the four bookmarks below are therefore different sets: three favorites are added to the one
    // sample.
    EXPECT_EQ(d.lvwIEBookmarks.rowCount(), 4);
    d.btnIESelectAll.click();
    d.btnImportNow.click();
});
const std::vector<Bookmark> expected{{kMakerHomePage, "Korvath Software", "", "", ""},
                                     {"http://daily.example/", "Daily", "", "", ""},
                                     {"http://tool.example/", "Tool", "", "", "Apps"},
                                     {"http://zoo.example/", "Zoo", "", "", "zebra"}};
EXPECT_EQ(form->masterBookmarks(), expected) << "in list order; a favorite without an address is left out";
// The built-in rows keep their place at the top; only the names after them are sorted, with the
// new groups merged among the existing ones.
EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "Apps", "Work", "zebra"}));
EXPECT_EQ(form->comboGroup.text(), "<All>");
EXPECT_EQ(form->lvwBookmarks.rowCount(), 4) << "every bookmark on display";
EXPECT_EQ(storedAfterRestart(), expected);
} // namespace

// Favorites are compared as whole bookmarks, unlike the bookmark file's rows, where the address
// alone decides. Of the two files with one address, Daily equals the seeded bookmark in every
// field and is skipped, while Other differs in its description and is added.
TEST_F(MainImport, AFavoriteIsADuplicateOnlyWhenEqualInAllFields) {
    folders.addFile(std::string(kFavorites) + "News\\Daily.url", shortcut("http://daily.example/"));
    folders.addFile(std::string(kFavorites) + "News\\Other.url", shortcut("http://daily.example/"));
    seed({{"http://daily.example/", "Daily", "", "", "News"}}, {"News"});
    import([](TfrmImport& d) {
        d.btnIESelectAll.click();
    d.btnImportNow.click();
});
const auto& all = form->masterBookmarks();
EXPECT_EQ(std::count(all.begin(), all.end(), Bookmark{"http://daily.example/", "Daily", "", "", "News"}), 1);
EXPECT_EQ(std::count(all.begin(), all.end(), Bookmark{"http://daily.example/", "Other", "", "", "News"}), 1)
    << "another description is another bookmark";
} // namespace ql

// Outside a search the duplicate test for these rows looks at the list on display only. The first
// link matches the Work bookmark despite HTTP in capitals and is skipped; hidden.example is held
// in Other, off display, so it is added. The two hidden rows also do not count as duplicates of
// each other.
TEST_F(MainImport, ANetscapeRowOnDisplayIsSkippedWhateverTheLetterCase) {
    netscapeProfile("<DT><A HREF=\"HTTP://Shown.example/\">Shown</A>\n"
                    "<DT><H3>Elsewhere</H3>\n<DL><p>\n"
                    "<DT><A HREF=\"http://hidden.example/\">Hidden</A>\n"
                    "<DT><A HREF=\"http://hidden.example/\">Hidden again</A>\n"
                    "</DL><p>\n");
    seed({{"http://shown.example/", "shown", "", "", "Work"}, {"http://hidden.example/", "h", "", "", "Other"}},
         {"Other", "Work"});
    show("Work");
    import([](TfrmImport& d) {
        // Page 2 is the Netscape page, and it must be opened before its rows are counted or
        // selected, since a visit is what reads the file.
        d.ImportPages.tabFromView(2);
    ASSERT_EQ(d.lvwNSBookmarks.rowCount(), 3);
    d.btnNSSelectAll.click();
    d.btnImportNow.click();
});
const auto& all = form->masterBookmarks();
EXPECT_EQ(all.size(), 5U) << "the sample, two seeded, and the two rows not on display";
// The heading in the file names the group of the links under it, so both hidden rows arrive in
// Elsewhere, a group the selector did not have before.
EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Bookmark& b) { return b.group == "Elsewhere"; }), 2);
EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "Elsewhere", "Other", "Work"}));
}

// While a search is in force the list shows only what it found, so the duplicate test of the bookmark
// file's and AOL's rows looks at the whole vault, as a capture's does.
TEST_F(MainImport, DuringASearchTheDuplicateTestSeesTheWholeVault) {
    // One row for each case: an address in another group, one in the group on display but filtered
    // out by the search, one the search found, and one that is new. A test against the visible
    // list alone would add the first two as well.
    netscapeProfile("<DT><A HREF=\"HTTP://Bank.example/\">in another group, not found</A>\n"
                    "<DT><A HREF=\"http://news.example/\">in the group on display, not found</A>\n"
                    "<DT><A HREF=\"http://mail.example/\">found</A>\n"
                    "<DT><A HREF=\"http://new.example/\">New</A>\n");
    seed({{"http://bank.example/", "Bank", "", "", "Money"},
          {"http://mail.example/", "Webmail", "", "", "Work"},
          {"http://news.example/", "News", "", "", "Work"}},
         {"Money", "Work"});
    show("Work");
    // Matches only the description Webmail, which leaves a single row. The assertions after it
    // make sure the search really hides the other bookmarks; otherwise the test would prove
    // nothing.
    form->edtSearch.textFromView("webmail");
    ASSERT_TRUE(form->searching());
    ASSERT_EQ(form->lvwBookmarks.rowCount(), 1);
    const std::vector<Bookmark> before = form->masterBookmarks();
    import([](TfrmImport& d) {
        d.ImportPages.tabFromView(2);
    ASSERT_EQ(d.lvwNSBookmarks.rowCount(), 4);
    d.btnNSSelectAll.click();
    d.btnImportNow.click();
});
std::vector<Bookmark> expected = before;
// The row has no heading above it in the file, so it lands in the default group although Work is
// on display.
expected.push_back({"http://new.example/", "New", "", "", ""});
EXPECT_EQ(form->masterBookmarks(), expected) << "only the address the vault does not hold";
// The save covers the whole vault, seeded bookmarks included, and not just the rows the search
// left visible.
EXPECT_EQ(storedAfterRestart(), expected);
}

// Removal needs two things: the row was ticked, and its bookmark is in the vault. Daily meets
// both, Empty fails the second and Kept the first.
TEST_F(MainImport, AfterTheSaveOnlyWhatIsInTheVaultLeavesTheBrowsers) {
    const std::string daily = std::string(kFavorites) + "Daily.url", empty = std::string(kFavorites) + "Empty.url",
                      kept = std::string(kFavorites) + "Kept.url";
    folders.addFile(daily, shortcut("http://daily.example/"));
    folders.addFile(empty, "no shortcut at all");
    folders.addFile(kept, shortcut("http://kept.example/"));
    netscapeProfile("<DL><p>\r\n<DT><A HREF=\"http://a.example/\">A</A>\r\n<DT><A HREF=\"http://b.example/\">B</A>\r\n"
                    "</DL><p>\r\n");
    // Queued ahead because the question comes up inside the click on Import.
    dialogs.answers.push_back(ui::MessageResult::Yes); // remove them
    import([](TfrmImport& d) {
        tick(d.lvwIEBookmarks, "Daily");
    tick(d.lvwIEBookmarks, "Empty");
    // Changing the page keeps the ticks made on the previous one, so a single import takes rows
    // from both.
    d.ImportPages.tabFromView(2);
    tick(d.lvwNSBookmarks, "http://a.example/");
    d.cbxRemoveFromBrowser.checkedFromView(true);
    d.btnImportNow.click();
});
EXPECT_FALSE(folders.exists(daily));
EXPECT_TRUE(folders.exists(empty)) << "its address could not be read, so it was not imported";
EXPECT_TRUE(folders.exists(kept)) << "not ticked";
// The link's whole line goes, line break included, and the rest of the file stays byte for byte.
EXPECT_EQ(folders.readFile(kNetscapeFile), "<DL><p>\r\n<DT><A HREF=\"http://b.example/\">B</A>\r\n</DL><p>\r\n");
EXPECT_FALSE(form->frmImport->netscapeLoaded) << "the page reads the changed file at its next visit";
// The sample, Daily and a.example.
EXPECT_EQ(storedAfterRestart().size(), 3U);
}

// The removal is asked once, before anything changes, naming how many leave which browser; No
// imports all the same and leaves the browsers as they were. Every import ends with a notice.
TEST_F(MainImport, TheRemovalIsAskedOnceAndTheImportEndsWithANoticeOfWhatItAdded) {
    // Runs the same import twice, first answering No and then Yes, and a third time without
    // removal. The messages are compared in full, since their counts and their singular and plural
    // forms are what is tested.
    const std::string daily = std::string(kFavorites) + "Daily.url", tool = std::string(kFavorites) + "Tool.url";
    folders.addFile(daily, shortcut("http://daily.example/"));
    folders.addFile(tool, shortcut("http://tool.example/"));
    folders.addFile(std::string(kFavorites) + "Empty.url", "[InternetShortcut]\r\n");
    const std::string netscape = "<DL><p>\r\n<DT><A HREF=\"http://a.example/\">A</A>\r\n</DL><p>\r\n";
    netscapeProfile(netscape);
    // Selects every row on both pages, including Empty, and asks for the removal. The question
    // still says 2 favorites, because Empty has no address and so would not leave the browser.
    auto tickAll = [](TfrmImport& d) {
        d.btnIESelectAll.click();
        d.ImportPages.tabFromView(2);
        d.btnNSSelectAll.click();
        d.cbxRemoveFromBrowser.checkedFromView(true);
        d.btnImportNow.click();
    };
    const std::string question = "After the import these leave your browser:\r"
                                 "2 favorites from Internet Explorer\r"
                                 "1 bookmark from the bookmark file C:\\NS\\john\\bookmark.htm\r\r"
                                 "Remove them from the browser?";

    dialogs.answers.push_back(ui::MessageResult::No);
    import(tickAll);
    // Exactly two messages in this order: the question before the import, the notice after it. The
    // 3 in the notice are two favorites and one bookmark; Empty gets a line of its own.
    ASSERT_EQ(dialogs.shown.size(), 2U);
    EXPECT_EQ(dialogs.shown[0].kind, ui::MessageKind::Confirmation);
    EXPECT_EQ(dialogs.shown[0].text, question);
    EXPECT_EQ(dialogs.shown[1].kind, ui::MessageKind::Information);
    EXPECT_EQ(dialogs.shown[1].text, "3 bookmarks were added to your vault; 0 were already in it.\r"
                                     "1 favorite holds no address and was left out.");
    EXPECT_EQ(form->masterBookmarks().size(), 4U) << "No imports all the same";
    EXPECT_TRUE(folders.exists(daily) && folders.exists(tool));
    EXPECT_EQ(folders.readFile(kNetscapeFile), netscape);

    // Again, with Yes: all three are in the vault now, and they leave.
    dialogs.shown.clear();
    // Nothing new is added this time, but a row that the vault already holds still counts as
    // safely stored, so Yes removes it from the browser.
    dialogs.answers.push_back(ui::MessageResult::Yes);
    import(tickAll);
    ASSERT_EQ(dialogs.texts().size(), 2U);
    EXPECT_EQ(dialogs.texts()[0], question);
    EXPECT_EQ(dialogs.texts()[1], "0 bookmarks were added to your vault; 3 were already in it.\r"
                                  "1 favorite holds no address and was left out.");
    EXPECT_FALSE(folders.exists(daily) || folders.exists(tool));
    EXPECT_EQ(folders.readFile(kNetscapeFile), "<DL><p>\r\n</DL><p>\r\n");

    // Nothing to take out: no question, and the notice in the singular.
    dialogs.shown.clear();
    // Empty.url is still in the folder but not ticked, so the notice has no line about a favorite
    // left out.
    folders.addFile(std::string(kFavorites) + "One.url", shortcut("http://one.example/"));
    import([](TfrmImport& d) {
        tick(d.lvwIEBookmarks, "One");
    d.cbxRemoveFromBrowser.checkedFromView(false); // ticked from the last use
    d.btnImportNow.click();
});
EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"1 bookmark was added to your vault; 0 were already in it."}));
}

// The order under test is save first, remove second: with the save failing, even a Yes to the
// question must leave the favorites and the bookmark file untouched.
TEST_F(MainImport, AFailedSaveRemovesNothingAndSaysSo) {
    const std::string daily = std::string(kFavorites) + "Daily.url";
    folders.addFile(daily, shortcut("http://daily.example/"));
    const std::string netscape = "<DT><A HREF=\"http://a.example/\">A</A>\r\n";
    netscapeProfile(netscape);
    // Armed only after the profile is cached, since caching writes to the same registry and could
    // use up the failure before the import gets to its save.
    reg.failWriteAt(0);
    dialogs.answers.push_back(ui::MessageResult::Yes); // remove them
    import([](TfrmImport& d) {
        d.btnIESelectAll.click();
    d.ImportPages.tabFromView(2);
    d.btnNSSelectAll.click();
    d.cbxRemoveFromBrowser.checkedFromView(true);
    d.btnImportNow.click();
});
// Lifted at once, so that later writes to the registry are not affected.
reg.clearFailure();
ASSERT_EQ(dialogs.shown.size(), 2U) << "the question, then the failure; no notice of an import";
EXPECT_EQ(dialogs.shown[1].kind, ui::MessageKind::Error);
EXPECT_NE(dialogs.shown[1].text.find("nothing was removed from your browsers"), std::string::npos)
    << dialogs.shown[1].text;
EXPECT_TRUE(folders.exists(daily));
EXPECT_EQ(folders.readFile(kNetscapeFile), netscape);
// The sample plus Daily and a.example: the merge is not undone when the save fails.
EXPECT_EQ(form->masterBookmarks().size(), 3U) << "the rows stay in the lists, for the next save";
EXPECT_EQ(form->comboGroup.text(), "<All>");
}

// A cancelled dialog must leave the vault and the browser alone even with rows ticked. The
// selector is emptied beforehand to show that its two built-in rows are restored on this path too,
// and that <All> is then chosen.
TEST_F(MainImport, CancelImportsNothingAndASelectorWithoutBuiltInRowsGetsThem) {
    folders.addFile(std::string(kFavorites) + "Daily.url", shortcut("http://daily.example/"));
    const std::vector<Bookmark> before = form->masterBookmarks();
    form->comboGroup.setItems({});
    import([](TfrmImport& d) {
        d.btnIESelectAll.click();
    d.btnCancel.click();
});
EXPECT_EQ(form->masterBookmarks(), before);
EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>"}));
EXPECT_EQ(form->comboGroup.text(), "<All>");
EXPECT_TRUE(folders.exists(std::string(kFavorites) + "Daily.url"));
}

// An empty setting shows as the root of the drive instead of a blank box. A folder picked later
// goes into the settings with a backslash added at its end, the form that the scan and these tests
// build on.
TEST_F(MainImport, EmptyFolderSettingsOpenAtTheDriveAndAPickedFolderIsKept) {
    form->settings.ieFolder.clear();
    form->settings.netscapeFolder.clear();
    folders.addFile("D:\\Links\\x.url", shortcut("http://x.example/"));
    import([](TfrmImport& d) {
        EXPECT_EQ(d.folderluIE.text(), "c:\\");
    EXPECT_EQ(d.folderLuNS.text(), "c:\\");
    d.btnCancel.click();
});
dialogs.chosenPaths.push_back("D:\\Links");
// The dialog object lives on between openings, so its button can be pressed while it is closed;
// the path queued above answers the folder picker.
form->frmImport->btnIEFolder.click();
EXPECT_EQ(form->settings.ieFolder, "D:\\Links\\");
    import([](TfrmImport& d) {
        EXPECT_EQ(d.lvwIEBookmarks.rowCount(), 1) << "the next opening scans the picked folder";
    d.btnCancel.click();
    });
    }

    // A Chrome profile's bookmarks join the vault in their folders' groups; an address the vault holds is
    // not added again, and the browser's file stays as it was.
    TEST_F(MainImport, TodaysBrowsersBookmarksJoinTheVaultInTheirGroups) {
        // The held address comes back from Chrome in capitals and in the folder Old. It is skipped
        // on the address alone, so Old does not become a group in the selector either.
        seed({{"http://held.example/", "Held", "", "", ""}}, {});
        const std::string file = systemFolders.localAppData + "\\Google\\Chrome\\User Data\\Default\\Bookmarks";
        const std::string json = chromium_test::bookmarksJson({{"Daily", "https://news.example/", "News"},
                                                               {"Bar link", "https://bar.example/", ""},
                                                               {"Again", "HTTP://held.example/", "Old"},
                                                               {"Scores", "https://sport.example/", "Sport"}});
        folders.addFile(file, json);
    import([](TfrmImport& d) {
        EXPECT_EQ(d.ImportPages.activePage(), &d.Browsers) << "no old browser here";
    ASSERT_EQ(d.lvwBrowserProfiles.rowCount(), 1);
    // The third column counts all bookmarks of the profile, including the one the vault holds
    // already: 4 here, of which 3 are added.
    EXPECT_EQ(d.lvwBrowserProfiles.row(0)[2], "4");
    d.btnBrowserSelectAll.click();
    d.btnImportNow.click();
    });
    const std::vector<Bookmark> expected = {{"http://www.korvath.com/", "Korvath Software", "", "", ""},
                                            {"http://held.example/", "Held", "", "", ""},
                                            {"https://bar.example/", "Bar link", "", "", ""},
                                            {"https://news.example/", "Daily", "", "", "News"},
                                            {"https://sport.example/", "Scores", "", "", "Sport"}};
    EXPECT_EQ(form->masterBookmarks(), expected);
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "News", "Sport"}));
    EXPECT_EQ(form->comboGroup.text(), "<All>");
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "3 bookmarks were added to your vault; 1 was already in it.");
    // The read gives an optional, so a file that had been deleted would fail this comparison as
    // well as one that had been changed.
    EXPECT_EQ(folders.readFile(file), std::optional<std::string>(json)) << "the browser's file is never written";
    EXPECT_EQ(storedAfterRestart(), expected);
    }

    } // namespace
    } // namespace ql
