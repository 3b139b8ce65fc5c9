// The import dialog's page of today's browsers through its models: the profiles found with their
// counts, the chosen profile's bookmarks and ticks, the page the dialog opens on, the removal box, a
// profile that cannot be read, and the copies of Firefox's databases left behind.
#include "frm_import.h"

#include <vault/import/chromium_test_writer.h>
#include <vault/import/favorites.h>
#include <vault/import/import_settings.h>
#include <vault/import/places_test_writer.h>

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>
#include <platform/memory/system_folders_memory.h>
#include <widgets/testing/scripted_host.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace ql {
namespace {

namespace fs = std::filesystem;
using chromium_test::Link;
using places_test::PlacesWriter;

// One row of the profile list as its three column texts. The defaulted equality lets a whole list
// be compared in one expectation, so order, names and counts are checked together.
struct Listed {
    std::string browser, profile, count;
    friend bool operator==(const Listed&, const Listed&) = default;
};

// Today's browsers in memory, the system's temporary folder a real one of the test's own (SQLite opens
// the copies of Firefox's databases by name).
class BrowsersPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder's name, so two tests of this fixture do not share
        // a folder even when they run side by side.
        base = fs::temp_directory_path() /
               ("ql-browsers-page-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off before TearDown may have left its folder behind. Old files in
        // it would spoil the checks that the temporary folder is empty.
        fs::remove_all(base);
        // Only "temp" is given to the page as the system's temporary folder. The database that
        // placesBytes writes lies beside it in base, so whatever is found in "temp" was put there
        // by a reading.
        fs::create_directories(base / "temp");
        // This path ends in a separator, unlike localAppData and roamingAppData, to which the
        // helpers below add their own. It uses the separator of the platform the test runs on
        // because the folder is on disk; the browsers' paths exist only in MemoryFolders and keep
        // the backslash.
        system.temp = (base / "temp").string() + std::string(1, fs::path::preferred_separator);
    }
    void TearDown() override { fs::remove_all(base); }

    // No scratch folders are handed over, so LoadBrowsersPage makes its own DiskScratchFolders in
    // system.temp. That is what gives the checks of base / "temp" their meaning.
    std::unique_ptr<TfrmImport> make() {
        return std::make_unique<TfrmImport>(ImportServices{registry, subkeys, folders, windows, dialogs, app, &system});
    }
    // Shows the dialog as the main window does; the step runs while it is up.
    ui::ModalResult run(TfrmImport& f, std::function<void(TfrmImport&)> step) {
        // The step is captured by value because it is called later, from within showModal. The
        // cast is to a reference, so a form of another type throws instead of handing the step a
        // null pointer.
        dialogs.modalScripts.push_back([step](ui::Form& form) { step(dynamic_cast<TfrmImport&>(form)); });
        return dialogs.showModal(f);
    }
    std::string local(const std::string& rest) { return system.localAppData + "\\" + rest; }
    std::string firefox() { return system.roamingAppData + "\\Mozilla\\Firefox"; }

    // Chrome with two profiles named in its Local State, Edge with one and no Local State.
    void chromeAndEdge() { chromeAndEdgeIn(folders); }
    // The parameter hides the member of the same name, so the files go into whichever
    // MemoryFolders the caller passes. That lets a test fill a set of its own beside the
    // fixture's.
    void chromeAndEdgeIn(MemoryFolders& folders) {
        const std::string chrome = local("Google\\Chrome\\User Data");
        // The Local State maps a profile's folder to the name shown: "Default" is listed as Anna
        // and "Profile 1" as Work. Edge gets no such file, and its profile is listed under its
        // folder's name, Default.
        folders.addFile(chrome + "\\Local State",
                        chromium_test::localStateJson({{"Default", "Anna"}, {"Profile 1", "Work"}}));
        // The links are not in the order of their names, so a sorted list differs from the stored
        // one: Daily, Bar link, Scores must come out as Bar link, Daily, Scores. Bar link has no
        // folder and so an empty group.
        folders.addFile(chrome + "\\Default\\Bookmarks",
                        chromium_test::bookmarksJson({{"Daily", "https://news.example/", "News"},
                                                      {"Bar link", "https://bar.example/", ""},
                                                      {"Scores", "https://sport.example/", "Sport"}}));
        folders.addFile(chrome + "\\Profile 1\\Bookmarks",
                        chromium_test::bookmarksJson({{"Tickets", "https://work.example/", "Office"}}));
        folders.addFile(local("Microsoft\\Edge\\User Data\\Default\\Bookmarks"),
                        chromium_test::bookmarksJson({{"Edge one", "https://edge.example/", "Tools"},
                                                      {"Edge two", "https://edge2.example/", "Tools"}}));
    }
    // A Firefox profile with two bookmarks, one in a folder of the menu.
    void firefoxProfile(const std::string& places) {
        // With IsRelative=1 the Path counts from the folder of profiles.ini. Its forward slash has
        // to lead to the backslashed path under which places.sqlite is added next.
        folders.addFile(firefox() + "\\profiles.ini",
                        "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/x.default-release\r\n"
                        "Default=1\r\n");
        folders.addFile(firefox() + "\\Profiles\\x.default-release\\places.sqlite", places);
    }
    // Builds a real database on disk and returns its bytes, since the browser's own copy has to
    // sit in MemoryFolders. The page then copies it back to disk to open it.
    std::string placesBytes() {
        const std::string path = (base / "places.sqlite").string();
        {
            // The block ends the writer's life before the file is read back, so the bytes are not
            // taken while the writer still holds the database.
            PlacesWriter w(path, {});
            w.bookmark(w.folder(PlacesWriter::kMenu, "Reading"), "https://fox.example/", "Fox");
            w.bookmark(PlacesWriter::kToolbar, "https://bar.fox.example/", "On the bar");
        }
        return places_test::fileBytes(path);
    }
    static std::vector<Listed> listed(const ui::ListView& l) {
        std::vector<Listed> out;
        for (int i = 0; i < l.rowCount(); ++i)
            out.push_back({std::string(l.row(i)[0]), std::string(l.row(i)[1]), std::string(l.row(i)[2])});
        return out;
    }
    static std::vector<std::string> column(const ui::ListView& l, std::size_t c) {
        std::vector<std::string> out;
        for (int i = 0; i < l.rowCount(); ++i) out.emplace_back(l.row(i)[c]);
        return out;
    }
    // Both columns are compared because a profile name such as "Default" does not tell the
    // browser. Gives -1 when no row matches.
    static int rowOf(const ui::ListView& l, const std::string& browser, const std::string& profile) {
        for (int i = 0; i < l.rowCount(); ++i)
            if (l.row(i)[0] == browser && l.row(i)[1] == profile) return i;
        return -1;
    }
    // Selects the row as the view would, then raises the change event that refills the bookmark
    // list. ASSERT_GE leaves only this helper, not the calling test, so after a missing profile
    // the test goes on with the old selection.
    void pickProfile(TfrmImport& f, const std::string& browser, const std::string& profile) {
        const int row = rowOf(f.lvwBrowserProfiles, browser, profile);
        ASSERT_GE(row, 0) << browser << " " << profile;
        f.lvwBrowserProfiles.selectionFromView({row});
        f.lvwBrowserProfiles.onSelectionChanged();
    }
    static void openOn(TfrmImport& f, ui::TabSheet& page) {
        const std::vector<ui::TabSheet*> tabs = f.ImportPages.tabPages();
        f.ImportPages.tabFromView(static_cast<int>(std::find(tabs.begin(), tabs.end(), &page) - tabs.begin()));
    }

    fs::path base;
    MemoryRegistry registry;
    // Built on registry, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    MemoryRegistrySubkeys subkeys{registry};
    MemoryFolders folders;
    FixedSystemFolders system;
    ScriptedWindows windows;
    ui::ScriptedDialogs dialogs;
    ui::RecordingApplication app;
};

// One form is shown twice. The first showing goes through the profiles, the sorting and the ticks
// and ends on Edge; the second finds Edge's file changed and must show the new content with the
// same profile chosen.
TEST_F(BrowsersPage, EveryProfileWithItsCountAndTheChosenProfilesBookmarks) {
    chromeAndEdge();
    firefoxProfile(placesBytes());
    auto f = make();
    EXPECT_EQ(f->Browsers.caption, "Import from Chrome, Edge, Firefox");
    EXPECT_EQ(f->ImportPages.tabPages().back(), &f->Browsers);
    EXPECT_TRUE(f->lvwBrowserBookmarks.checkBoxes);
    EXPECT_TRUE(f->lvwBrowserBookmarks.sorted);

    run(*f, [&](TfrmImport& d) {
        openOn(d, d.Browsers);
        const std::vector<Listed> expected = {{"Chrome", "Anna", "3"},
                                              {"Chrome", "Work", "1"},
                                              {"Edge", "Default", "2"},
                                              {"Firefox", "default-release", "2"}};
        // The counts come from the files set up above: three and one links for Chrome's profiles,
        // two for Edge and two in Firefox's database.
        EXPECT_EQ(listed(d.lvwBrowserProfiles), expected);
        // The first profile is shown, sorted by the bookmark's name, unticked.
        EXPECT_EQ(d.lvwBrowserProfiles.firstSelected(), 0);
        EXPECT_EQ(column(d.lvwBrowserBookmarks, 0), (std::vector<std::string>{"Bar link", "Daily", "Scores"}));
        EXPECT_EQ(column(d.lvwBrowserBookmarks, 2), (std::vector<std::string>{"", "News", "Sport"}));
        EXPECT_EQ(d.lvwBrowserBookmarks.checkedCount(), 0);
        EXPECT_TRUE(d.lblBrowserNote.text().empty());

        pickProfile(d, "Firefox", "default-release");
        EXPECT_EQ(column(d.lvwBrowserBookmarks, 1),
                  (std::vector<std::string>{"https://fox.example/", "https://bar.fox.example/"}));
        // Sorted by the name, ticks travel with the rows: the ticked one is the one handed over.
        d.lvwBrowserBookmarks.columnClicked(0); // descending
        EXPECT_EQ(column(d.lvwBrowserBookmarks, 0), (std::vector<std::string>{"On the bar", "Fox"}));
        // Row 1 is Fox only after the descending sort; before it, row 1 was On the bar. The
        // handover looks the candidate up by the row's tag, not by its position, so the tick must
        // still yield Fox.
        d.lvwBrowserBookmarks.setChecked(1, true);
        const std::vector<ImportCandidate> ticked = d.tickedRows().candidates;
        // An assertion, not an expectation, because the lines below index the first element.
        ASSERT_EQ(ticked.size(), 1u);
        EXPECT_EQ(ticked[0].address, "https://fox.example/");
        EXPECT_EQ(ticked[0].description, "Fox");
        EXPECT_EQ(ticked[0].group, "Reading");
        EXPECT_EQ(ticked[0].source, (CandidateSource{"Firefox", "default-release"}));
        EXPECT_FALSE(ticked[0].removalHandle);

        // Showing another profile replaces the rows, and the new ones come unticked. Fox's tick is
        // therefore gone, and Select All yields Edge's two bookmarks, not three.
        pickProfile(d, "Edge", "Default");
        d.btnBrowserSelectAll.click();
        EXPECT_EQ(d.tickedRows().candidates.size(), 2u) << "only the shown profile's ticks count";
        d.btnBrowserDeselectAll.click();
        EXPECT_TRUE(d.tickedRows().candidates.empty());
        d.btnBrowserSelectAll.click();
        d.btnImportNow.click();
    });
    EXPECT_EQ(f->importResult, TfrmImport::ImportResult::None) << "cleared on close";
    // The copies of Firefox's database went with the reading.
    EXPECT_TRUE(fs::is_empty(base / "temp"));

    // At the next opening the page is read again and shows the profile chosen last.
    folders.addFile(local("Microsoft\\Edge\\User Data\\Default\\Bookmarks"),
                    chromium_test::bookmarksJson({{"Edge three", "https://edge3.example/", ""}}));
    // The form remembers the chosen profile by its folder, not by its row, and looks it up again
    // after the new reading. The old Edge bookmarks must be gone, since the file was replaced
    // under the same path.
    run(*f, [&](TfrmImport& d) {
        EXPECT_EQ(d.ImportPages.activePage(), &d.Browsers);
        EXPECT_EQ(d.lvwBrowserProfiles.row(d.lvwBrowserProfiles.firstSelected())[0], "Edge");
        EXPECT_EQ(column(d.lvwBrowserBookmarks, 0), (std::vector<std::string>{"Edge three"}));
        d.btnCancel.click();
    });
}

// Goes from this page to IE and back, because the box has to change its state at each switch of
// page and not just when the dialog opens.
TEST_F(BrowsersPage, TheRemovalBoxIsOffOnThePageWithTheReason) {
    chromeAndEdge();
    auto f = make();
    run(*f, [&](TfrmImport& d) {
        EXPECT_EQ(d.ImportPages.activePage(), &d.Browsers);
        EXPECT_FALSE(d.cbxRemoveFromBrowser.enabled());
        EXPECT_FALSE(d.cbxRemoveFromBrowser.checked());
        EXPECT_EQ(d.cbxRemoveFromBrowser.hint, kBrowsersRemovalHint);
        openOn(d, d.IE);
        EXPECT_TRUE(d.cbxRemoveFromBrowser.enabled());
        EXPECT_TRUE(d.cbxRemoveFromBrowser.hint.empty());
        // Ticked where it is allowed, so that the return to the browsers' page has a tick to
        // clear. Disabling the box alone would leave it checked and fail below.
        d.cbxRemoveFromBrowser.setChecked(true);
        openOn(d, d.Browsers);
        EXPECT_FALSE(d.cbxRemoveFromBrowser.enabled());
        EXPECT_FALSE(d.cbxRemoveFromBrowser.checked());
        d.btnBrowserSelectAll.click();
        EXPECT_FALSE(d.tickedRows().removeFromBrowser);
        d.btnImportNow.click();
    });
}

// The page the dialog opens on: the remembered one, else this page when no old browser is found.
TEST_F(BrowsersPage, TheDialogOpensHereWithNothingRememberedAndNoOldBrowser) {
    using Arrange = std::function<void(MemoryRegistry&, MemoryFolders&)>;
    // Each call has its own registry, files and form, so nothing remembered in one case reaches
    // the next. The arranging is done before the form is built, so its settings and files are in
    // place whenever the form looks for them.
    const auto firstPage = [&](const Arrange& arrange) {
        MemoryRegistry reg;
        MemoryRegistrySubkeys sub{reg};
        MemoryFolders files;
        chromeAndEdgeIn(files);
        arrange(reg, files);
        TfrmImport f(ImportServices{reg, sub, files, windows, dialogs, app, &system});
        f.prepare("C:\\Favorites\\", "c:\\");
        std::string page;
        run(f, [&](TfrmImport& d) {
            page = d.ImportPages.activePage()->name();
            d.btnImportNow.click();
        });
        return page;
    };
    // Stands for an old browser: one Internet shortcut in the folder that firstPage passes to
    // prepare.
    const auto favorite = [](MemoryFolders& files) {
        files.addFile("C:\\Favorites\\a.url", "[InternetShortcut]\r\nURL=http://a/\r\n");
    };
    const auto remember = [](MemoryRegistry& reg, const char* page) {
        reg.openKey(RootKey::LocalMachine, kSettingsKey, true)->writeString("Browser", page);
    };
    // The first three cases have nothing remembered: with no old browser the page is Browsers,
    // while a favorite or a cached profile each lead to IE. In the last two the remembered page
    // wins, IE although no old browser is found and Browsers although a favorite exists.
    EXPECT_EQ(firstPage([](MemoryRegistry&, MemoryFolders&) {}), "Browsers");
    EXPECT_EQ(firstPage([&](MemoryRegistry&, MemoryFolders& files) { favorite(files); }), "IE");
    EXPECT_EQ(firstPage([](MemoryRegistry& reg, MemoryFolders&) {
                  SaveCachedProfiles(reg, {"john"}, {"C:\\NS\\john\\bookmark.htm"});
              }),
              "IE");
    EXPECT_EQ(firstPage([&](MemoryRegistry& reg, MemoryFolders&) { remember(reg, "IE"); }), "IE");
    EXPECT_EQ(firstPage([&](MemoryRegistry& reg, MemoryFolders& files) {
                  remember(reg, "Browsers");
                  favorite(files);
              }),
              "Browsers");

    chromeAndEdge();

    // Cancel on the page remembers it by its own name.
    auto f = make();
    run(*f, [&](TfrmImport& d) {
        openOn(d, d.Browsers);
        d.btnCancel.click();
    });
    // Compared as an optional, so a value that was never written fails the expectation instead of
    // being dereferenced.
    EXPECT_EQ(readImportSetting(registry, "Browser"), std::optional<std::string>("Browsers"));
    // A page the user went to stays for the next opening of this run.
    f->prepare("C:\\Favorites\\", "c:\\");
    run(*f, [&](TfrmImport& d) {
        EXPECT_EQ(d.ImportPages.activePage(), &d.Browsers);
        openOn(d, d.IE);
        d.btnImportNow.click();
    });
    // Shown again without a prepare in between: the page left last, IE, must win over the Browsers
    // remembered by the earlier Cancel.
    run(*f, [&](TfrmImport& d) {
        EXPECT_EQ(d.ImportPages.activePage(), &d.IE);
        d.btnImportNow.click();
    });
}

// Two ways to an empty page: first the system's folders are known but hold no browser, then there
// is no system to ask. Both must end in the same note and no rows.
TEST_F(BrowsersPage, NoBrowserFoundIsSaid) {
    auto f = make();
    run(*f, [&](TfrmImport& d) {
        EXPECT_EQ(d.ImportPages.activePage(), &d.Browsers);
        EXPECT_EQ(d.lvwBrowserProfiles.rowCount(), 0);
        EXPECT_EQ(d.lvwBrowserBookmarks.rowCount(), 0);
        EXPECT_EQ(d.lblBrowserNote.text(), kNoBrowserFound);
        EXPECT_TRUE(d.tickedRows().candidates.empty());
        d.btnImportNow.click();
    });
    EXPECT_TRUE(dialogs.shown.empty()) << "no message box";

    // Without the system's folders (no platform to ask) the page says the same.
    auto bare = std::make_unique<TfrmImport>(ImportServices{registry, subkeys, folders, windows, dialogs, app});
    // The browsers' files now exist, so the note can only come from the missing system, without
    // which LoadBrowsersPage skips the reading.
    chromeAndEdge();
    run(*bare, [&](TfrmImport& d) {
        EXPECT_EQ(d.lblBrowserNote.text(), kNoBrowserFound);
        d.btnCancel.click();
    });
}

// A profile whose store is cut, damaged or refused is named with what went wrong; the others list.
TEST_F(BrowsersPage, AProfileThatCannotBeReadIsReportedAndTheOthersStillList) {
    chromeAndEdge();
    const std::string whole = chromium_test::bookmarksJson({{"Daily", "https://news.example/", "News"}});
    // Half of the JSON text leaves its brackets unclosed, so it cannot be parsed as a whole.
    const std::string cut = whole.substr(0, whole.size() / 2);
    folders.addFile(local("Google\\Chrome\\User Data\\Default\\Bookmarks"), cut);
    // Begins with the text a SQLite file starts with and goes on with 4000 filler bytes, so it is
    // no database that can be opened.
    firefoxProfile("SQLite format 3" + std::string(4000, '\x7f'));
    auto f = make();
    run(*f, [&](TfrmImport& d) {
        // The suffix depends on the messages, not on the count. A damaged profile shows "0 (not
        // all read)", which keeps it apart from one that is merely empty.
        const std::vector<Listed> expected = {{"Chrome", "Anna", "0 (not all read)"},
                                              {"Chrome", "Work", "1"},
                                              {"Edge", "Default", "2"},
                                              {"Firefox", "default-release", "0 (not all read)"}};
        EXPECT_EQ(listed(d.lvwBrowserProfiles), expected);
        EXPECT_NE(d.lblBrowserNote.text().find("The bookmarks of Chrome (Anna): "), std::string::npos)
            << d.lblBrowserNote.text();
        EXPECT_NE(d.lblBrowserNote.text().find("could not be read"), std::string::npos);
        EXPECT_EQ(d.lvwBrowserBookmarks.rowCount(), 0);
        pickProfile(d, "Firefox", "default-release");
        EXPECT_NE(d.lblBrowserNote.text().find("The bookmarks of Firefox (default-release): "), std::string::npos)
            << d.lblBrowserNote.text();
        // Going to a sound profile must clear the note, or the message of the damaged one would
        // seem to belong to it.
        pickProfile(d, "Chrome", "Work");
        EXPECT_TRUE(d.lblBrowserNote.text().empty());
        EXPECT_EQ(column(d.lvwBrowserBookmarks, 0), (std::vector<std::string>{"Tickets"}));
        d.btnCancel.click();
    });
    EXPECT_TRUE(fs::is_empty(base / "temp")) << "no copy left after a damaged database";
}

// The page in tab order as the other pages: the lists, then Select All and Deselect All.
TEST_F(BrowsersPage, ControlsInTabOrderInsideThePage) {
    auto f = make();
    const std::vector<ui::Control*> expected = {
        &f->lblBrowserProfiles,  &f->btnBrowserReload,    &f->lvwBrowserProfiles,  &f->lblBrowserNote,
        &f->lblBrowserBookmarks, &f->lvwBrowserBookmarks, &f->btnBrowserSelectAll, &f->btnBrowserDeselectAll};
    // Compares pointers in order, so a control that is added, missing or moved fails here, and the
    // expected list has to be changed with the page.
    EXPECT_EQ(f->Browsers.children(), expected);
    for (ui::Control* c : expected) {
        const ui::Rect r = c->bounds();
        EXPECT_GE(r.left, 0) << c->name();
        EXPECT_LE(r.left + r.width, f->Browsers.bounds().width) << c->name();
        EXPECT_LE(r.top + r.height, f->Browsers.bounds().height) << c->name();
    }
}

} // namespace
} // namespace ql
