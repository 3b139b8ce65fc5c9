/*
 * Runs the AOL page, the removal and the write-back over files built by a test writer, mostly in
 * memory and once on a real Windows folder. The fixture puts a favorites file and its mirror in
 * place and keeps both images as built, so that later bytes can be compared with them or decoded
 * by their layout. Replacements pass through a folder wrapper that can refuse chosen paths and
 * records the order of the rest. Because a removal closes the favorites, a test loads the page
 * again before it removes more.
 */
#include "aol_import.h"
#include "aol_test_writer.h"
#include "import_merge.h"

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#ifdef _WIN32
#include <platform/win32/win32_folders.h>
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

namespace ql {

// Stands outside the unnamed namespace because GoogleTest finds it by the argument's type: that
// lookup searches ql itself and does not follow into an unnamed namespace inside it.
void PrintTo(const AolRow& r, std::ostream* os) {
    *os << "{" << r.name << ", " << r.url << ", " << r.group << ", " << r.position << "}";
}

namespace {

using aol_test::AolDatabaseWriter;
using aol_test::AolImage;
using aol_test::AolLayout;
using Fav = AolDatabaseWriter::Favorite;

// The fixture stores nothing about the installation but this path, so the version label "5" that
// the page test expects has to come out of the folder's name.
const std::string kAolFolder = "C:\\America Online 5.0";
const std::string kMain = kAolFolder + "\\organize\\JohnSmith";
const std::string kMirror = kAolFolder + "\\organize\\JohnSmith.mir";
// Spelled out again because the constant of the same name in the import code has internal linkage.
// A change of the wording has to be made in both places.
const std::string kNotRemoved = "The favorites could not be removed from AOL: ";

// The memory folders, with replacing made to fail for chosen paths (reading them still works) and the
// replacements recorded in their order.
class WatchedFolders final : public Folders {
public:
    std::optional<std::vector<FolderEntry>> list(const std::string& folder) override { return files.list(folder); }
    std::optional<std::string> readFile(const std::string& path) override { return files.readFile(path); }
    bool exists(const std::string& path) override { return files.exists(path); }
    bool replaceFile(const std::string& path, const std::string& contents) override {
        // The counter moves only for paths in failAfterOne: the first replacement makes it 1 and
        // passes, the second makes it 2 and is refused. Refused replacements are not recorded in
        // replaced.
        if (failReplace.count(path) || (failAfterOne.count(path) && ++replacedOnce[path] > 1)) return false;
        replaced.push_back(path);
        return files.replaceFile(path, contents);
    }
    bool readOnly(const std::string& path) override { return files.readOnly(path); }
    bool deleteFile(const std::string& path) override { return files.deleteFile(path); }
    bool createFolder(const std::string& path) override { return files.createFolder(path); }
    std::vector<std::string> drives() override { return files.drives(); }

    MemoryFolders files;
    std::set<std::string> failReplace, failAfterOne; // always, or from the second replacement on
    std::map<std::string, int> replacedOnce;
    std::vector<std::string> replaced;
};

// A missing file becomes empty bytes, so a comparison with a built image fails as an ordinary
// expectation instead of reading an empty optional.
AolBytes bytesOf(const std::optional<std::string>& s) { return s ? AolBytes(s->begin(), s->end()) : AolBytes{}; }
std::string textOf(const AolBytes& b) { return {b.begin(), b.end()}; }

AolDatabaseWriter screenNameFile(const std::string& mirrorPath = kMirror) {
    return aol_test::sampleScreenNameFile(mirrorPath);
}

class AolImportTest : public ::testing::Test {
protected:
    // Also called by hand inside tests that loop over cases, to put both files back. It does not
    // remove backup copies, nor does it reset the failure sets or the record of replacements, so
    // those tests deal with them themselves.
    void SetUp() override {
        registry.openKey(RootKey::LocalMachine, kAolCurrentVersionKey, true)->writeString("AppPath", kAolFolder);
        putFiles(screenNameFile());
    }
    void putFiles(const AolDatabaseWriter& w, const AolLayout& mainLayout = {}) {
        main = w.build(mainLayout);
        // The mirror holds the same favorites in a different layout, so its bytes have to be
        // decoded with its own image and not with the one of the favorites file.
        mirror = w.build({.tableRoom = 6, .gap = 40});
        // Goes to the inner folders directly, so setting up a file neither counts as a replacement
        // nor can be refused by failReplace.
        folders.files.addFile(kMain, textOf(main.bytes));
        folders.files.addFile(kMirror, textOf(mirror.bytes));
    }
    // The file as it is now, with the layout it was built with.
    AolImage now(const AolImage& layout, const std::string& path) {
        AolImage img = layout;
        img.bytes = bytesOf(folders.readFile(path));
        return img;
    }
    // Looks with both filter boxes on, so that AOL addresses such as position "1" can be found as
    // well. When there is no such row the test is marked as failed, and the empty row returned has
    // no valid position, so it removes nothing.
    AolRow row(const std::string& position) {
        for (const AolRow& r : aol.FillAolList({true, true}))
            if (r.position == position) return r;
        ADD_FAILURE() << "no row at " << position;
        return {};
    }
    // Stricter than equal bytes: a backup copy beside either file counts as a change. Tests in
    // which the write-back gets as far as keeping copies therefore compare the bytes themselves.
    bool unchanged() {
        return bytesOf(folders.readFile(kMain)) == main.bytes && bytesOf(folders.readFile(kMirror)) == mirror.bytes &&
               !folders.exists(kMain + kAolBackupSuffix) && !folders.exists(kMirror + kAolBackupSuffix);
    }

    MemoryRegistry registry;
    WatchedFolders folders;
    // Declared after registry and folders because it keeps references to both: members are built
    // in the order of their declaration and destroyed in the reverse order.
    AolFavorites aol{registry, folders};
    AolImage main, mirror;
};

// ---- The page ----

TEST_F(AolImportTest, PageListsTheWebFavoritesWithTheirGroups) {
    folders.files.addFile(kAolFolder + "\\organize\\Empty");
    const AolPage page = aol.LoadAolPage({});
    EXPECT_EQ(page.versionLabel, "5");
    EXPECT_EQ(page.screenNames, (std::vector<std::string>{"JohnSmith", "Empty"})) << "the mirror has an extension";
    EXPECT_EQ(page.selected, 0u) << "nothing remembered: the first";
    EXPECT_TRUE(page.read.found);
    EXPECT_TRUE(page.read.messages.empty());
    EXPECT_TRUE(page.filled);
    EXPECT_TRUE(page.loaded);
    EXPECT_TRUE(aol.database().mirrorRead());
    // Position "1" is missing because it belongs to the favorite with the aol: address, which the
    // default filter hides. The numbers are places in the list as read, not row numbers.
    EXPECT_EQ(page.rows, (std::vector<AolRow>{{"Daily", "http://news.example/path", "News", "0"},
                                              {"Weekly", "https://weekly.example/", "News", "2"},
                                              {"Loose", "www.loose.example", "NONE", "3"}}));
    EXPECT_FALSE(registry.keyExists(RootKey::LocalMachine, "Software\\zov")) << "the first entry is not stored";
}

TEST_F(AolImportTest, FilterBoxesRefillFromWhatWasRead) {
    (void)aol.LoadAolPage({});
    // Replaces the file behind the held favorites. If FillAolList went back to the disk, the rows
    // expected below could not come out of this text.
    folders.files.addFile(kMain, "changed on disk: not read again");
    ASSERT_TRUE(aol.hasFavoritesList());
    const std::vector<AolRow> all = aol.FillAolList({.showHttp = true, .showAol = true});
    EXPECT_EQ(all, (std::vector<AolRow>{{"Daily", "http://news.example/path", "News", "0"},
                                        {"Keyword", "aol://4344:1", "News", "1"},
                                        {"Weekly", "https://weekly.example/", "News", "2"},
                                        {"Loose", "www.loose.example", "NONE", "3"}}))
        << "the AOL-internal favorite is never listed";
    EXPECT_EQ(aol.FillAolList({.showHttp = false, .showAol = true}),
              (std::vector<AolRow>{{"Keyword", "aol://4344:1", "News", "1"}}));
    EXPECT_TRUE(aol.FillAolList({.showHttp = false, .showAol = false}).empty());
}

// LoadAolPage leaves early in each case: without a known version it returns before looking for
// screen names, and with version 5 but no names it returns before reading. In neither case is
// loaded set.
TEST_F(AolImportTest, PagesThatStayEmpty) {
    struct Case {
        const char* what;
        std::optional<std::string> appPath;
        std::string versionLabel;
        bool names, loaded;
    };
    const std::vector<Case> cases = {
        {"not installed", std::nullopt, "none", false, false},
        {"a version the vault does not know", "C:\\America Online 7.0", "none", false, false},
        {"no organize folder", "C:\\America Online 5.0 beta", "5", false, false},
    };
    for (const Case& c : cases) {
        MemoryRegistry reg;
        if (c.appPath)
            reg.openKey(RootKey::LocalMachine, kAolCurrentVersionKey, true)->writeString("AppPath", *c.appPath);
        // Uses a registry of its own, since the fixture's one already names an installed folder
        // and the first case needs none.
        AolFavorites other(reg, folders);
        const AolPage page = other.LoadAolPage({});
        EXPECT_EQ(page.versionLabel, c.versionLabel) << c.what;
        EXPECT_EQ(!page.screenNames.empty(), c.names) << c.what;
        EXPECT_EQ(page.loaded, c.loaded) << c.what;
        EXPECT_FALSE(page.filled) << c.what;
        EXPECT_FALSE(other.hasFavoritesList()) << c.what;
    }
}

TEST_F(AolImportTest, RememberedScreenNameAndFilesThatCannotBeRead) {
    folders.files.addFile(kAolFolder + "\\organize\\Empty");
    folders.files.addFile(kAolFolder + "\\organize\\Short", "0123456789");
    folders.files.addFile(kAolFolder + "\\organize\\Locked", "locked");
    // The file still exists but reading it fails. That tells the error box apart from the silent
    // result for a missing file further down.
    folders.files.failAt(kAolFolder + "\\organize\\Locked");

    SetAolMember(registry, "Empty");
    AolPage page = aol.LoadAolPage({});
    EXPECT_EQ(page.selected, 1u);
    EXPECT_FALSE(page.read.found);
    EXPECT_EQ(page.read.warning, "Unable to open the AOL bookmarks file.");
    EXPECT_FALSE(page.filled) << "the list keeps its rows";
    EXPECT_TRUE(page.loaded);

    // Starts with a row from an earlier list to show that a reading without favorites empties the
    // caller's rows instead of leaving them.
    std::vector<AolRow> rows = {{"stale", "http://stale/", "", "0"}};
    AolReadReport read = aol.ScreenNameChosen("Short", {}, rows);
    EXPECT_FALSE(read.found);
    EXPECT_EQ(read.messages,
              (std::vector<std::string>{"ExtractFavoritesFromAOL: Failed during initial address computations.",
                                        "ExtractFavoritesFromAOL: Failed during the creation of the Favorites Heap."}));
    EXPECT_TRUE(rows.empty());

    read = aol.ScreenNameChosen("Locked", {}, rows);
    EXPECT_FALSE(read.found);
    EXPECT_EQ(read.error, "The AOL favorites file \"" + kAolFolder + "\\organize\\Locked\" could not be opened.");

    read = aol.ScreenNameChosen("Nobody", {}, rows);
    EXPECT_FALSE(read.found);
    EXPECT_TRUE(read.messages.empty() && read.warning.empty() && read.error.empty()) << "a missing file says nothing";
    // The name is kept although it has no file, because ScreenNameChosen stores it before it tries
    // to read.
    EXPECT_EQ(GetAolVersion(registry).rememberedScreenName, "Nobody");
}

// The blank is dropped for the file's name but kept in the registry. On the next load "John Smith"
// is compared with the listed "JohnSmith", does not match, and the first entry is selected.
TEST_F(AolImportTest, AScreenNameWithBlanksReadsTheFileWithout) {
    std::vector<AolRow> rows;
    const AolReadReport read = aol.ScreenNameChosen("John Smith", {}, rows);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(registry.openKey(RootKey::LocalMachine, "Software\\zov", false)->readString("AOLMember"), "John Smith");
    EXPECT_EQ(aol.LoadAolPage({}).selected, 0u) << "no entry is \"John Smith\": the first";
}

// ---- Removal and write-back ----

TEST_F(AolImportTest, RemovingWritesBothFilesAndKeepsTheirOldBytesOnce) {
    (void)aol.LoadAolPage({});
    const AolWriteOutcome out = aol.RemoveAndWriteBack({row("0")}); // Daily, the first of "News"
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.removed, 1u);
    EXPECT_TRUE(out.mainWritten);
    EXPECT_TRUE(out.mirrorWritten);
    EXPECT_FALSE(aol.hasFavoritesList()) << "closed";
    EXPECT_EQ(bytesOf(folders.readFile(kMain + kAolBackupSuffix)), main.bytes);
    EXPECT_EQ(bytesOf(folders.readFile(kMirror + kAolBackupSuffix)), mirror.bytes);
    // Four replacements in two rounds: if a copy were made only just before its own file, the
    // favorites file could already be new when the mirror's copy fails.
    EXPECT_EQ(folders.replaced,
              (std::vector<std::string>{kMain + kAolBackupSuffix, kMirror + kAolBackupSuffix, kMain, kMirror}))
        << "both copies are kept before either file is replaced";

    for (const AolImage* layout : {&main, &mirror}) {
        const AolImage file = now(*layout, layout == &main ? kMain : kMirror);
        EXPECT_EQ(file.slotWord(4), 0) << "the favorite's slot";
        EXPECT_EQ(file.slotWord(5), 0) << "its address record's slot";
        // The chain of "News" was 4, 6, 8. With 4 gone the group has to start at 6, whose prior
        // link becomes 0 while its next link still leads to 8.
        EXPECT_EQ(file.groupStart(3), 6) << "the group starts at the next entry now";
        EXPECT_EQ(file.prior(6), 0);
        EXPECT_EQ(file.next(6), 8);
        EXPECT_EQ(file.bytes.size(), layout->bytes.size()) << "the length stays";
    }
    // The two freed records lie side by side: one free block.
    EXPECT_EQ(now(main, kMain).table(), (AolHeap{{main.recordAt.at(4), main.lengthOf.at(4) + main.lengthOf.at(5)}}));

    // A second removal keeps the first copies.
    (void)aol.LoadAolPage({});
    // Positions are counted anew after the reload: "Keyword" is now 0, "Weekly" 1 and "Loose" 2. A
    // row kept from the first reading would not match here.
    const AolWriteOutcome again = aol.RemoveAndWriteBack({row("1")}); // Weekly, now at 1
    EXPECT_EQ(again.error, "");
    EXPECT_TRUE(again.mainWritten);
    // Still the bytes from before the first removal. Had the second one made a new copy, "Daily"
    // would already be missing from it.
    EXPECT_EQ(bytesOf(folders.readFile(kMain + kAolBackupSuffix)), main.bytes);
    EXPECT_EQ(now(main, kMain).slotWord(8), 0);
    // Only "Keyword" at 0 and "Loose" at 1 are left, and the default filter hides the first.
    EXPECT_EQ(aol.LoadAolPage({}).rows, (std::vector<AolRow>{{"Loose", "www.loose.example", "NONE", "1"}}));
}

// The cases stop at different checks: an empty list never enters the loop, another address fails
// the comparison with the favorite held, 9 lies beyond the list, and " 0" is not accepted as a
// number because of its blank.
TEST_F(AolImportTest, NothingIsWrittenWhenNoFavoriteGoes) {
    struct Case {
        const char* what;
        std::vector<AolRow> rows;
    };
    const std::vector<Case> cases = {
        {"no rows", {}},
        {"a row of another reading", {{"Daily", "http://other/", "News", "0"}}},
        {"a position beyond the list", {{"Daily", "http://news.example/path", "News", "9"}}},
        {"not a position", {{"Daily", "http://news.example/path", "News", " 0"}}},
    };
    for (const Case& c : cases) {
        (void)aol.LoadAolPage({});
        const AolWriteOutcome out = aol.RemoveAndWriteBack(c.rows);
        EXPECT_EQ(out.removed, 0u) << c.what;
        EXPECT_EQ(out.error, "") << c.what;
        EXPECT_FALSE(aol.hasFavoritesList()) << c.what;
        EXPECT_TRUE(unchanged()) << c.what;
        EXPECT_TRUE(folders.replaced.empty()) << c.what;
    }
    // Without a reload nothing is held, so even a row that was right for the earlier reading
    // removes nothing and gives no error.
    EXPECT_EQ(aol.RemoveAndWriteBack({{"Daily", "http://news.example/path", "News", "0"}}).removed, 0u)
        << "nothing is held after the close";
    EXPECT_TRUE(unchanged());
}

TEST_F(AolImportTest, ATableWithoutRoomRefusesAndChangesNeitherFile) {
    // Only the favorites file gets a table without room; the mirror is still built with room for
    // 6. One image that cannot take the freed records is enough to hold back both files.
    putFiles(screenNameFile(), {.tableRoom = 0});
    (void)aol.LoadAolPage({});
    const AolWriteOutcome out = aol.RemoveAndWriteBack({row("0")});
    EXPECT_EQ(out.error, kAolTableFullRefusal);
    EXPECT_FALSE(out.mainWritten || out.mirrorWritten);
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(aol.hasFavoritesList());
}

TEST_F(AolImportTest, ADamagedFileRefusesAndChangesNeitherFile) {
    // "Keyword" (slot 6) says its record is 8 bytes long: its link words would lie in the address record
    // before it, which a removal of "Daily", its prior entry, would write into.
    aol_test::putWord(main.bytes, main.recordAt.at(6) + 4, 0);
    // The damage is made in main.bytes first and then stored, so unchanged() compares the file
    // with its damaged state, not with the one first built.
    folders.files.addFile(kMain, textOf(main.bytes));
    (void)aol.LoadAolPage({});
    const AolRow daily = row("0");
    ASSERT_EQ(daily.name, "Daily");
    const AolWriteOutcome out = aol.RemoveAndWriteBack({daily});
    EXPECT_EQ(out.error, kAolDamagedRefusal);
    EXPECT_FALSE(out.mainWritten || out.mirrorWritten);
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(folders.replaced.empty());
}

// Each case stops the write-back at a later step: while keeping copies, at the favorites file, and
// at the mirror. In the last one the favorites file has already been replaced and has to get its
// old bytes back.
TEST_F(AolImportTest, FailuresLeaveBothFilesAsTheyWere) {
    struct Case {
        const char* what;
        std::set<std::string> failReplace;
        std::string error;
        bool mirrorCopyKept;
    };
    const std::string unchangedBoth = " Both AOL files were left unchanged.";
    const std::vector<Case> cases = {
        {"no copy can be kept",
         {kMirror + kAolBackupSuffix},
         kNotRemoved + "no copy of \"" + kMirror + "\" could be kept in \"" + kMirror + ".ql-backup\"." + unchangedBoth,
         false},
        {"the favorites file cannot be replaced",
         {kMain},
         kNotRemoved + "the file \"" + kMain + "\" could not be written." + unchangedBoth,
         true},
        {"the mirror cannot be replaced: the favorites file is put back",
         {kMirror},
         kNotRemoved + "the file \"" + kMirror + "\" could not be written." + unchangedBoth,
         true},
    };
    for (const Case& c : cases) {
        SetUp();
        // Copies left by the round before would be found and kept, so the copying step would be
        // skipped and the first case's kind of failure could not occur.
        folders.files.deleteFile(kMain + kAolBackupSuffix);
        folders.files.deleteFile(kMirror + kAolBackupSuffix);
        folders.failReplace = c.failReplace;
        (void)aol.LoadAolPage({});
        const AolWriteOutcome out = aol.RemoveAndWriteBack({row("1")});
        EXPECT_EQ(out.error, c.error) << c.what;
        EXPECT_FALSE(out.mainWritten || out.mirrorWritten) << c.what;
        EXPECT_EQ(bytesOf(folders.readFile(kMain)), main.bytes) << c.what;
        EXPECT_EQ(bytesOf(folders.readFile(kMirror)), mirror.bytes) << c.what;
        // The copy tells how far the write-back came. It is absent only when making it was the
        // step that failed; once a file is to be replaced, both copies exist.
        EXPECT_EQ(folders.exists(kMirror + kAolBackupSuffix), c.mirrorCopyKept) << c.what;
    }
}

TEST_F(AolImportTest, AFavoritesFileThatCannotBePutBackIsNamedWithItsCopy) {
    folders.failReplace = {kMirror};
    // The first replacement of the favorites file brings the new bytes and passes; the second,
    // which should put the old ones back, is refused. The backup has another path and does not
    // count.
    folders.failAfterOne = {kMain};
    (void)aol.LoadAolPage({});
    const AolWriteOutcome out = aol.RemoveAndWriteBack({row("1")});
    EXPECT_EQ(out.error, kNotRemoved + "the file \"" + kMirror +
                             "\" could not be written. The favorites file could not be put back as it was either; a "
                             "copy of it from before the first change is kept in \"" +
                             kMain + ".ql-backup\".");
    // Stays true because the new bytes are still in the file, although the removal as a whole
    // ended with an error.
    EXPECT_TRUE(out.mainWritten);
    EXPECT_FALSE(out.mirrorWritten);
    EXPECT_EQ(bytesOf(folders.readFile(kMain + kAolBackupSuffix)), main.bytes);
    EXPECT_EQ(bytesOf(folders.readFile(kMirror)), mirror.bytes);
}

TEST_F(AolImportTest, AFileChangedSinceItWasReadIsNotWrittenOver) {
    // Run once for each file, because the comparison has to cover both before anything is written:
    // a changed mirror must stop the favorites file from being replaced too.
    for (const std::string& changed : {kMain, kMirror}) {
        SetUp();
        (void)aol.LoadAolPage({});
        const std::string theirs = "written by the client meanwhile";
        folders.files.addFile(changed, theirs);
        const AolWriteOutcome out = aol.RemoveAndWriteBack({row("0")});
        EXPECT_EQ(out.error, kNotRemoved + "the file \"" + changed +
                                 "\" was changed or could not be read again since it was read. Both AOL files were "
                                 "left unchanged.");
        EXPECT_EQ(folders.readFile(changed), theirs);
        // Not even a backup copy is made, since the comparison comes before the copying.
        EXPECT_TRUE(folders.replaced.empty());
        folders.replaced.clear();
    }
}

TEST_F(AolImportTest, AFileThatNamesItselfAsMirrorHasNone) {
    // The favorites file gives its own path as the mirror's. The file at kMirror still exists, but
    // nothing refers to it, so it is neither read nor written.
    putFiles(screenNameFile(kMain));
    (void)aol.LoadAolPage({});
    EXPECT_FALSE(aol.database().mirrorRead());
    const AolWriteOutcome out = aol.RemoveAndWriteBack({row("3")});
    EXPECT_EQ(out.error, "");
    EXPECT_TRUE(out.mainWritten);
    EXPECT_FALSE(out.mirrorWritten);
    EXPECT_EQ(folders.replaced, (std::vector<std::string>{kMain + kAolBackupSuffix, kMain}));
    // Slot 13 belongs to "Loose", the favorite at position 3.
    EXPECT_EQ(now(main, kMain).slotWord(13), 0);
}

// ---- The AOL rows of the merge ----

TEST_F(AolImportTest, MergedRowsAndTheRemovalAfterTheSave) {
    (void)aol.LoadAolPage({});
    const std::vector<AolRow> ticked = aol.FillAolList({true, true});
    // The second bookmark is known under another group, but its address is not on display. It is
    // still imported, because AOL rows are compared with the displayed addresses and not with the
    // whole collection.
    const std::vector<Bookmark> master = {{"http://news.example/path", "Daily", "", "", "News"},
                                          {"https://weekly.example/", "Weekly", "", "", "Work"}};
    ImportSources sources;
    for (std::size_t i = 0; i < ticked.size(); ++i) sources.candidates.push_back(aolCandidate(ticked[i], i, "Anna"));
    sources.removeFromBrowser = true;
    // "news" stands for the group "News" with letter case aside, so the plan has to add only
    // "NONE".
    const std::vector<std::string> groupRows = {"<Default>", "<All>", "news"};
    const ImportPlan plan = planImport(master, groupRows, {"HTTP://News.Example/Path"}, sources);
    EXPECT_EQ(plan.bookmarks, (std::vector<Bookmark>{{"aol://4344:1", "Keyword", "", "", "News"},
                                                     {"https://weekly.example/", "Weekly", "", "", "News"},
                                                     {"www.loose.example", "Loose", "", "", "NONE"}}))
        << "only the address on display is skipped, letter case aside";
    EXPECT_EQ(plan.groups, (std::vector<std::string>{"NONE"}));
    EXPECT_EQ(plan.removal.aolRows, ticked) << "skipped rows leave the AOL files too";

    // A failed save removes nothing, and the files are closed.
    AolWriteOutcome out = finishAolImport(aol, plan, false);
    EXPECT_EQ(out.removed, 0u);
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(aol.hasFavoritesList());

    (void)aol.LoadAolPage({});
    // The plan made from the first reading still fits: the failed save changed no file, so the
    // reload gives the same names and addresses at the same positions.
    out = finishAolImport(aol, plan, true);
    EXPECT_EQ(out.removed, 4u);
    EXPECT_EQ(out.error, "");
    const AolImage file = now(main, kMain);
    // Four favorites with an address record each make eight slots: 4 and 5, 6 and 7, 8 and 9, 13
    // and 14.
    for (std::size_t slot : {4, 5, 6, 7, 8, 9, 13, 14}) EXPECT_EQ(file.slotWord(slot), 0) << "slot " << slot;
    EXPECT_EQ(file.groupStart(3), 0) << "the group has no entry left";
    EXPECT_NE(file.slotWord(11), 0) << "the internal favorite stays";
    EXPECT_FALSE(aol.hasFavoritesList());
}

TEST_F(AolImportTest, WithoutRemovalTheFilesAreOnlyClosed) {
    (void)aol.LoadAolPage({});
    // removeFromBrowser is left at its default, so the plan carries no rows to remove. The
    // favorites are still held at that point, and finishAolImport has to close them all the same.
    ImportSources sources;
    for (const AolRow& r : aol.FillAolList({})) sources.candidates.push_back(aolCandidate(r, 0, "Anna"));
    const ImportPlan plan = planImport({}, {"<Default>", "<All>"}, {}, sources);
    EXPECT_EQ(plan.bookmarks.size(), 3u);
    EXPECT_TRUE(plan.removal.empty());
    const AolWriteOutcome out = finishAolImport(aol, plan, true);
    EXPECT_EQ(out.removed, 0u);
    EXPECT_FALSE(aol.hasFavoritesList());
    EXPECT_TRUE(unchanged());
}

#ifdef _WIN32
// The write-back over real files: replaced whole, the old bytes kept beside them, no file left behind, and a
// mirror that may not be written puts the favorites file back.
TEST(AolImportWin32, WriteBackReplacesRealFiles) {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    // The name contains "5.0" because the page takes the version from the folder's path; without a
    // known version it would list no screen names. The process id keeps runs at the same time
    // apart.
    const std::string folder = std::string(temp) + "ql-aol-5.0-" + std::to_string(GetCurrentProcessId());
    const std::string organize = folder + "\\organize";
    const std::string mainPath = organize + "\\JohnSmith", mirrorPath = organize + "\\JohnSmith.mir";
    Win32Folders files;
    // Wine gives out process ids again: what a run that stopped half way left goes first.
    const auto clear = [&] {
        // RemoveDirectoryA removes only empty folders, so the files go first, then the inner
        // folder, then the outer one. When the folder does not exist yet, list gives nothing and
        // the loop is skipped.
        for (const FolderEntry& e : files.list(organize).value_or(std::vector<FolderEntry>{}))
            (void)files.deleteFile(organize + "\\" + e.name);
        RemoveDirectoryA(organize.c_str());
        RemoveDirectoryA(folder.c_str());
    };
    clear();
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(organize.c_str(), nullptr));

    MemoryRegistry registry;
    registry.openKey(RootKey::LocalMachine, kAolCurrentVersionKey, true)->writeString("AppPath", folder);
    const AolDatabaseWriter w = screenNameFile(mirrorPath);
    const AolImage main = w.build(), mirror = w.build({.tableRoom = 6, .gap = 40});
    const auto put = [&] {
        ASSERT_TRUE(files.replaceFile(mainPath, textOf(main.bytes)));
        ASSERT_TRUE(files.replaceFile(mirrorPath, textOf(mirror.bytes)));
    };
    put();

    AolFavorites aol(registry, files);
    AolPage page = aol.LoadAolPage({});
    ASSERT_EQ(page.screenNames, std::vector<std::string>{"JohnSmith"});
    ASSERT_TRUE(aol.database().mirrorRead());
    AolWriteOutcome out = aol.RemoveAndWriteBack({page.rows.at(0)});
    EXPECT_EQ(out.error, "");
    EXPECT_TRUE(out.mainWritten && out.mirrorWritten);
    for (const auto& [path, layout] : {std::pair{mainPath, &main}, std::pair{mirrorPath, &mirror}}) {
        AolImage now = *layout;
        now.bytes = bytesOf(files.readFile(path));
        EXPECT_EQ(now.bytes.size(), layout->bytes.size()) << path;
        EXPECT_EQ(now.slotWord(4), 0) << path;
        EXPECT_EQ(now.groupStart(3), 6) << path;
        EXPECT_EQ(bytesOf(files.readFile(path + kAolBackupSuffix)), layout->bytes) << path;
    }
    const std::optional<std::vector<FolderEntry>> left = files.list(organize);
    ASSERT_TRUE(left);
    // A temporary file left behind by a replacement would show up here as a fifth entry.
    EXPECT_EQ(left->size(), 4u) << "both files and their copies, nothing else";

    // A mirror that another program holds open, letting it be read but not replaced: the favorites file,
    // replaced first, is put back.
    put();
    // Sharing only reading lets the write-back compare the mirror and then fail to replace it. The
    // copies from the first removal are still there, so no new ones are needed before that step.
    HANDLE held = CreateFileA(mirrorPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    page = aol.LoadAolPage({});
    out = aol.RemoveAndWriteBack({page.rows.at(0)});
    // Released before the checks and the final clear(), which could not delete the mirror while
    // this handle is open.
    CloseHandle(held);
    EXPECT_EQ(out.error, "The favorites could not be removed from AOL: the file \"" + mirrorPath +
                             "\" could not be written. Both AOL files were left unchanged.");
    EXPECT_FALSE(out.mainWritten || out.mirrorWritten);
    EXPECT_EQ(bytesOf(files.readFile(mainPath)), main.bytes);
    EXPECT_EQ(bytesOf(files.readFile(mirrorPath)), mirror.bytes);
    clear();
}
#endif

} // namespace
} // namespace ql
