// The import dialog through its models: pages, the favorites scan, the remembered page, the removal
// box and the AOL notice, the Netscape page with its profiles, and what the merge reads.
#include "frm_import.h"

#include <vault/import/favorites.h>

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>
#include <widgets/testing/scripted_host.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

using ui::MessageResult;

// Two links, one at the top level and one in the folder News, whose title holds an entity. Top
// comes first in the file but second in a list sorted by address, so display order and file order
// differ.
const char* const kBookmarkFile = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
                                  "<DL><p>\r\n"
                                  "<DT><A HREF=\"http://top.example/\">Top</A>\r\n"
                                  "<DT><H3>News</H3>\r\n"
                                  "<DL><p>\r\n"
                                  "<DT><A HREF=\"http://news.example/\">Daily &amp; more</A>\r\n"
                                  "</DL><p>\r\n"
                                  "</DL><p>\r\n";

// The text of a .url file whose address stands in the section where the favorites reader looks for
// it.
std::string shortcut(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }

// Runs the dialog on a registry, folders, windows and message boxes held in memory. They belong to
// the fixture and not to the dialog, so a second make() within a test acts as a later run that
// finds what the first one stored.
class ImportDialog : public ::testing::Test {
protected:
    std::unique_ptr<TfrmImport> make() {
        return std::make_unique<TfrmImport>(ImportServices{registry, subkeys, folders, windows, dialogs, app});
    }
    // Creates the settings key when it is missing, so a test can store a value before a dialog has
    // written one.
    void setHklm(const std::string& name, const std::string& value) {
        registry.openKey(RootKey::LocalMachine, kSettingsKey, true)->writeString(name, value);
    }
    // Opens the key without creating it. A missing key gives nullopt, which lets a test tell
    // "never written" from an empty value.
    std::optional<std::string> hklm(const std::string& name) {
        auto key = registry.openKey(RootKey::LocalMachine, kSettingsKey, false);
        return key ? key->readString(name) : std::nullopt;
    }
    // The cells of one column from top to bottom as displayed, so for a sorted list the result is
    // in sorted order and not in the order the rows were added.
    static std::vector<std::string> column(const ui::ListView& l, int c) {
        std::vector<std::string> out;
        for (int i = 0; i < l.rowCount(); ++i) out.emplace_back(l.row(i)[static_cast<std::size_t>(c)]);
        return out;
    }
    // Two cached profiles, each with a bookmark file.
    void cacheTwoProfiles() {
        folders.addFile("C:\\NS\\john\\bookmark.htm", kBookmarkFile);
        folders.addFile("C:\\NS\\mary\\bookmark.htm", "<DT><A HREF=\"http://mary.example/\">Mary's</A>\n");
        SaveCachedProfiles(registry, {"john", "mary"}, {"C:\\NS\\john\\bookmark.htm", "C:\\NS\\mary\\bookmark.htm"});
    }
    // Shows the dialog as the main window does; the step runs while it is up.
    ui::ModalResult run(TfrmImport& f, std::function<void(TfrmImport&)> step) {
        // The script has to be queued before showModal, which runs it while the form is up. The
        // cast to a reference throws if some other form is shown in the dialog's place.
        dialogs.modalScripts.push_back([step](ui::Form& form) { step(dynamic_cast<TfrmImport&>(form)); });
        return dialogs.showModal(f);
    }

    // Declared before subkeys, which is built from it: members are constructed in this order.
    MemoryRegistry registry;
    MemoryRegistrySubkeys subkeys{registry};
    MemoryFolders folders;
    ScriptedWindows windows;
    ui::ScriptedDialogs dialogs;
    ui::RecordingApplication app;
};

TEST_F(ImportDialog, PagesInOrderWithoutMSNAndTheRememberedPageAtBuild) {
    auto f = make();
    EXPECT_EQ(f->caption(), "Import");
    EXPECT_EQ(f->ImportPages.tabPages(), (std::vector<ui::TabSheet*>{&f->AOL, &f->IE, &f->Netscape, &f->Browsers}));
    // pages() counts every page and tabPages() only those with a tab, so the five here and the
    // four above differ by the MSN page.
    EXPECT_EQ(f->ImportPages.pages().size(), 5U) << "the MSN page exists without a tab";
    EXPECT_EQ(f->ImportPages.activePage(), &f->IE);
    EXPECT_EQ(f->btnImportNow.caption(), "Import Now");
    EXPECT_EQ(f->btnCancel.caption(), "Cancel");
    EXPECT_EQ(f->btnCancel.hint, "This closes this window.");
    EXPECT_EQ(f->cbxRemoveFromBrowser.caption(), "Remove bookmarks from browser after importing");
    EXPECT_FALSE(f->pnlOneMoment.visible());
    EXPECT_EQ(f->lblOneMoment.text(), "One moment please...");
    EXPECT_EQ(f->folderLuNS.text(), "C:\\Program Files\\Netscape\\Users");
    for (const ui::ListView* l : {&f->lvwIEBookmarks, &f->lvwNSBookmarks, &f->lvwAOLBookmarks}) {
        EXPECT_TRUE(l->checkBoxes) << l->name();
        EXPECT_TRUE(l->sorted) << l->name();
    }

    // The expected page is a pointer to member, because each case builds a dialog of its own and
    // the page has to be looked up in that one.
    const struct {
        const char* stored;
        ui::TabSheet TfrmImport::*page;
    } cases[] = {{"Netscape", &TfrmImport::Netscape},
                 {"AOL", &TfrmImport::AOL},
                 {"IE", &TfrmImport::IE},
                 {"Browsers", &TfrmImport::Browsers},
                 {"netscape", &TfrmImport::IE}, // exact letter case
                 {"MSN", &TfrmImport::IE},      // never shown
                 {"", &TfrmImport::IE}};
    for (const auto& c : cases) {
        // Stored before make(), since the remembered page is read while the dialog is built.
        setHklm("Browser", c.stored);
        auto built = make();
        EXPECT_EQ(built->ImportPages.activePage(), &((*built).*c.page)) << c.stored;
    }
}

TEST_F(ImportDialog, TheFavoritesScanListsEveryShortcutUnticked) {
    // The four files cover the top folder, a subfolder with an extension in capitals, a folder two
    // levels down, and a file that is no shortcut and must not be listed.
    folders.addFile("C:\\Windows\\Favorites\\Daily News.url", shortcut("http://daily.example/"));
    folders.addFile("C:\\Windows\\Favorites\\News\\x.URL", shortcut("http://x.example/"));
    folders.addFile("C:\\Windows\\Favorites\\News\\Sport\\Ball.url", shortcut("http://ball.example/"));
    folders.addFile("C:\\Windows\\Favorites\\readme.txt", "no shortcut");
    auto f = make();
    f->folderluIE.setText("C:\\Windows\\Favorites");
    f->btnIEReloadClick();
    EXPECT_EQ(f->folderluIE.text(), "C:\\Windows\\Favorites\\") << "the box shows the backslash";
    // Sorted by name across all folders: Ball comes first although it lies deepest.
    EXPECT_EQ(column(f->lvwIEBookmarks, 0), (std::vector<std::string>{"Ball", "Daily News", "x"}));
    EXPECT_EQ(column(f->lvwIEBookmarks, 1), (std::vector<std::string>{"C:\\Windows\\Favorites\\News\\Sport\\Ball.url",
                                                                      "C:\\Windows\\Favorites\\Daily News.url",
                                                                      "C:\\Windows\\Favorites\\News\\x.URL"}));
    // The group is the name of the folder directly around the file: Ball.url in News\Sport gets
    // "Sport", not "News", and a file in the top folder gets none.
    EXPECT_EQ(column(f->lvwIEBookmarks, 2), (std::vector<std::string>{"Sport", "", "News"}));
    EXPECT_EQ(f->lvwIEBookmarks.checkedCount(), 0);
    // The log grows with each busy period, so it is compared here, before the second reload adds
    // to it.
    EXPECT_EQ(app.busyLog, (std::vector<bool>{true, false})) << "the hourglass while the folder is searched";

    f->selectAll(f->lvwIEBookmarks, true);
    EXPECT_EQ(f->lvwIEBookmarks.checkedCount(), 3);
    EXPECT_EQ(app.lockLog, (std::vector<bool>{true, false})) << "drawing is held while the ticks change";
    f->btnIEReloadClick();
    EXPECT_EQ(f->lvwIEBookmarks.checkedCount(), 0) << "a rescan starts unticked";

    // The placeholder for a missing folder is not treated as a path: it gets no backslash, and the
    // rows of the earlier scan go.
    f->folderluIE.setText(kFolderNotFound);
    f->btnIEReloadClick();
    EXPECT_EQ(f->folderluIE.text(), "Not Found");
    EXPECT_EQ(f->lvwIEBookmarks.rowCount(), 0);
}

TEST_F(ImportDialog, PickingAFolderTellsTheMainWindowButDoesNotRescan) {
    folders.addFile("D:\\Fav\\a.url", shortcut("http://a.example/"));
    auto f = make();
    std::string picked;
    f->onIEFolderPicked = [&](const std::string& folder) { picked = folder; };
    // Chosen without a closing backslash. Both the callback and the box are expected to carry one.
    dialogs.chosenPaths.push_back("D:\\Fav");
    f->btnIEFolder.click();
    EXPECT_EQ(picked, "D:\\Fav\\");
    EXPECT_EQ(f->folderluIE.text(), "D:\\Fav\\");
    // The folder does hold a shortcut, so an empty list shows that picking alone started no scan.
    // The Reload click below finds it.
    EXPECT_EQ(f->lvwIEBookmarks.rowCount(), 0);
    f->btnIEReload.click();
    EXPECT_EQ(f->lvwIEBookmarks.rowCount(), 1);
}

TEST_F(ImportDialog, OnlyCancelRemembersThePageAndEveryCloseStartsTheNextUseAfresh) {
    // The cache lets the Netscape page load without asking a question, for which no answer is
    // queued here.
    cacheTwoProfiles();
    auto f = make();
    EXPECT_EQ(run(*f,
                  [](TfrmImport& d) {
                      // The number counts tabs, not pages: 0 is AOL, 1 IE, 2 Netscape and 3
                      // Browsers.
                      d.ImportPages.tabFromView(2); // Netscape
                      d.btnImportNow.click();
                  }),
              ui::ModalResult::Ok);
    EXPECT_EQ(hklm("Browser"), std::nullopt) << "Import Now leaves the remembered page";
    EXPECT_EQ(f->importResult, TfrmImport::ImportResult::None) << "cleared for the next use";

    // The same dialog is shown again and still stands on the page of the first run, so Cancel
    // stores Netscape though no tab was clicked this time.
    EXPECT_EQ(run(*f, [](TfrmImport& d) { d.btnCancel.click(); }), ui::ModalResult::Cancel);
    EXPECT_EQ(hklm("Browser"), "Netscape");

    // The close box after an earlier Import Now: Cancel, and nothing written.
    setHklm("Browser", "AOL");
    // The active page is still Netscape while the registry now says AOL, so a write on closing
    // would show up as a changed value.
    EXPECT_EQ(run(*f, [](TfrmImport& d) { d.close(); }), ui::ModalResult::Cancel);
    EXPECT_EQ(hklm("Browser"), "AOL");

    auto next = make();
    EXPECT_EQ(next->ImportPages.activePage(), &next->AOL) << "the next start opens on the page remembered";
}

TEST_F(ImportDialog, TheRemovalBoxIsUntickedOnEveryPageChangeAndBarredWhileAolRuns) {
    auto f = make();
    f->cbxRemoveFromBrowser.checkedFromView(true);
    // Changing the page clears the tick even with no AOL window about. The box stays enabled, yet
    // the AOL page already gives it the hint about removal being disabled.
    f->ImportPages.tabFromView(0); // AOL, with no AOL window
    EXPECT_FALSE(f->cbxRemoveFromBrowser.checked());
    EXPECT_TRUE(f->cbxRemoveFromBrowser.enabled());
    EXPECT_EQ(f->cbxRemoveFromBrowser.hint, kRemovalDisabledHint);
    f->cbxRemoveFromBrowser.checkedFromView(true);
    EXPECT_TRUE(f->cbxRemoveFromBrowser.checked()) << "AOL is not running";

    // The title has two spaces between its words. The next test uses the other title that counts
    // as a running AOL, plain "AOL".
    windows.windows = {{"America  Online", {}}};
    registry.openKey(RootKey::CurrentUser, kSettingsKey, true); // the key exists, so "AolCheck" can be written
    // Cleared first, so that the call after the script is a new tick and brings up the notice.
    f->cbxRemoveFromBrowser.checkedFromView(false);
    dialogs.modalScripts.push_back([](ui::Form& form) {
        auto& notice = dynamic_cast<TfrmShowAgain&>(form);
        EXPECT_EQ(notice.Memo1.text(), "AOL is running.\rThe \"Remove Bookmarks From Browser\" is disabled.");
        EXPECT_FALSE(notice.cbxShowAgain.checked());
        notice.btnAOLOK.click();
    });
    f->cbxRemoveFromBrowser.checkedFromView(true);
    // A script leaves the queue when its form is shown, so an empty queue proves that the notice
    // came up.
    EXPECT_TRUE(dialogs.modalScripts.empty()) << "the notice was shown";
    EXPECT_FALSE(f->cbxRemoveFromBrowser.checked());
    EXPECT_FALSE(f->cbxRemoveFromBrowser.enabled());
    // The notice was closed with its box clear, which is stored as "no" and keeps it from coming
    // again.
    EXPECT_EQ(registry.openKey(RootKey::CurrentUser, kSettingsKey, false)->readString("AolCheck"), "no");

    // Not shown again, and still barred.
    f->ImportPages.tabFromView(1);
    EXPECT_TRUE(f->cbxRemoveFromBrowser.enabled()) << "another page enables it";
    EXPECT_EQ(f->cbxRemoveFromBrowser.hint, "");
    f->ImportPages.tabFromView(0);
    // Enabled by hand so that the disabled state checked below comes from the tick and not from
    // the change of page.
    f->cbxRemoveFromBrowser.setEnabled(true);
    f->cbxRemoveFromBrowser.checkedFromView(true); // an unscripted notice would throw
    EXPECT_FALSE(f->cbxRemoveFromBrowser.enabled());
}

TEST_F(ImportDialog, TheAolNoticeKeepsComingWhileItsBoxIsTickedAndWithoutTheKey) {
    windows.windows = {{"AOL", {}}};
    auto f = make();
    f->ImportPages.tabFromView(0);
    dialogs.modalScripts.push_back([](ui::Form& form) {
        auto& notice = dynamic_cast<TfrmShowAgain&>(form);
        notice.cbxShowAgain.checkedFromView(true);
        notice.btnAOLOK.click();
    });
    f->cbxRemoveFromBrowser.checkedFromView(true);
    // Closing the notice with its box ticked leaves it wanted.
    EXPECT_TRUE(f->AolNoticeWanted());
    // With the box clear but no "Software\zov" key, nothing is written and the notice stays wanted.
    dialogs.modalScripts.push_back([](ui::Form& form) {
        auto& notice = dynamic_cast<TfrmShowAgain&>(form);
        notice.cbxShowAgain.checkedFromView(false);
        notice.btnAOLOK.click();
    });
    // Called directly, with no tick of the removal box needed. The queued script answers it.
    f->ShowAolRunningNotice();
    // The notice must not create the settings key just to store its answer, so the key is still
    // missing and the answer is lost.
    EXPECT_FALSE(registry.keyExists(RootKey::CurrentUser, kSettingsKey));
    EXPECT_TRUE(f->AolNoticeWanted());
    EXPECT_TRUE(dialogs.modalScripts.empty());
}

TEST_F(ImportDialog, TheNetscapePageComesFromTheCacheWithTheRememberedProfile) {
    cacheTwoProfiles();
    // The stored number counts from 1, so "2" means grid row 1, which is mary.
    setHklm("NSUserNum", "2");
    auto f = make();
    f->ImportPages.tabFromView(2);
    EXPECT_TRUE(f->netscapeLoaded);
    EXPECT_EQ(column(f->gridNSUserProfiles, 0), (std::vector<std::string>{"john", "mary"}));
    EXPECT_EQ(f->gridNSUserProfiles.firstSelected(), 1);
    EXPECT_EQ(column(f->lvwNSBookmarks, 0), (std::vector<std::string>{"http://mary.example/"}));
    // Both cached files lie on C:, and the box offers that drive once.
    EXPECT_EQ(f->cbxDrives.items(), (std::vector<std::string>{"C:"}));
    EXPECT_TRUE(f->btnImportNow.enabled());
    EXPECT_FALSE(f->pnlOneMoment.visible());

    // A click on the first profile remembers it and lists its bookmarks, decoded, in their folders.
    f->gridNSUserProfiles.selectionFromView({0});
    // Row 0 is stored as 1, the counterpart of the "2" read above.
    EXPECT_EQ(hklm("NSUserNum"), "1");
    EXPECT_EQ(f->edtSelectedProfile.text(), "john");
    // Sorted by address, so the news link comes before the top one although the file has them the
    // other way round. The groups and titles below follow the same order.
    EXPECT_EQ(column(f->lvwNSBookmarks, 0), (std::vector<std::string>{"http://news.example/", "http://top.example/"}));
    EXPECT_EQ(column(f->lvwNSBookmarks, 1), (std::vector<std::string>{"News", ""}));
    EXPECT_EQ(column(f->lvwNSBookmarks, 2), (std::vector<std::string>{"Daily & more", "Top"}));
    // The argument is the column: column 1 holds the path, so the box changes from the profile's
    // name to its file.
    f->gridNSUserProfiles.clickedFromView(1);
    EXPECT_EQ(f->edtSelectedProfile.text(), "C:\\NS\\john\\bookmark.htm") << "the text of the cell clicked";

    // Ticks stay while the page stays loaded.
    f->lvwNSBookmarks.setChecked(0, true);
    // Leaving and coming back must not load the page again, because filling the list anew would
    // drop the tick.
    f->ImportPages.tabFromView(1);
    f->ImportPages.tabFromView(2);
    EXPECT_TRUE(f->lvwNSBookmarks.isChecked(0));
    // The ticked row is first on display, but its link is second in the file. The candidate comes
    // out right only because the row's tag, and not its row number, leads to the link.
    const ImportSources sources = f->tickedRows();
    ASSERT_EQ(sources.candidates.size(), 1u);
    const ImportCandidate& c = sources.candidates[0];
    EXPECT_EQ((NetscapeBookmark{c.address, c.group, c.description}),
              (NetscapeBookmark{"http://news.example/", "News", "Daily & more"}));
    EXPECT_EQ(c.source, (CandidateSource{"Netscape", "C:\\NS\\john\\bookmark.htm"}));
    EXPECT_EQ(c.duplicateTest, DuplicateTest::AddressOnDisplay);
    EXPECT_EQ(c.removal, RemovalKind::BookmarkLink);
    EXPECT_EQ(c.removalHandle, "http://news.example/") << "its link lines go by their address";
    EXPECT_EQ(sources.netscapeFile, "C:\\NS\\john\\bookmark.htm");
}

TEST_F(ImportDialog, WithoutCacheOrNetscape6TheUserIsAskedBeforeTheSearch) {
    folders.addFile("C:\\Program Files\\Netscape\\Users\\john\\bookmark.htm", kBookmarkFile);
    auto f = make();

    // Answering No ends the page's load before netscapeLoaded is set, so the page counts as never
    // opened and the grid stays empty.
    dialogs.answers.push_back(MessageResult::No);
    f->ImportPages.tabFromView(2);
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kNetscapeNotRegisteredQuestion}));
    EXPECT_FALSE(f->netscapeLoaded) << "the next visit asks again";
    EXPECT_EQ(f->gridNSUserProfiles.rowCount(), 0);
    EXPECT_FALSE(f->pnlOneMoment.visible());

    dialogs.answers.push_back(MessageResult::Yes);
    // The page loads when its tab is entered, so the other tab has to come in between to trigger a
    // second try.
    f->ImportPages.tabFromView(1);
    f->ImportPages.tabFromView(2);
    EXPECT_TRUE(f->netscapeLoaded);
    EXPECT_EQ(column(f->gridNSUserProfiles, 0), (std::vector<std::string>{"john"}));
    EXPECT_EQ(f->lvwNSBookmarks.rowCount(), 2);
    // A search that runs to its end stores what it found, and the next dialog can skip both the
    // question and the search.
    ASSERT_TRUE(LoadCachedProfiles(registry));
    EXPECT_EQ(LoadCachedProfiles(registry)->files,
              (std::vector<std::string>{"C:\\Program Files\\Netscape\\Users\\john\\bookmark.htm"}));
}

TEST_F(ImportDialog, ACacheThatCannotBeWrittenWhileTheDialogComesUpIsShownAndTheDialogRuns) {
    folders.addFile("C:\\Users\\john\\bookmark.htm", kBookmarkFile);
    // With Netscape as the remembered page, its search starts as the dialog comes up, without a
    // click on the tab.
    setHklm("Browser", "Netscape");
    auto f = make();
    dialogs.answers.push_back(MessageResult::Yes);
    // Set after setHklm, whose own write would otherwise be the one to fail. The first write from
    // here on is the failing one.
    registry.failWriteAt(0);
    EXPECT_EQ(run(*f, [](TfrmImport& d) { d.btnCancel.click(); }), ui::ModalResult::Cancel);
    registry.clearFailure();
    ASSERT_EQ(dialogs.shown.size(), 2U) << "the question, then the failure";
    EXPECT_EQ(dialogs.shown[1].kind, ui::MessageKind::Error);
    // The failure ends the load before the flag is set, so a later visit to the page can try
    // again. The panel is put away all the same.
    EXPECT_FALSE(f->netscapeLoaded);
    EXPECT_FALSE(f->pnlOneMoment.visible());
    EXPECT_FALSE(f->modal) << "the modal run ended as usual";
}

TEST_F(ImportDialog, AnUnreadableBookmarkFileLeavesTheDialogUsable) {
    cacheTwoProfiles();
    folders.failAt("C:\\NS\\john\\bookmark.htm");
    auto f = make();
    // No profile is remembered, so the first row, john, is selected, and his is the file that
    // fails.
    f->ImportPages.tabFromView(2);
    ASSERT_EQ(dialogs.texts(),
              (std::vector<std::string>{"The bookmark file C:\\NS\\john\\bookmark.htm cannot be read."}));
    EXPECT_EQ(dialogs.shown[0].kind, ui::MessageKind::Error);
    // The load switches both buttons off and shows the panel while it reads. All three have to be
    // put back on the failing path as well, or the user couldn't leave the dialog.
    EXPECT_TRUE(f->btnImportNow.enabled());
    EXPECT_TRUE(f->btnCancel.enabled());
    EXPECT_FALSE(f->pnlOneMoment.visible());
    EXPECT_EQ(f->lvwNSBookmarks.rowCount(), 0);
    f->gridNSUserProfiles.selectionFromView({1});
    EXPECT_EQ(f->lvwNSBookmarks.rowCount(), 1) << "the other profile still reads";
}

TEST_F(ImportDialog, RedetectSearchesTheDrivesOfTheBoxAndAChosenFileGetsARowOfItsOwn) {
    cacheTwoProfiles();
    // This profile's file has another name and extension than the cached ones, and the search has
    // to find it too. The file on F: should stay out, because that drive is not in the box.
    folders.addFile("E:\\Profiles\\eve\\Bookmarks.html", "<DT><A HREF=\"http://eve.example/\">Eve</A>\n");
    folders.addFile("F:\\Exports\\export.html", "<DT><A HREF=\"http://exported.example/\">Exported</A>\n");
    auto f = make();
    f->ImportPages.tabFromView(2);

    // "e" gains its colon and joins the list. "c" becomes "C:", which is there already and lies
    // below D:, where no drive is added. "E:" typed in full must not be listed twice.
    const struct {
        const char* typed;
        const char* shown;
        std::vector<std::string> items;
    } cases[] = {{"e", "E:", {"C:", "E:"}}, {"c", "C:", {"C:", "E:"}}, {"E:", "E:", {"C:", "E:"}}};
    for (const auto& c : cases) {
        f->cbxDrives.textFromView(c.typed);
        f->cbxDrivesExit();
        EXPECT_EQ(f->cbxDrives.text(), c.shown) << c.typed;
        EXPECT_EQ(f->cbxDrives.items(), c.items) << c.typed;
    }

    dialogs.answers.push_back(MessageResult::Yes); // Netscape 6 is not registered
    f->btnNSFind.click();
    // john and mary are found again on C:, and eve, named after her folder, comes from the drive
    // just added.
    EXPECT_EQ(column(f->gridNSUserProfiles, 0), (std::vector<std::string>{"john", "mary", "eve"}));
    EXPECT_EQ(f->cbxDrives.items(), (std::vector<std::string>{"C:", "E:"}));
    EXPECT_TRUE(f->netscapeLoaded);

    dialogs.chosenPaths.push_back("F:\\Exports\\export.html");
    f->btnNSChooseFile.click();
    EXPECT_EQ(column(f->gridNSUserProfiles, 1).back(), "F:\\Exports\\export.html");
    // Chosen files follow the profiles: three profiles take rows 0 to 2, so the first chosen file
    // has row 3.
    EXPECT_EQ(f->gridNSUserProfiles.firstSelected(), 3);
    EXPECT_EQ(column(f->lvwNSBookmarks, 0), (std::vector<std::string>{"http://exported.example/"}));
    EXPECT_EQ(f->selectedBookmarkFile(), "F:\\Exports\\export.html");
    EXPECT_EQ(hklm("NSUserNum"), std::nullopt) << "a chosen file is no remembered profile";

    // A folder picked in the Netscape folder box goes to the main window and searches again.
    std::string picked;
    f->onNetscapeFolderPicked = [&](const std::string& folder) { picked = folder; };
    // An empty bookmark file still makes a profile. Only its list of links would be empty.
    folders.addFile("E:\\Profiles\\ann\\bookmark.htm", "");
    dialogs.chosenPaths.push_back("E:\\Profiles\\");
    dialogs.answers.push_back(MessageResult::Yes);
    // One click goes a long way: the folder is put in the box, the callback hears of it, and then
    // a new search starts, which asks its question again and so needs the answer queued above.
    f->btnNSFolder.click();
    EXPECT_EQ(picked, "E:\\Profiles\\");
    EXPECT_EQ(f->folderLuNS.text(), "E:\\Profiles\\");
    EXPECT_EQ(column(f->gridNSUserProfiles, 0), (std::vector<std::string>{"john", "mary", "ann", "eve", "export.html"}))
        << "the search ran again; the chosen file keeps its row";
}

// The profile row clicked last is selected when the grid is filled, and only then: a file chosen
// afterwards, or a row clicked, is the one listed and the one the removal takes links out of.
TEST_F(ImportDialog, AChosenFileOrAClickedRowIsListedAlsoAfterAProfileWasRemembered) {
    cacheTwoProfiles();
    folders.addFile("F:\\Exports\\export.html", "<DT><A HREF=\"http://exported.example/\">Exported</A>\n");
    auto f = make();
    f->ImportPages.tabFromView(2);
    f->gridNSUserProfiles.selectionFromView({1}); // mary, remembered
    ASSERT_EQ(hklm("NSUserNum"), "2");

    const std::vector<std::string> exported{"http://exported.example/"},
        john{"http://news.example/", "http://top.example/"};
    // The selected row, the links listed and the file named for the removal must all speak of the
    // same file. If they came apart, links ticked from one file would be taken out of another.
    auto expectListed = [&](const char* file, const std::vector<std::string>& links, const char* step) {
        EXPECT_EQ(f->selectedBookmarkFile(), file) << step;
        EXPECT_EQ(column(f->lvwNSBookmarks, 0), links) << step;
        f->lvwNSBookmarks.setAllChecked(true);
        EXPECT_EQ(f->tickedRows().netscapeFile, file) << step << ": the removal's file";
    };
    dialogs.chosenPaths.push_back("F:\\Exports\\export.html");
    f->btnNSChooseFile.click();
    EXPECT_EQ(f->edtSelectedProfile.text(), "F:\\Exports\\export.html");
    expectListed("F:\\Exports\\export.html", exported, "the file chosen");

    f->gridNSUserProfiles.selectionFromView({0});
    expectListed("C:\\NS\\john\\bookmark.htm", john, "john clicked");
    EXPECT_EQ(hklm("NSUserNum"), "1");
    // Row 2 lies past the two profiles, so it belongs to the chosen file. The click lists it but
    // leaves the stored number at john's 1.
    f->gridNSUserProfiles.selectionFromView({2});
    expectListed("F:\\Exports\\export.html", exported, "the chosen file's row clicked");
    EXPECT_EQ(hklm("NSUserNum"), "1") << "a chosen file is no remembered profile";

    // A later run: the remembered profile comes with the page, and a chosen file is listed all the same.
    auto later = make();
    later->ImportPages.tabFromView(2);
    EXPECT_EQ(later->gridNSUserProfiles.firstSelected(), 0);
    dialogs.chosenPaths.push_back("F:\\Exports\\export.html");
    later->btnNSChooseFile.click();
    EXPECT_EQ(later->selectedBookmarkFile(), "F:\\Exports\\export.html");
    EXPECT_EQ(column(later->lvwNSBookmarks, 0), exported);

    // Redetect fills the grid again, and the remembered row with it.
    setHklm("NSUserNum", "2");
    dialogs.answers.push_back(MessageResult::Yes); // Netscape 6 is not registered
    later->btnNSFind.click();
    EXPECT_EQ(later->selectedBookmarkFile(), "C:\\NS\\mary\\bookmark.htm");
    EXPECT_EQ(column(later->lvwNSBookmarks, 0), (std::vector<std::string>{"http://mary.example/"}));
}

TEST_F(ImportDialog, TheDrivesBoxAppliesItsRuleWhenLeftAndAChosenFileWithoutLinksSaysSo) {
    cacheTwoProfiles();
    // An ordinary web page: it has a link, but not on a line of the form that bookmark files use,
    // so it reads without error and yields nothing.
    folders.addFile("F:\\Saved\\page.html", "<html><body><a href=\"http://page.example/\">a page</a></body></html>");
    auto f = make();
    f->ImportPages.tabFromView(2);
    // Room for a letter and a colon, the longest entry the box's rule produces.
    EXPECT_EQ(f->cbxDrives.maxLength, 2);
    // "d:" is raised to capitals and sorted in between C: and E:. "a" becomes "A:" in the box but
    // does not join the list, which takes new drives from D: to Z: only.
    const struct {
        const char* typed;
        const char* shown;
        std::vector<std::string> items;
    } cases[] = {{"e", "E:", {"C:", "E:"}}, {"d:", "D:", {"C:", "D:", "E:"}}, {"a", "A:", {"C:", "D:", "E:"}}};
    for (const auto& c : cases) {
        f->cbxDrives.textFromView(c.typed);
        // Goes through the control's own exit event, unlike the Redetect test, which calls the
        // handler directly. This also shows that the two are connected.
        f->cbxDrives.exitFromView();
        EXPECT_EQ(f->cbxDrives.text(), c.shown) << c.typed;
        EXPECT_EQ(f->cbxDrives.items(), c.items) << c.typed;
    }

    dialogs.chosenPaths.push_back("F:\\Saved\\page.html");
    f->btnNSChooseFile.click();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"The file F:\\Saved\\page.html holds no bookmarks."}));
    EXPECT_EQ(dialogs.shown.at(0).kind, ui::MessageKind::Information);
    EXPECT_EQ(f->lvwNSBookmarks.rowCount(), 0);

    // One that cannot be read says that, and only that.
    folders.failAt("F:\\Saved\\page.html");
    f->gridNSUserProfiles.selectionFromView({0});
    dialogs.chosenPaths.push_back("F:\\Saved\\page.html");
    f->btnNSChooseFile.click();
    // One message from the first choice and one from this one. The error must not be followed by
    // the remark about no bookmarks, although the list is empty in both cases.
    ASSERT_EQ(dialogs.shown.size(), 2U);
    EXPECT_EQ(dialogs.shown[1].kind, ui::MessageKind::Error);
}

TEST_F(ImportDialog, EscStopsTheSearchAndLeavesTheCacheAsItWas) {
    // Enough folders to pass the count of 100, at which the panel is updated, and to still be
    // searching when Esc comes at 120.
    for (int i = 0; i < 300; ++i) folders.addFolder("C:\\Tree\\f" + std::to_string(i));
    // A third profile that the cache doesn't know. Only a search that runs to its end may add it.
    folders.addFile("C:\\Tree\\f250\\john\\bookmark.htm", kBookmarkFile);
    cacheTwoProfiles();
    auto f = make();
    f->ImportPages.tabFromView(2);
    std::vector<std::string> panelTexts;
    // Writes down the label's text at each change, because the panel is gone again by the time the
    // click returns.
    struct PanelText final : ui::ControlView {
        ui::Label& label;
        std::vector<std::string>& seen;
        PanelText(ui::Label& l, std::vector<std::string>& s) : label(l), seen(s) {}
        void changed(ui::Change) override { seen.push_back(label.text()); }
    } view(f->lblOneMoment, panelTexts);
    f->lblOneMoment.attach(&view);

    app.escapeAt = 120; // while the 120th folder waits
    dialogs.answers.push_back(MessageResult::Yes);
    f->btnNSFind.click();
    // Detached before the second search, so that panelTexts holds the first one only and the label
    // keeps no pointer to the local view.
    f->lblOneMoment.attach(nullptr);
    EXPECT_EQ(app.paintCalls, 120) << "asked before each folder until Esc";
    // The count shows at multiples of 100 only, so stopping at 120 leaves one such text. The
    // second entry is the plain wording put back when the search ends.
    EXPECT_EQ(panelTexts,
              (std::vector<std::string>{"One moment please... 100 folders searched", "One moment please..."}));
    EXPECT_FALSE(f->pnlOneMoment.visible());
    // A stopped search falls back on the profiles of the last complete load, and nothing is
    // written to the cache.
    EXPECT_EQ(column(f->gridNSUserProfiles, 0), (std::vector<std::string>{"john", "mary"})) << "the profiles stay";
    ASSERT_TRUE(LoadCachedProfiles(registry));
    EXPECT_EQ(LoadCachedProfiles(registry)->names, (std::vector<std::string>{"john", "mary"}));

    // Zero means that Esc is not pressed, so this search reaches the end of the tree.
    app.escapeAt = 0;
    dialogs.answers.push_back(MessageResult::Yes);
    f->btnNSFind.click();
    // Two rows may share a name: the profiles are told apart by their files, and the second john
    // is the one below f250.
    EXPECT_EQ(column(f->gridNSUserProfiles, 0), (std::vector<std::string>{"john", "mary", "john"}))
        << "a search to its end finds the third";
}

TEST_F(ImportDialog, TheMergeReadsTheTickedFavoritesWithTheirAddresses) {
    folders.addFile("C:\\Fav\\a.url", shortcut("http://a.example/"));
    // Has an address, but under another section name, so it must not be picked up.
    folders.addFile("C:\\Fav\\News\\b.url", "[other]\r\nURL=http://hidden.example/\r\n");
    folders.addFile("C:\\Fav\\c.url", shortcut("http://c.example/"));
    auto f = make();
    f->folderluIE.setText("C:\\Fav");
    f->btnIEReloadClick();
    // The rows are sorted as a, b, c. Ticking rows 0 and 1 leaves c out, and it must be missing
    // from the candidates.
    f->lvwIEBookmarks.toggleCheckedFromView(0);
    f->lvwIEBookmarks.toggleCheckedFromView(1);
    f->cbxRemoveFromBrowser.checkedFromView(true);
    const ImportSources s = f->tickedRows();
    ASSERT_EQ(s.candidates.size(), 2U);
    EXPECT_EQ(s.candidates[0].address, "http://a.example/");
    EXPECT_EQ(s.candidates[0].removalHandle, "C:\\Fav\\a.url");
    EXPECT_EQ(s.candidates[1].description, "b");
    EXPECT_EQ(s.candidates[1].group, "News");
    // The bookmark is still handed over without its address, so the merge gets a candidate for
    // each ticked row and has to expect an empty one.
    EXPECT_EQ(s.candidates[1].address, "") << "no InternetShortcut section";
    EXPECT_EQ(s.candidates[1].removalHandle, "C:\\Fav\\News\\b.url");
    // Favorites are compared as whole bookmarks and removed as files, whereas the Netscape links
    // further up are compared by address and removed as links within their file.
    for (const ImportCandidate& c : s.candidates) {
        EXPECT_EQ(c.duplicateTest, DuplicateTest::SameBookmark);
        EXPECT_EQ(c.removal, RemovalKind::FavoriteFile);
    }
    EXPECT_TRUE(s.removeFromBrowser);
    EXPECT_EQ(s.netscapeFile, "") << "no profile selected";
}

} // namespace
} // namespace ql
