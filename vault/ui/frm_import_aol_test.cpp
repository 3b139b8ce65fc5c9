// The import dialog's AOL page through its models, and the AOL rows of the main window's import: the
// favorites of a screen name written by the test writer into memory folders, the installation into a
// memory registry.
#include "vault_test_fixture.h"

#include <vault/import/aol_test_writer.h>

#include <platform/memory/memory_folders.h>

namespace ql {
namespace {

using aol_test::AolDatabaseWriter;
using aol_test::AolImage;
using Fav = AolDatabaseWriter::Favorite;
using Rows = std::vector<ui::ListView::Row>;

// Tests that install AOL put this path into the registry as "AppPath". The version label shows "5"
// for it.
const std::string kAolFolder = "C:\\America Online 5.0";
// Each favorites file here gives one screen name in the combo box. "JohnSmith.mir" lies in the
// same folder but is not offered as a name.
const std::string kOrganize = kAolFolder + "\\organize\\";
const std::string kMain = kOrganize + "JohnSmith";
const std::string kMirror = kOrganize + "JohnSmith.mir";
const char* const kFavorites = "C:\\Windows\\Favorites\\";

// Built from the byte range and not from a C string, so zero bytes inside a favorites file survive
// the trip into the memory folders and back.
std::string textOf(const AolBytes& b) { return {b.begin(), b.end()}; }

// The tests count on these positions in the sample: Daily 0, Keyword 1, Weekly 2, Loose 3, plus
// one internal favorite that no filter shows. The list orders them Daily, Keyword, Loose, Weekly,
// so a row number and a favorite's position differ: Loose is row 1 of the web favorites but
// position 3.
AolDatabaseWriter johnSmith() { return aol_test::sampleScreenNameFile(kMirror); }

// The AOL 5.0 installation with John Smith's favorites file and its mirror.
struct AolInstall {
    // The images as put() built them. They serve twice: as the bytes that unchanged() compares
    // with, and as the layouts that now() needs to find slots in a file rewritten since. Both need
    // put() to have run first.
    AolImage main, mirror;
    void put(Registry& registry, MemoryFolders& folders, const AolDatabaseWriter& w = johnSmith()) {
        registry.openKey(RootKey::LocalMachine, kAolCurrentVersionKey, true)->writeString("AppPath", kAolFolder);
        main = w.build();
        // The mirror holds the same favorites with other room and gap values, so its layout is its
        // own. A slot has to be looked up through the image belonging to its file, not through the
        // main file's.
        mirror = w.build({.tableRoom = 6, .gap = 40});
        folders.addFile(kMain, textOf(main.bytes));
        folders.addFile(kMirror, textOf(mirror.bytes));
    }
    // The file as it is now, read with the layout it was built with.
    static AolImage now(const AolImage& layout, MemoryFolders& folders, const std::string& path) {
        // The copy keeps the layout and swaps in the current bytes, so slotWord() and groupStart()
        // answer for the file as it is on disk now. A file that is gone gives empty bytes.
        AolImage img = layout;
        const std::string text = folders.readFile(path).value_or("");
        img.bytes.assign(text.begin(), text.end());
        return img;
    }
    // A missing file compares unequal to the text, so a deletion counts as a change. A backup
    // beside the main file counts too, since it would show that a removal had started writing.
    bool unchanged(MemoryFolders& folders) const {
        return folders.readFile(kMain) == textOf(main.bytes) && folders.readFile(kMirror) == textOf(mirror.bytes) &&
               !folders.exists(kMain + kAolBackupSuffix);
    }
};

Rows rowsOf(const ui::ListView& l) {
    Rows out;
    for (int i = 0; i < l.rowCount(); ++i) out.push_back(l.row(i));
    return out;
}

// The AOL rows that the ticked candidates stand for, in list order.
std::vector<AolRow> aolRowsOf(const ImportSources& sources) {
    // tickedRows() gathers the ticked rows of every page, so the candidates are sorted out by
    // their removal kind before they are turned back into AOL rows.
    std::vector<AolRow> out;
    for (const ImportCandidate& c : sources.candidates)
        if (c.removal == RemovalKind::AolFavorite) out.push_back(aolRowOf(c));
    return out;
}

// The AOL list's rows, each with the position of its favorite, which names it for the removal: the
// favorites that the merge would get with every row ticked, in list order.
std::vector<AolRow> favoritesOf(TfrmImport& f) {
    // The position stands in no cell, so the way to see it is to tick every row and read the
    // candidates. The ticks are saved first and put back afterwards, which lets a test call this
    // in the middle of a selection.
    std::vector<bool> ticks;
    for (int i = 0; i < f.lvwAOLBookmarks.rowCount(); ++i) ticks.push_back(f.lvwAOLBookmarks.isChecked(i));
    f.lvwAOLBookmarks.setAllChecked(true);
    std::vector<AolRow> out = aolRowsOf(f.tickedRows());
    for (int i = 0; i < f.lvwAOLBookmarks.rowCount(); ++i)
        f.lvwAOLBookmarks.setChecked(i, ticks[static_cast<std::size_t>(i)]);
    return out;
}

std::vector<std::string> captions(const ui::ListView& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.rowCount(); ++i) out.emplace_back(l.row(i)[0]);
    return out;
}

// This toggles as a click would: a row already ticked loses its tick, and every row with that
// caption is toggled.
void tick(ui::ListView& list, const std::string& caption) {
    for (int i = 0; i < list.rowCount(); ++i)
        if (list.row(i)[0] == caption) list.toggleCheckedFromView(i);
}

// Runs the dialog alone, without a main window. A test sets up the registry and the folders before
// make(), because the constructor already reads the version and the remembered page.
class AolPageTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmImport> make() {
        // The last two services stay null, so the page of today's browsers finds no profile and
        // adds no candidates to what tickedRows() returns.
        return std::make_unique<TfrmImport>(ImportServices{registry, subkeys, folders, windows, dialogs, app});
    }
    // Shows the dialog as the main window does; the step runs while it is up.
    ui::ModalResult run(TfrmImport& f, std::function<void(TfrmImport&)> step) {
        // The step has to be queued before showModal(), which runs it while the dialog is up. The
        // cast to a reference throws std::bad_cast if another form takes the script.
        dialogs.modalScripts.push_back([step](ui::Form& form) { step(dynamic_cast<TfrmImport&>(form)); });
        return dialogs.showModal(f);
    }
    // Call this before make(), since "Browser" is read when the dialog is built. With it, showing
    // the dialog opens the AOL page and reads it without a tab being chosen.
    void rememberAolPage() {
        registry.openKey(RootKey::LocalMachine, kSettingsKey, true)->writeString("Browser", "AOL");
    }

    MemoryRegistry registry;
    // Built on the registry above, so it must be declared after it.
    MemoryRegistrySubkeys subkeys{registry};
    MemoryFolders folders;
    ScriptedWindows windows;
    ui::ScriptedDialogs dialogs;
    ui::RecordingApplication app;
    AolInstall aol;
};

TEST_F(AolPageTest, ThePageListsTheWebFavoritesWithTheirGroupsAndTheHiddenPosition) {
    aol.put(registry, folders);
    // An empty file is enough to offer a second name. Its contents do not matter here, because the
    // first name is the one selected and read.
    folders.addFile(kOrganize + "Mary");
    auto f = make();
    EXPECT_EQ(f->lblAOLVersion.text(), "5") << "read when the dialog is built";
    EXPECT_TRUE(f->lblAOLVersion.font().bold);
    EXPECT_EQ(f->lblAOLVersion.hint, "This is your most recently-used version of AOL");
    EXPECT_EQ(f->lblAOLVersionCaption.text(), "AOL Version");
    EXPECT_EQ(f->lblAOLMember.text(), "AOL Screen Name");
    EXPECT_EQ(f->cbxHttpType.caption(), "Show http-type Bookmarks");
    EXPECT_EQ(f->cbxAOLType.caption(), "Show AOL-type Bookmarks");
    EXPECT_TRUE(f->cbxHttpType.checked());
    EXPECT_FALSE(f->cbxAOLType.checked());
    EXPECT_EQ(f->lvwAOLBookmarks.columns.get(),
              (std::vector<ui::Column>{{"Favorite", 200}, {"URL", 290}, {"Group", 110}}))
        << "the position has no column";
    EXPECT_EQ(f->lvwAOLBookmarks.rowCount(), 0) << "nothing is read before the page is shown";

    // Tab 0 is the AOL page. The dialog is not shown in this test, so choosing the tab is what
    // triggers the reading.
    f->ImportPages.tabFromView(0);
    EXPECT_TRUE(f->aolLoaded);
    EXPECT_EQ(f->comboAOLMemberFolders.items(), (std::vector<std::string>{"JohnSmith", "Mary"}));
    EXPECT_EQ(f->comboAOLMemberFolders.text(), "JohnSmith");
    EXPECT_EQ(favoritesOf(*f), (std::vector<AolRow>{{"Daily", "http://news.example/path", "News", "0"},
                                                    {"Loose", "www.loose.example", "NONE", "3"},
                                                    {"Weekly", "https://weekly.example/", "News", "2"}}));
    EXPECT_EQ(rowsOf(f->lvwAOLBookmarks)[0], (ui::ListView::Row{"Daily", "http://news.example/path", "News"}))
        << "the position shows in no cell";
    EXPECT_TRUE(dialogs.shown.empty());
    // "AOLMember" is written when the user picks a name. The selection that the page makes by
    // itself must leave the registry alone, so even the key is absent.
    EXPECT_FALSE(registry.keyExists(RootKey::LocalMachine, kSettingsKey)) << "the first name is not remembered";

    // Select All and Deselect All, and what the merge reads.
    f->btnAOLSelectAll.click();
    EXPECT_EQ(f->lvwAOLBookmarks.checkedCount(), 3);
    f->btnAOLDeselectAll.click();
    EXPECT_EQ(f->lvwAOLBookmarks.checkedCount(), 0);
    tick(f->lvwAOLBookmarks, "Weekly");
    EXPECT_EQ(aolRowsOf(f->tickedRows()), (std::vector<AolRow>{{"Weekly", "https://weekly.example/", "News", "2"}}));
}

TEST_F(AolPageTest, TheFilterBoxesShowTheFavoritesHeldWithoutReadingAgain) {
    aol.put(registry, folders);
    auto f = make();
    f->ImportPages.tabFromView(0);
    // The file is spoilt on purpose: if a filter box read it again, the rows expected below could
    // not appear.
    folders.addFile(kMain, "changed on disk, not read again");
    f->cbxAOLType.checkedFromView(true);
    EXPECT_EQ(captions(f->lvwAOLBookmarks), (std::vector<std::string>{"Daily", "Keyword", "Loose", "Weekly"}))
        << "the AOL-internal favorite never shows";
    EXPECT_EQ(f->lvwAOLBookmarks.row(1), (ui::ListView::Row{"Keyword", "aol://4344:1", "News"}));
    // The favorite's position, which names it for the removal, travels with the row and shows nowhere.
    f->lvwAOLBookmarks.setChecked(1, true);
    // Row 1 leads through its tag to entry 1 of the rows set last, and that entry carries position
    // "1". Each filter change sets the rows anew, so tags hold for the current filter only.
    EXPECT_EQ(aolRowsOf(f->tickedRows()), (std::vector<AolRow>{{"Keyword", "aol://4344:1", "News", "1"}}));
    f->lvwAOLBookmarks.setChecked(1, false);
    f->cbxHttpType.checkedFromView(false);
    EXPECT_EQ(rowsOf(f->lvwAOLBookmarks), (Rows{{"Keyword", "aol://4344:1", "News"}}));
    f->cbxAOLType.checkedFromView(false);
    EXPECT_EQ(f->lvwAOLBookmarks.rowCount(), 0);
    EXPECT_TRUE(dialogs.shown.empty()) << "the changed file was not read";

    // Without favorites held, a filter box reads the page again.
    f->aolFavorites.CloseAolFiles();
    // The good files must be back before the next click. Closing dropped the favorites held, so
    // the box now goes through LoadAolPage() and reads the disk.
    aol.put(registry, folders);
    f->cbxHttpType.checkedFromView(true);
    EXPECT_EQ(captions(f->lvwAOLBookmarks), (std::vector<std::string>{"Daily", "Loose", "Weekly"}));
}

TEST_F(AolPageTest, AChosenScreenNameIsRememberedAndRead) {
    aol.put(registry, folders);
    AolDatabaseWriter mary(6);
    mary.chain(3, "Fun", {Fav{4, 5, "Games", "http://games.example/"}});
    folders.addFile(kOrganize + "Mary Ann", textOf(mary.build().bytes));
    folders.addFile(kOrganize + "MaryAnn", textOf(mary.build().bytes)); // the file of "Mary Ann": blanks go
    folders.addFile(kOrganize + "Empty");
    auto f = make();
    f->ImportPages.tabFromView(0);
    ASSERT_EQ(f->comboAOLMemberFolders.items(),
              (std::vector<std::string>{"JohnSmith", "Mary Ann", "MaryAnn", "Empty"}));

    // Row 1 is "Mary Ann". The name goes into the registry with its blank, as shown in the box,
    // though the blank is dropped to find the file.
    f->comboAOLMemberFolders.itemIndexFromView(1);
    EXPECT_EQ(registry.openKey(RootKey::LocalMachine, kSettingsKey, false)->readString("AOLMember"), "Mary Ann");
    EXPECT_EQ(favoritesOf(*f), (std::vector<AolRow>{{"Games", "http://games.example/", "Fun", "0"}}));

    // An empty file is reported as a warning and clears the list, so Games does not stay behind
    // under the wrong screen name. The name is already stored by then, because remembering comes
    // before reading.
    f->comboAOLMemberFolders.itemIndexFromView(3);
    EXPECT_EQ(f->lvwAOLBookmarks.rowCount(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text, "Unable to open the AOL bookmarks file.");

    // The next reading of the page selects the name remembered.
    f->FormClose();
    // Closing cleared aolLoaded, and a reading needs a page change, hence the detour over tab 1.
    f->ImportPages.tabFromView(1);
    f->ImportPages.tabFromView(0);
    EXPECT_EQ(f->comboAOLMemberFolders.text(), "Empty");

    // A registry that refuses the name in both keys shows the failure and reads nothing.
    dialogs.shown.clear();
    // Both writes have to fail: the name is tried in a second key when the first refuses it, so a
    // single failure would still let the reading go on.
    registry.failWriteAt(0, 2);
    f->comboAOLMemberFolders.itemIndexFromView(0);
    registry.clearFailure();
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].kind, ui::MessageKind::Error);
    // The list was empty already, from "Empty". The failure leaves the guarded step before
    // setAolRows(), so the three rows of JohnSmith do not arrive.
    EXPECT_EQ(f->lvwAOLBookmarks.rowCount(), 0);
}

TEST_F(AolPageTest, EveryUseReadsThePageAfreshAndAPageWithoutFavoritesShowsNone) {
    aol.put(registry, folders);
    rememberAolPage();
    auto f = make();
    EXPECT_EQ(run(*f,
                  [](TfrmImport& d) {
                      EXPECT_TRUE(d.aolLoaded);
                      EXPECT_EQ(d.lvwAOLBookmarks.rowCount(), 3);
                      // This tick is left behind at the Cancel, so that the next use can show that
                      // it does not pass to the new rows.
                      tick(d.lvwAOLBookmarks, "Daily");
                      d.btnCancel.click();
                  }),
              ui::ModalResult::Cancel);
    EXPECT_FALSE(f->aolLoaded) << "cleared on every close";

    AolDatabaseWriter other(6);
    other.chain(3, "Work", {Fav{4, 5, "Desk", "http://desk.example/"}});
    folders.addFile(kMain, textOf(other.build().bytes));
    run(*f, [](TfrmImport& d) {
        EXPECT_EQ(favoritesOf(d), (std::vector<AolRow>{{"Desk", "http://desk.example/", "Work", "0"}}))
            << "read again, the old rows and ticks gone";
        d.btnCancel.click();
    });

    // A file gone since: no row of an earlier reading is left to import.
    ASSERT_TRUE(folders.deleteFile(kMain));
    run(*f, [](TfrmImport& d) {
        EXPECT_EQ(d.lvwAOLBookmarks.rowCount(), 0);
        EXPECT_TRUE(aolRowsOf(d.tickedRows()).empty());
        d.btnCancel.click();
    });
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(AolPageTest, WithoutAnInstallationThePageSaysNone) {
    // The key names a folder in which nothing was put, so an "AppPath" alone does not make an
    // installation.
    registry.openKey(RootKey::LocalMachine, kAolCurrentVersionKey, true)->writeString("AppPath", "C:\\AOL 4.0");
    auto f = make();
    EXPECT_EQ(f->lblAOLVersion.text(), "none");
    f->ImportPages.tabFromView(0);
    EXPECT_EQ(f->lblAOLVersion.text(), "none");
    EXPECT_TRUE(f->comboAOLMemberFolders.items().empty());
    EXPECT_EQ(f->lvwAOLBookmarks.rowCount(), 0);
    EXPECT_FALSE(f->aolLoaded) << "read again at the next visit";
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(AolPageTest, WhileTheClientRunsTheRemovalBoxIsBarredAndTheNoticeComesOnce) {
    aol.put(registry, folders);
    rememberAolPage();
    registry.openKey(RootKey::CurrentUser, kSettingsKey, true); // "AolCheck" is written only into a key that exists
    // A window with this title is what makes the client count as running. The title "AOL" does so
    // as well, in the last test below.
    windows.windows = {{"America Online", {}}};
    auto f = make();
    f->cbxRemoveFromBrowser.setChecked(true); // kept from an earlier use
    int notices = 0;
    // Queued before run() adds the dialog's own step, because the notice opens while the dialog is
    // still being shown and so takes its script first. In the other order each cast would meet the
    // wrong form and throw. The script leaves "Show me this message next time" unticked, which is
    // why "no" is stored.
    dialogs.modalScripts.push_back([&](ui::Form& form) {
        ++notices;
        dynamic_cast<TfrmShowAgain&>(form).btnAOLOK.click();
    });
    run(*f, [](TfrmImport& d) {
        EXPECT_EQ(d.lvwAOLBookmarks.rowCount(), 3) << "the page is read before the notice";
        EXPECT_FALSE(d.cbxRemoveFromBrowser.checked());
        EXPECT_FALSE(d.cbxRemoveFromBrowser.enabled());
        d.btnCancel.click();
    });
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(registry.openKey(RootKey::CurrentUser, kSettingsKey, false)->readString("AolCheck"), "no");

    // The next use: no notice (an unscripted one would throw), the box barred all the same.
    f->cbxRemoveFromBrowser.setEnabled(true);
    run(*f, [](TfrmImport& d) {
        EXPECT_FALSE(d.cbxRemoveFromBrowser.enabled());
        d.btnCancel.click();
    });
    EXPECT_EQ(notices, 1);
}

// ---- The AOL rows of the main window's import ----

class MainAolImport : public Vault {
protected:
    // The installation goes in before the login, because the import dialog is made with the main
    // window and reads the AOL version then.
    void SetUp() override {
        aol.put(reg, folders);
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->frmImport);
        form->settings.ieFolder = kFavorites;
    }
    // An emptied script queue proves that the dialog really opened and the step ran; otherwise the
    // checks inside it would be skipped silently. The AOL files must be closed after a Cancel as
    // well as after an import.
    void import(std::function<void(TfrmImport&)> step) {
        dialogs.modalScripts.push_back([step](ui::Form& f) { step(dynamic_cast<TfrmImport&>(f)); });
        form->btnImportClick();
        EXPECT_TRUE(dialogs.modalScripts.empty());
        EXPECT_FALSE(form->frmImport->aolFavorites.hasFavoritesList()) << "the AOL files are closed";
    }
    // Compares what was saved, not what the old window holds in memory. It drops the window and
    // clears the recorded messages, so check dialogs and form before calling it.
    std::vector<Bookmark> storedAfterRestart() {
        form.reset();
        dialogs.shown.clear();
        return restartAndLogin("secret1")->masterBookmarks();
    }

    std::unique_ptr<TfrmMain> form;
    AolInstall aol;
};

TEST_F(MainAolImport, TickedFavoritesJoinTheVaultAndLeaveBothFilesAfterTheSave) {
    // This puts Daily's address on display, so of the four favorites ticked below three are added
    // and one counts as already there.
    form->MainView.add({"http://news.example/path", "Daily", "", "", "News"}); // on display under <All>
    form->comboGroup.setItems({"<Default>", "<All>", "News"});
    form->comboGroup.itemIndexFromView(1);
    dialogs.answers.push_back(ui::MessageResult::Yes); // remove them
    import([](TfrmImport& d) {
        d.ImportPages.tabFromView(0);
    // The filter box comes before Select All, which ticks just the rows then listed. In the other
    // order Keyword would stay unticked.
    d.cbxAOLType.checkedFromView(true);
    d.btnAOLSelectAll.click();
    d.cbxRemoveFromBrowser.checkedFromView(true);
    d.btnImportNow.click();
});
EXPECT_EQ(dialogs.texts(),
          (std::vector<std::string>{
              "After the import these leave your browser:\r4 favorites from AOL\r\rRemove them from the browser?",
              "3 bookmarks were added to your vault; 1 was already in it."}));
// News is in the box already and is not added twice. NONE, which came with Loose, goes to the end.
EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "News", "NONE"}));
const std::vector<Bookmark> stored = storedAfterRestart();
for (const Bookmark& b : std::vector<Bookmark>{{"aol://4344:1", "Keyword", "", "", "News"},
                                               {"https://weekly.example/", "Weekly", "", "", "News"},
                                               {"www.loose.example", "Loose", "", "", "NONE"}})
    EXPECT_NE(std::find(stored.begin(), stored.end(), b), stored.end()) << b.description;
EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const Bookmark& b) { return b.description == "Daily"; }), 1)
    << "the address on display is not imported again";

// Every ticked favorite left both files, the one on display too; the internal one stays.
const AolImage main = AolInstall::now(aol.main, folders, kMain);
const AolImage mirror = AolInstall::now(aol.mirror, folders, kMirror);
// These slots belong to the four removed favorites and must be zero in both files. Slot 11 belongs
// to the internal favorite and must keep its word.
for (std::size_t slot : {4, 5, 6, 7, 8, 9, 13, 14}) {
    EXPECT_EQ(main.slotWord(slot), 0) << "slot " << slot;
    EXPECT_EQ(mirror.slotWord(slot), 0) << "mirror slot " << slot;
}
EXPECT_NE(main.slotWord(11), 0);
EXPECT_EQ(main.groupStart(3), 0) << "News has no entry left";
EXPECT_EQ(folders.readFile(kMain + kAolBackupSuffix), textOf(aol.main.bytes)) << "the old bytes kept beside";
} // namespace

TEST_F(MainAolImport, NothingLeavesAolWithoutTheBoxOnCancelOrAfterAFailedSave) {
    struct Case {
        const char* what;
        bool removal, cancel, failSave;
    };
    // The three cases share one window and one vault, so state carries over: the favorites
    // imported by the first are still in the vault in the third, and the dialog keeps its removal
    // box. That is why each round sets the box explicitly and clears the messages.
    for (const Case& c : {Case{"without the removal box", false, false, false}, Case{"cancel", true, true, false},
                          Case{"a failed save", true, false, true}}) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        // The answer is queued for this case alone. The other two ask nothing, and an answer left
        // over would be taken by a later question.
        if (c.failSave) {
            reg.failWriteAt(0);
            dialogs.answers.push_back(ui::MessageResult::Yes); // remove them
        }
        import([&](TfrmImport& d) {
            d.ImportPages.tabFromView(0);
        d.btnAOLSelectAll.click();
        d.cbxRemoveFromBrowser.checkedFromView(c.removal);
        if (c.cancel)
            d.btnCancel.click();
        else
            d.btnImportNow.click();
    });
    reg.clearFailure();
    EXPECT_TRUE(aol.unchanged(folders));
    // The notice of an import that was saved; the question, then the failure, of one that was not.
    EXPECT_EQ(dialogs.shown.size(), c.cancel ? 0U : c.failSave ? 2U : 1U);
    if (c.failSave) {
        EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Error);
    }
}
} // namespace ql

TEST_F(MainAolImport, AFileTheClientChangedMeanwhileIsLeftAloneAndTheUserIsTold) {
    // One byte more than was read is enough to make the file count as changed.
    const std::string changed = textOf(aol.main.bytes) + "x";
    dialogs.answers.push_back(ui::MessageResult::Yes); // remove them
    import([&](TfrmImport& d) {
        d.ImportPages.tabFromView(0);
    d.btnAOLSelectAll.click();
    d.cbxRemoveFromBrowser.checkedFromView(true);
    // This must follow the tab change, which reads the file. Put earlier, the longer file would be
    // the one read, and there would be no difference to notice at the removal.
    folders.addFile(kMain, changed); // the client wrote its file while the dialog was up
    d.btnImportNow.click();
});
EXPECT_EQ(folders.readFile(kMain), changed);
EXPECT_EQ(folders.readFile(kMirror), textOf(aol.mirror.bytes));
ASSERT_EQ(dialogs.shown.size(), 3U) << "the question, the failure and the notice of the import";
EXPECT_EQ(dialogs.shown[1].kind, ui::MessageKind::Error);
EXPECT_NE(dialogs.shown[1].text.find("Both AOL files were left unchanged."), std::string::npos)
    << dialogs.shown[1].text;
// Three favorites were imported, so one bookmark was in the vault before. A removal that fails
// does not undo the import, which is saved first.
EXPECT_EQ(storedAfterRestart().size(), 4U) << "the bookmarks are in the vault all the same";
}

TEST_F(MainAolImport, TheBoxTickedOnAnotherPageLeavesAolAloneWhileTheClientRuns) {
    windows.windows = {{"AOL", {}}};
    const std::size_t before = form->masterBookmarks().size();
    // With the notice switched off beforehand, the one script queued by import() goes to the
    // dialog itself.
    reg.openKey(RootKey::CurrentUser, kSettingsKey, true)->writeString("AolCheck", "no");
    import([](TfrmImport& d) {
        d.ImportPages.tabFromView(0);
    d.btnAOLSelectAll.click();
    d.ImportPages.tabFromView(1);
    // The box is barred on the AOL page while the client runs, so it is ticked on tab 1. It is one
    // box for all pages, so the import has to check for the running client again before it removes
    // anything from AOL.
    d.cbxRemoveFromBrowser.checkedFromView(true);
    d.btnImportNow.click();
});
EXPECT_TRUE(aol.unchanged(folders));
EXPECT_EQ(dialogs.texts(),
          (std::vector<std::string>{"AOL is running, so the imported AOL favorites were not removed from it.",
                                    "3 bookmarks were added to your vault; 0 were already in it."}))
    << "no question: nothing would leave AOL while it runs";
EXPECT_EQ(form->masterBookmarks().size(), before + 3) << "imported all the same";
}

} // namespace
} // namespace ql
