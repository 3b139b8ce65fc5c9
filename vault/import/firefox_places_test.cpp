/*
 * Tests the reading of Firefox profiles in two stages: finding profiles from the two INI texts,
 * then turning a profile's database into bookmark candidates. In the database tests PlacesWriter
 * builds a real SQLite file on disk, whose bytes are usually handed to a MemoryFolders that plays
 * the profile. readFirefoxProfile takes them from there, copies them to a DiskScratchFolders on
 * the real disk and queries the copy. RewritingFolders stands between the two where a test must
 * change or count reads. The last test takes the scratch folders alone.
 */
#include "browser_test_folders.h"
#include "firefox_places.h"
#include "places_test_writer.h"

#include <memory_folders.h>
#include <system_folders_memory.h>

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <win32_folders.h>
#endif

namespace ql {
namespace {

using browser_test::RewritingFolders;
using places_test::PlacesWriter;
namespace fs = std::filesystem;

// Profile1 stands before Profile0 in the text, so the order expected after the default is that of
// the sections, not of their numbers. Profile3 has no Path and yields nothing. Forward slashes
// come back as backslashes, and the trailing backslash of Profile2's path is dropped.
TEST(FirefoxProfiles, TheDefaultFirstThenTheOthersWithRelativeAndAbsolutePaths) {
    const std::string firefox = "C:\\Users\\U\\AppData\\Roaming\\Mozilla\\Firefox";
    const std::string profiles =
        "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n\r\n"
        "[Profile1]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/old.default\r\nDefault=1\r\n\r\n"
        "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/abc.default-release\r\n\r\n"
        "[Profile2]\r\nName=Elsewhere\r\nIsRelative=0\r\nPath=D:\\Firefox profiles\\Work\\\r\n\r\n"
        "[Profile3]\r\nName=No path\r\nIsRelative=1\r\n";
    // The install's Default outranks Default=1: abc.default-release comes first, and old.default,
    // which carries Default=1, is expected with isDefault false.
    const std::string installs = "[308046B0AF4A39CB]\r\nDefault=Profiles/abc.default-release\r\nLocked=1\r\n";
    const std::vector<BrowserProfile> expected = {
        {"Firefox", "default-release", firefox + "\\Profiles\\abc.default-release", true},
        {"Firefox", "default", firefox + "\\Profiles\\old.default", false},
        {"Firefox", "Elsewhere", "D:\\Firefox profiles\\Work", false},
    };
    EXPECT_EQ(parseFirefoxProfiles(profiles, installs, firefox), expected);

    // An install section in profiles.ini names the default as well; without either, Default=1 does.
    const std::string withInstall = profiles + "[Install308046B0AF4A39CB]\nDefault=D:\\Firefox profiles\\Work\\\n";
    // The install names the folder with its trailing backslash, as Path does, and must still be
    // matched to the profile called Elsewhere.
    EXPECT_EQ(parseFirefoxProfiles(withInstall, "", firefox)[0].name, "Elsewhere");
    const std::vector<BrowserProfile> old = parseFirefoxProfiles(profiles, "", firefox);
    EXPECT_EQ(old[0].name, "default");
    EXPECT_TRUE(old[0].isDefault);
    EXPECT_TRUE(parseFirefoxProfiles("", "", firefox).empty());
    // Lines that form no profile section are passed over, so a broken file gives an empty list
    // rather than a failure.
    EXPECT_TRUE(parseFirefoxProfiles("garbage\n[[\n=\n", "", firefox).empty());
}

TEST(FirefoxProfiles, FoundUnderTheRoamingApplicationData) {
    MemoryFolders folders;
    FixedSystemFolders system;
    const std::string firefox = system.roamingAppData + "\\Mozilla\\Firefox";
    // Without a profiles.ini there are simply no profiles; this must be asked before the file is
    // added below.
    EXPECT_TRUE(findFirefoxProfiles(folders, system).empty());
    folders.addFile(firefox + "\\profiles.ini", "[Profile0]\nName=a\nIsRelative=1\nPath=Profiles/a\n"
                                                "[Profile1]\nName=gone\nIsRelative=1\nPath=Profiles/gone\n");
    // Only the folder of the first profile is made. The second is named in profiles.ini but has no
    // folder, so one profile is left of two.
    folders.addFolder(firefox + "\\Profiles\\a");
    const std::vector<BrowserProfile> found = findFirefoxProfiles(folders, system);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].folder, firefox + "\\Profiles\\a");
}

// A scratch folder of the test's own on the real disk, and a profile in memory.
class FirefoxPlaces : public ::testing::Test {
protected:
    // The test's name keeps the folders of different tests apart. A run that was broken off can
    // leave a folder of the same name, hence the removal before the folders are made.
    void SetUp() override {
        base = fs::temp_directory_path() /
               ("ql-firefox-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        // The scratch base must exist before it is used: a missing one is reported as a fault,
        // which a later test relies on.
        fs::create_directories(base / "scratch");
        scratch = std::make_unique<DiskScratchFolders>((base / "scratch").string());
    }
    // Runs after the test body has ended, so its local writers and readers are already destroyed
    // when the folder is deleted.
    void TearDown() override { fs::remove_all(base); }

    // The path on the real disk where PlacesWriter builds its database. The reader does not look
    // here; a test passes the bytes on through install.
    std::string fixture() { return (base / "places.sqlite").string(); }
    // An empty wal adds no file, which stands for a profile without one, but it does not take away
    // a WAL that an earlier call installed.
    void install(const std::string& bytes, const std::string& wal = "") {
        folders.addFile(profile.folder + "\\places.sqlite", bytes);
        if (!wal.empty()) folders.addFile(profile.folder + "\\places.sqlite-wal", wal);
    }
    // True once a reading has removed its copy; asked after failed readings too, since they must
    // not leave a user's bookmarks behind.
    [[nodiscard]] bool scratchIsEmpty() const { return fs::is_empty(base / "scratch"); }

    fs::path base;
    // Held by pointer because its folder is known only once SetUp has run.
    std::unique_ptr<DiskScratchFolders> scratch;
    MemoryFolders folders;
    // The folder exists only as a key in the memory folders; the Windows test points it at a real
    // one.
    BrowserProfile profile{"Firefox", "default-release",
                           "C:\\Users\\U\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\x", true};
};

TEST_F(FirefoxPlaces, BookmarksInTheirInnermostFolderWithoutTagsSeparatorsOrSavedSearches) {
    {
        // The writer is closed before the file's bytes are taken, so that they hold the whole
        // database.
        PlacesWriter w(fixture(), {});
        const std::int64_t news = w.folder(PlacesWriter::kMenu, "News");
        const std::int64_t sport = w.folder(news, "Sport");
        w.bookmark(PlacesWriter::kMenu, "https://menu.example/", "In the menu");
        w.bookmark(news, "https://news.example/", "Daily");
        w.separator(news);
        w.bookmark(sport, "https://sport.example/", "Scores \xC3\xA9");
        // A saved search lies in an ordinary folder and has the type of a bookmark, so only its
        // address can rule it out.
        w.bookmark(news, "place:sort=8&maxResults=10", "Most visited");
        w.bookmark(PlacesWriter::kToolbar, "https://toolbar.example/", "");
        w.bookmark(PlacesWriter::kUnfiled, "https://unfiled.example/", "Unfiled");
        w.bookmark(PlacesWriter::kMobile, "https://mobile.example/", "Phone");
        // The tagged address is also a bookmark in News and must come out once, from there. The
        // next one is known by its tag alone and must not come out at all.
        w.tag("reading", "https://news.example/");
        w.tag("later", "https://tagged-only.example/");
        w.close();
    }
    install(places_test::fileBytes(fixture()));
    const BrowserReading r = readFirefoxProfile(folders, *scratch, profile);
    // The message is streamed only when the check fails, that is when there is one, so the index
    // is in range.
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    std::vector<std::tuple<std::string, std::string, std::string>> got;
    for (const ImportCandidate& c : r.candidates) {
        got.emplace_back(c.address, c.description, c.group);
        EXPECT_EQ(c.source, (CandidateSource{"Firefox", "default-release"}));
        EXPECT_FALSE(c.removalHandle);
    }
    // Sorted by address, so that this test does not depend on the order in which the folders are
    // read.
    std::sort(got.begin(), got.end());
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"https://menu.example/", "In the menu", ""}, {"https://mobile.example/", "Phone", ""},
        {"https://news.example/", "Daily", "News"},   {"https://sport.example/", "Scores \xC3\xA9", "Sport"},
        {"https://toolbar.example/", "", ""},         {"https://unfiled.example/", "Unfiled", ""},
    };
    EXPECT_EQ(got, expected);
    // Looks at the candidates as they were returned, not at the sorted copy: the six ids must run
    // from 0 to 5 in reading order.
    for (std::size_t i = 0; i < r.candidates.size(); ++i) EXPECT_EQ(r.candidates[i].id, i);
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(FirefoxPlaces, TheNewestBookmarkInTheWalOfARunningFirefoxIsRead) {
    PlacesWriter w(fixture(), {.wal = true});
    w.bookmark(PlacesWriter::kMenu, "https://old.example/", "Old");
    // Moves what was written so far into the database file and cuts the WAL to nothing. Old is
    // then in the one file, and what follows goes to the other.
    w.run("PRAGMA wal_checkpoint(TRUNCATE)");
    w.bookmark(w.folder(PlacesWriter::kToolbar, "Fresh"), "https://newest.example/", "Newest");
    // The database file alone lacks the newest bookmark; Firefox still holds its connection.
    const std::string db = w.bytes(), wal = w.walBytes();
    // Guards the test itself: with an empty WAL, install would add none and the second reading
    // would prove nothing.
    ASSERT_FALSE(wal.empty());
    install(db);
    BrowserReading r = readFirefoxProfile(folders, *scratch, profile);
    ASSERT_EQ(r.candidates.size(), 1u);
    install(db, wal);
    r = readFirefoxProfile(folders, *scratch, profile);
    ASSERT_EQ(r.candidates.size(), 2u) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(r.candidates[1].address, "https://newest.example/");
    EXPECT_EQ(r.candidates[1].group, "Fresh");
    EXPECT_TRUE(scratchIsEmpty());

    // A WAL that is there but cannot be read: the newest changes would be missing, so it is a fault.
    folders.failAt(profile.folder + "\\places.sqlite-wal");
    r = readFirefoxProfile(folders, *scratch, profile);
    // A WAL that is absent gave one bookmark above; one that fails to read gives none, although
    // the database file itself is readable.
    EXPECT_TRUE(r.candidates.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("places.sqlite-wal) cannot be read"), std::string::npos) << r.messages[0];
    EXPECT_TRUE(scratchIsEmpty());
}

// Flips bits in every seventh byte from offset 32868 on. XOR with a value other than zero changes
// the byte for certain, and the length stays the same. A text shorter than that comes back
// unchanged.
std::string damaged(std::string bytes) {
    // Past the first page (the header and the schema), over the tables' pages.
    for (std::size_t i = 32768 + 100; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5 ^ bytes[i]);
    return bytes;
}

TEST_F(FirefoxPlaces, ADamagedCopyIsMadeOnceMoreThenReported) {
    {
        PlacesWriter w(fixture(), {});
        for (int i = 0; i < 200; ++i) w.bookmark(PlacesWriter::kMenu, "https://e.example/" + std::to_string(i), "E");
        w.close();
    }
    const std::string good = places_test::fileBytes(fixture());
    const std::string path = profile.folder + "\\places.sqlite";
    install(good);

    // Damaged at the first copy (Firefox wrote between the two files), sound at the second.
    RewritingFolders rewriting(folders);
    // Only the first read of the path gives the damaged bytes; the second gets the good ones from
    // the folders beneath. Two reads and no message show that the retry mended it silently.
    rewriting.firstReads(path, {damaged(good)});
    BrowserReading r = readFirefoxProfile(rewriting, *scratch, profile);
    EXPECT_EQ(rewriting.reads(path), 2);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.candidates.size(), 200u);

    // Damaged only in the places' table, which the quick check of the tree leaves to the query.
    std::string placesDamaged = good;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(fixture().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // The schema table tells on which page the tree of moz_places begins, so that the damage
        // hits that table and no other.
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'moz_places'", -1, &s, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        const auto root = static_cast<std::size_t>(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
        // Page 1 begins with the file's header; damage at its first byte would make the file no
        // database at all, which is a different case.
        ASSERT_GT(root, 1u);
        // SQLite counts pages from 1, so page 3 would start at 2 * 32768 = 65536. The first byte
        // of a b-tree page gives its kind.
        placesDamaged[(root - 1) * 32768] = 0x42; // no kind of b-tree page
    }
    RewritingFolders placesOnce(folders);
    placesOnce.firstReads(path, {placesDamaged});
    r = readFirefoxProfile(placesOnce, *scratch, profile);
    // An error that shows only while the query runs must lead to a second copy just as a failed
    // check does.
    EXPECT_EQ(placesOnce.reads(path), 2);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.candidates.size(), 200u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"damaged pages", damaged(good)},
        {"a damaged table of places", placesDamaged},
        {"not a database", std::string(good.size(), 'x')},
        {"cut short", good.substr(0, good.size() / 2)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // Here the stored file itself is bad, so a second copy is no better and the reading must
        // end in one message.
        folders.addFile(path, c.bytes);
        RewritingFolders counting(folders);
        r = readFirefoxProfile(counting, *scratch, profile);
        // An empty file is read once and not copied again; the other four cases are read twice,
        // and no more than twice.
        EXPECT_EQ(counting.reads(path), c.bytes.empty() ? 1 : 2) << c.what;
        EXPECT_TRUE(r.candidates.empty()) << c.what;
        ASSERT_EQ(r.messages.size(), 1u) << c.what;
        EXPECT_NE(r.messages[0].find("could not be read"), std::string::npos) << r.messages[0];
        EXPECT_TRUE(scratchIsEmpty()) << c.what;
    }
}

TEST_F(FirefoxPlaces, ADatabaseWithoutWhatTheQueryNeedsIsRefusedAnyOtherSchemaVersionIsRead) {
    {
        // The roots are told apart by their guid, so without that column the tree cannot be read,
        // and the message must name it.
        PlacesWriter w(fixture(), {.withGuid = false});
        w.bookmark(PlacesWriter::kMenu, "https://a.example/", "A");
        w.close();
    }
    install(places_test::fileBytes(fixture()));
    BrowserReading r = readFirefoxProfile(folders, *scratch, profile);
    EXPECT_TRUE(r.candidates.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("moz_bookmarks.guid is missing"), std::string::npos) << r.messages[0];

    {
        PlacesWriter w(fixture(), {});
        w.run("DROP TABLE moz_places");
        w.close();
    }
    install(places_test::fileBytes(fixture()));
    r = readFirefoxProfile(folders, *scratch, profile);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("the table moz_places is missing"), std::string::npos) << r.messages[0];

    // The version number decides nothing: as long as the needed tables and columns are there, an
    // old, a new or an unset one is read, and an added column does no harm.
    for (int version : {0, 52, 80, 1000}) {
        {
            PlacesWriter w(fixture(), {.userVersion = version});
            w.run("ALTER TABLE moz_bookmarks ADD COLUMN newer_column TEXT");
            w.bookmark(PlacesWriter::kMenu, "https://v.example/", "V");
            w.close();
        }
        install(places_test::fileBytes(fixture()));
        r = readFirefoxProfile(folders, *scratch, profile);
        EXPECT_TRUE(r.messages.empty()) << version;
        EXPECT_EQ(r.candidates.size(), 1u) << version;
    }
}

TEST_F(FirefoxPlaces, AProfileWithoutADatabaseHasNoBookmarksAndNoScratchFolderIsANamedFault) {
    BrowserReading r = readFirefoxProfile(folders, *scratch, profile);
    EXPECT_TRUE(r.candidates.empty());
    EXPECT_TRUE(r.messages.empty());

    // The content does not matter: the file only has to exist, since a profile without one returns
    // before a scratch folder could be missed.
    install("whatever");
    DiskScratchFolders nowhere((base / "missing").string());
    r = readFirefoxProfile(folders, nowhere, profile);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("no temporary folder"), std::string::npos) << r.messages[0];
}

#ifdef _WIN32
// The real files of a Firefox that is still running: its connection open, the newest bookmark only in
// the WAL, read through the system's file calls while that connection holds its locks.
TEST_F(FirefoxPlaces, TheFilesOfARunningFirefoxAreReadThroughTheSystem) {
    // Win32Folders reads the real disk, so the profile needs a real folder here, kept apart from
    // the scratch folder beside it.
    const fs::path folder = base / "profile";
    fs::create_directories(folder);
    PlacesWriter w((folder / "places.sqlite").string(), {.wal = true});
    w.bookmark(PlacesWriter::kMenu, "https://old.example/", "Old");
    w.run("PRAGMA wal_checkpoint(TRUNCATE)");
    w.begin();
    w.bookmark(w.folder(PlacesWriter::kToolbar, "Fresh"), "https://newest.example/", "Newest");
    w.commit();
    // BEGIN alone takes no lock; the SELECT after it does, and the transaction keeps it until the
    // COMMIT below, across the whole reading.
    w.run("BEGIN; SELECT count(*) FROM moz_bookmarks"); // a read transaction holds its lock meanwhile
    Win32Folders files;
    profile.folder = folder.string();
    const BrowserReading r = readFirefoxProfile(files, *scratch, profile);
    w.run("COMMIT");
    ASSERT_EQ(r.candidates.size(), 2u) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(r.candidates[1].address, "https://newest.example/");
    EXPECT_TRUE(scratchIsEmpty());
}
#endif

TEST(ScratchFolders, EachFolderIsNewAndGoesWithEverythingInIt) {
    const fs::path base = fs::temp_directory_path() / "ql-scratch-test";
    fs::remove_all(base);
    fs::create_directories(base);
    DiskScratchFolders scratch(base.string());
    {
        // The inner block ends the life of both folders before the base is checked for leftovers.
        ScratchFolder a(scratch), b(scratch);
        ASSERT_TRUE(a.made());
        ASSERT_TRUE(b.made());
        // The same file name in both must give two paths, or two readings at once would overwrite
        // each other's copy.
        EXPECT_NE(a.pathOf("x"), b.pathOf("x"));
        EXPECT_NE(a.pathOf("x").find("Quillory-"), std::string::npos);
        // The length is given because a plain literal would end at the NUL; database bytes contain
        // such zeros, and the name tests UTF-8 beyond ASCII.
        ASSERT_TRUE(a.write("f \xC3\xA9.bin", std::string("a\0b", 3)));
        EXPECT_EQ(places_test::fileBytes(a.pathOf("f \xC3\xA9.bin")), std::string("a\0b", 3));
        // A write into a folder that does not exist reports false and does not create the folder.
        EXPECT_FALSE(a.write("no\\such/folder/f", "x"));
    }
    EXPECT_TRUE(fs::is_empty(base));
    fs::remove_all(base);
}

} // namespace
} // namespace ql
