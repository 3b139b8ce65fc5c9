// The readers of today's browsers against the stores that the real Chromium and Firefox wrote
// (browser_peers_run, peers.py): every bookmark of the fixture read back in its group, through the
// same calls the import makes. A browser that is not installed here skips its tests, saying so.
#include <vault/import/chromium_bookmarks.h>
#include <vault/import/firefox_places.h>
#include <vault/import/scratch_folder.h>

#include <memory_folders.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include <unistd.h>

namespace ql {
namespace {

namespace fs = std::filesystem;

struct Expected {
    std::string address, description, group;
    friend bool operator==(const Expected&, const Expected&) = default;
    friend bool operator<(const Expected& a, const Expected& b) {
        return std::tie(a.address, a.description, a.group) < std::tie(b.address, b.description, b.group);
    }
    friend std::ostream& operator<<(std::ostream& os, const Expected& e) {
        return os << '[' << e.address << " | " << e.description << " | " << e.group << ']';
    }
};

std::optional<std::string> slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every link of the fixture with its innermost folder as its group (none directly in a root), sorted.
std::vector<Expected> fixtureBookmarks() {
    const nlohmann::json tree = nlohmann::json::parse(slurp(QL_BROWSER_FIXTURE).value());
    std::vector<Expected> out;
    const auto walk = [&](const auto& self, const nlohmann::json& nodes, const std::string& group) -> void {
        for (const nlohmann::json& n : nodes) {
            if (n.contains("children"))
                self(self, n["children"], n["title"].get<std::string>());
            else
                out.push_back({n["url"], n["title"], group});
        }
    };
    walk(walk, tree["bookmark_bar"], "");
    walk(walk, tree["other"], "");
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Expected> sorted(const std::vector<ImportCandidate>& candidates) {
    std::vector<Expected> out;
    for (const ImportCandidate& c : candidates) out.push_back({c.address, c.description, c.group});
    std::sort(out.begin(), out.end());
    return out;
}

class BrowserPeers : public ::testing::Test {
protected:
    // The folder of one run's output; skips the test when its browser is not installed here.
    fs::path runOf(const std::string& run) {
        const char* peers = std::getenv("QL_BROWSER_PEERS");
        if (!peers) {
            skipped = "QL_BROWSER_PEERS is not set: run through ctest, which runs the browsers first";
            return {};
        }
        const std::string status = slurp(fs::path(peers) / (run + ".status")).value_or("missing\n");
        if (status.starts_with("absent")) {
            skipped = run + " is not installed here (" + status.substr(0, status.size() - 1) + ")";
            return {};
        }
        EXPECT_EQ(status, "ok\n") << "the " << run << " run of peers.py";
        return peers;
    }

    // The files of a profile folder on the disk, as the import finds them at their Windows place.
    void addFiles(const fs::path& from, const std::string& profileFolder) {
        for (const auto& entry : fs::directory_iterator(from))
            folders.addFile(profileFolder + "\\" + entry.path().filename().string(), slurp(entry.path()).value());
    }

    MemoryFolders folders;
    std::string skipped;
};

TEST_F(BrowserPeers, ChromiumBookmarksMadeThroughTheExtensionAreReadInTheirGroups) {
    const fs::path peers = runOf("chromium");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    const fs::path made = peers / "chromium";

    const std::optional<std::string> localState = slurp(made / "Local State");
    ASSERT_TRUE(localState);
    const std::vector<LocalStateProfile> profiles = parseLocalState(*localState);
    ASSERT_FALSE(profiles.empty());
    EXPECT_EQ(profiles[0].folder, "Default");
    EXPECT_FALSE(profiles[0].name.empty());

    const std::optional<std::string> bookmarks = slurp(made / "Bookmarks");
    ASSERT_TRUE(bookmarks);
    const ChromiumParse parse = parseChromiumBookmarks(*bookmarks);
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(parse.notText, 0u);

    const std::string profileFolder = "C:\\Users\\U\\AppData\\Local\\Google\\Chrome\\User Data\\Default";
    folders.addFile(profileFolder + "\\Bookmarks", *bookmarks);
    const BrowserReading reading = readChromiumProfile(folders, {"Chrome", profiles[0].name, profileFolder, true});
    EXPECT_TRUE(reading.messages.empty()) << reading.messages[0];
    EXPECT_EQ(sorted(reading.candidates), fixtureBookmarks());
    for (const ImportCandidate& c : reading.candidates) EXPECT_EQ(c.source.browser, "Chrome");
}

// Firefox quit cleanly (everything in places.sqlite), and Firefox still running (the newest
// bookmarks in places.sqlite-wal, which the copy takes along).
TEST_F(BrowserPeers, FirefoxBookmarksImportedFromAFileAreReadInTheirGroupsRunningOrNot) {
    const fs::path peers = runOf("firefox");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    const fs::path scratchBase = fs::temp_directory_path() / ("ql-peers-scratch-" + std::to_string(::getpid()));
    fs::create_directories(scratchBase);
    DiskScratchFolders scratch(scratchBase.string());
    for (const char* run : {"firefox", "firefox-running"}) {
        SCOPED_TRACE(run);
        const std::string profileFolder =
            std::string("C:\\Users\\U\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\") + run;
        addFiles(peers / run, profileFolder);
        EXPECT_EQ(folders.exists(profileFolder + "\\places.sqlite-wal"), std::string(run) == "firefox-running");
        const BrowserReading reading =
            readFirefoxProfile(folders, scratch, {"Firefox", "default-release", profileFolder, true});
        EXPECT_TRUE(reading.messages.empty()) << reading.messages[0];
        EXPECT_EQ(sorted(reading.candidates), fixtureBookmarks());
    }
    EXPECT_TRUE(fs::is_empty(scratchBase)) << "the copies are gone";
    fs::remove_all(scratchBase);
}

// The real Chromium's file cut short as a browser in the middle of rewriting it leaves it: reported by
// name, nothing of it taken, and the profile's other store still read whole.
TEST_F(BrowserPeers, ARealChromiumFileCutShortIsReportedAndTheOtherStoreStillRead) {
    const fs::path peers = runOf("chromium");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    const std::string whole = slurp(peers / "chromium" / "Bookmarks").value();
    const std::string profileFolder = "C:\\Users\\U\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default";
    folders.addFile(profileFolder + "\\AccountBookmarks", whole);
    for (const std::size_t cut : {std::size_t{1}, whole.size() / 3, whole.size() / 2, whole.size() - 2}) {
        SCOPED_TRACE(cut);
        folders.addFile(profileFolder + "\\Bookmarks", whole.substr(0, cut));
        const BrowserReading reading = readChromiumProfile(folders, {"Edge", "Work", profileFolder, true});
        ASSERT_EQ(reading.messages.size(), 1u);
        EXPECT_NE(reading.messages[0].find("Edge (Work)"), std::string::npos) << reading.messages[0];
        EXPECT_NE(reading.messages[0].find("\\Bookmarks\" could not be read: it is cut short at byte"),
                  std::string::npos)
            << reading.messages[0];
        EXPECT_EQ(sorted(reading.candidates), fixtureBookmarks()) << "AccountBookmarks, read whole";
    }
}

// The real Firefox's database with a column renamed that the query needs, and with the pages of its
// bookmarks damaged: each refused with a message that says why, no bookmark taken, no copy left.
TEST_F(BrowserPeers, ARealFirefoxDatabaseDamagedOrWithoutANeededColumnIsRefused) {
    const fs::path peers = runOf("firefox");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    const fs::path work = fs::temp_directory_path() / ("ql-peers-bad-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "scratch");
    DiskScratchFolders scratch((work / "scratch").string());
    const fs::path changed = work / "places.sqlite";
    fs::copy_file(peers / "firefox" / "places.sqlite", changed);
    const auto run = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(changed.string().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
    };
    const std::string original = slurp(changed).value();
    run("ALTER TABLE moz_places RENAME COLUMN url TO address");
    const std::string renamed = slurp(changed).value();

    // The pages of moz_bookmarks overwritten, past the database's header and first page.
    std::string damaged = original;
    {
        fs::remove(changed);
        std::ofstream(changed, std::ios::binary) << original;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(changed.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema"
                                     " WHERE name = 'moz_bookmarks'",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        const auto root = static_cast<std::size_t>(sqlite3_column_int64(s, 0));
        const auto pageSize = static_cast<std::size_t>(sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
        sqlite3_close(db);
        ASSERT_GT(root, 1u);
        std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>((root - 1) * pageSize), pageSize, '\x42');
    }

    const struct {
        const char* what;
        const std::string& bytes;
        const char* message;
    } cases[] = {
        {"a needed column renamed", renamed,
         "it is not a bookmark database that can be read here: the column moz_places.url is missing."},
        {"the bookmarks' pages damaged", damaged, "the database is damaged ("},
    };
    const std::string profileFolder = "C:\\Users\\U\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\bad";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folders.addFile(profileFolder + "\\places.sqlite", c.bytes);
        const BrowserReading reading = readFirefoxProfile(folders, scratch, {"Firefox", "work", profileFolder, false});
        EXPECT_TRUE(reading.candidates.empty());
        ASSERT_EQ(reading.messages.size(), 1u);
        EXPECT_NE(reading.messages[0].find("The bookmarks of Firefox (work): \""), std::string::npos)
            << reading.messages[0];
        EXPECT_NE(reading.messages[0].find(c.message), std::string::npos) << reading.messages[0];
        EXPECT_TRUE(fs::is_empty(work / "scratch"));
    }
    // The original reads whole, so the faults above are the changes' own.
    folders.addFile(profileFolder + "\\places.sqlite", original);
    EXPECT_EQ(sorted(readFirefoxProfile(folders, scratch, {"Firefox", "work", profileFolder, false}).candidates),
              fixtureBookmarks());
    fs::remove_all(work);
}

} // namespace
} // namespace ql
