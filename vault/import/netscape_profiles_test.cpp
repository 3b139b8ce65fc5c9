/*
 * Runs the profile search and its cache against an in-memory registry and folder tree, so no real
 * drive or registry is touched. Each test first adds the files and keys it needs, then calls the
 * search or the cache functions, and finally compares the returned lists and the stored registry
 * values. The recorded questions and the number of folder listings show what the search did on the
 * way, not only what it returned.
 */
#include "netscape_profiles.h"

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(ProfileName, RuleOfThePath) {
    // The rows cover the edges of the rule: the result is in lower case, ".SLT" is recognised in
    // any case and even with a folder below it, a file in the root of a drive gets the drive as
    // its name, and a bare file name is its own.
    const struct {
        const char* path;
        std::optional<std::string> name;
    } cases[] = {
        {"c:\\program files\\netscape\\users\\john\\bookmark.htm", "john"},
        {"C:\\Program Files\\Netscape\\Users\\John\\Bookmark.htm", "john"},
        {"c:\\x\\profiles\\default\\k8x3d2ab.slt\\bookmarks.html", "default"},
        {"c:\\x\\Profiles\\Mary\\AB.SLT\\sub\\bookmarks.html", "mary"},
        {"c:\\program files\\netscape 6\\defaults\\profile\\en-us\\bookmarks.html", std::nullopt},
        {"c:\\users\\Karen-Smith\\bookmark.htm", std::nullopt},
        {"c:\\Windows\\Desktop\\bookmark.htm", std::nullopt},
        {"d:\\Program Files\\Opera\\bookmark.htm", std::nullopt},
        {"c:\\bookmark.htm", "c:"},
        {"bookmark.htm", "bookmark.htm"},
    };
    for (const auto& c : cases) EXPECT_EQ(profileNameOfPath(c.path), c.name) << c.path;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty registry, no files
// and no questions asked. The helpers act on these members, and a test combines them to set up its
// machine.
class ProfileSearchTest : public ::testing::Test {
protected:
    // Netscape 6 installed on D:, with one version subkey.
    void registerNetscape6(const std::string& version, const std::string& folder) {
        // The folder has to end in a backslash, because the search appends the program's name
        // directly to it.
        registry.openKey(RootKey::LocalMachine, "Software\\Netscape\\Netscape 6\\" + version + "\\Main", true)
            ->writeString("Install Directory", folder);
    }
    std::function<bool(const std::string&)> answer(bool yes) {
        // Records the question before answering, so a test can check both the wording and that
        // nothing was asked. The function holds the fixture's address and must not outlive it.
        return [this, yes](const std::string& question) {
            questions.push_back(question);
            return yes;
        };
    }
    // Reads the raw value names, positions included, where LoadCachedProfiles would take them off.
    std::vector<std::string> cacheNames() {
        return registry.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Netscape");
    }

    MemoryRegistry registry;
    // Built on registry, so registry has to be declared before it. Keys added later through
    // registry are visible here.
    MemoryRegistrySubkeys subkeys{registry};
    MemoryFolders folders;
    std::vector<std::string> questions;
};

TEST_F(ProfileSearchTest, Netscape6DrivesFromTheRegistry) {
    // Both programs must exist, since a registered folder without its program is left out.
    folders.addFile("D:\\Netscape\\Netscp6.exe");
    folders.addFile("e:\\NS\\Netscp6.exe");
    registry
        .openKey(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscp6.exe", true)
        ->writeString("", "e:\\NS\\Netscp6.exe");
    registerNetscape6("6.2 (en)", "D:\\Netscape\\");
    // The application path was read: only the first version is looked at.
    Netscape6Install found = FindNetscape6Drives(registry, subkeys, folders);
    // The two sources leave different forms: the program's path is cut before the backslash, the
    // install directory keeps it. Only the first two characters matter for the drives, and "e:"
    // becomes "E:".
    EXPECT_EQ(found.installFolders, (std::vector<std::string>{"e:\\NS", "D:\\Netscape\\"}));
    EXPECT_EQ(found.drives, (std::vector<std::string>{"E:", "D:"}));
}

TEST_F(ProfileSearchTest, EveryVersionSubkeyIsTriedUntilOneNamesAFolder) {
    folders.addFile("D:\\Netscape\\Netscp6.exe");
    // Version 6.0 has no "Main" key, so no path is read there and the walk goes on to 6.1, whose
    // folder ends it.
    registry.openKey(RootKey::LocalMachine, "Software\\Netscape\\Netscape 6\\6.0\\Other", true);
    registerNetscape6("6.1", "D:\\Netscape\\");
    registerNetscape6("6.2", "C:\\Gone\\");
    Netscape6Install found = FindNetscape6Drives(registry, subkeys, folders);
    EXPECT_EQ(found.installFolders, (std::vector<std::string>{"D:\\Netscape\\"}));
    EXPECT_EQ(found.drives, (std::vector<std::string>{"D:"}));
}

TEST_F(ProfileSearchTest, AnInstallFolderThatIsGoneCountsAsNone) {
    // No Netscp6.exe is added, so the folder is read from the registry but fails the check that
    // its program exists.
    registerNetscape6("6.2", "D:\\Netscape\\");
    EXPECT_TRUE(FindNetscape6Drives(registry, subkeys, folders).installFolders.empty());
}

TEST_F(ProfileSearchTest, RegisteredDrivesAreSearchedWithTheCallersAndCached) {
    folders.addFile("D:\\Netscape\\Netscp6.exe");
    registerNetscape6("6.2", "D:\\Netscape\\");
    folders.addFile("D:\\Netscape\\Users\\Zed\\bookmark.htm");
    folders.addFile("D:\\Netscape\\Users\\adam\\Bookmarks.html");
    folders.addFile("D:\\Netscape\\Users\\adam\\Bookmark.htm");
    // Found by the search but dropped afterwards: in lower case its path contains "en-".
    folders.addFile("D:\\Netscape\\defaults\\profile\\en-US\\bookmarks.html");
    folders.addFile("F:\\Profiles\\eve\\x1.slt\\bookmarks.html");
    // C: is neither a registered drive nor one of the caller's, and it is not added by default
    // because an install was found.
    folders.addFile("C:\\Users\\not searched\\bookmark.htm");

    NetscapeProfiles profiles;
    // D: is also the registered drive. It must be searched only once and moves to the front, ahead
    // of the caller's F:.
    profiles.drives = {"F:", "D:"};
    std::vector<std::size_t> progress;
    FileSearchControl control;
    control.progress = [&](std::size_t n) { progress.push_back(n); };
    ASSERT_EQ(SeekNetscapeBookmarkFiles(registry, subkeys, folders, profiles, answer(true), control),
              ProfileSearch::Done);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(profiles.drives, (std::vector<std::string>{"D:", "F:"}));
    // Files of D: come before those of F:. Within D: they are grouped by the searched file name,
    // Bookmark.htm before Bookmarks.html, so adam, who has both, appears twice with zed in
    // between.
    EXPECT_EQ(profiles.names, (std::vector<std::string>{"adam", "zed", "adam", "eve"}));
    EXPECT_EQ(profiles.files, (std::vector<std::string>{"D:\\Netscape\\Users\\adam\\Bookmark.htm",
                                                        "D:\\Netscape\\Users\\Zed\\bookmark.htm",
                                                        "D:\\Netscape\\Users\\adam\\Bookmarks.html",
                                                        "F:\\Profiles\\eve\\x1.slt\\bookmarks.html"}));
    ASSERT_FALSE(progress.empty());
    // The last report can equal the listings of both drives only if the folders of D: are added to
    // the count for F:.
    EXPECT_EQ(progress.back(), folders.listings()) << "progress counts the folders of both drives";
    EXPECT_EQ(cacheNames(), (std::vector<std::string>{"1. adam", "2. zed", "3. adam", "4. eve"}));

    const std::optional<NetscapeProfiles> cached = LoadCachedProfiles(registry);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->names, profiles.names) << "the names read back as found";
    EXPECT_EQ(cached->files, profiles.files);
    // The drives are not stored in the cache. They are worked out again from the file paths, which
    // here gives the same list.
    EXPECT_EQ(cached->drives, (std::vector<std::string>{"D:", "F:"}));
}

TEST_F(ProfileSearchTest, NotRegisteredYesSearchesDriveCAndTheCallersDrives) {
    folders.addFile("C:\\Program Files\\Netscape\\Users\\john\\bookmark.htm");
    folders.addFile("E:\\x\\Mary\\bookmark.htm");
    NetscapeProfiles profiles;
    // Answering yes puts C: in front, so the caller's own C: is a duplicate and the result is C:,
    // E:.
    profiles.drives = {"E:", "C:"};
    ASSERT_EQ(SeekNetscapeBookmarkFiles(registry, subkeys, folders, profiles, answer(true)), ProfileSearch::Done);
    EXPECT_EQ(questions, (std::vector<std::string>{"Netscape 6 has not registered itself.\r"
                                                   "Are you sure it is present on your system ?"}));
    EXPECT_EQ(profiles.drives, (std::vector<std::string>{"C:", "E:"}));
    EXPECT_EQ(profiles.names, (std::vector<std::string>{"john", "mary"}));
}

TEST_F(ProfileSearchTest, NotRegisteredNoEmptiesTheCache) {
    SaveCachedProfiles(registry, {"old"}, {"C:\\old\\bookmark.htm"});
    folders.addFile("C:\\Users\\john\\bookmark.htm");
    // The lists start with entries so that the test can see them being emptied.
    NetscapeProfiles profiles{{"C:"}, {"x"}, {"y"}};
    ASSERT_EQ(SeekNetscapeBookmarkFiles(registry, subkeys, folders, profiles, answer(false)), ProfileSearch::Declined);
    EXPECT_TRUE(profiles.names.empty());
    EXPECT_TRUE(profiles.files.empty());
    EXPECT_TRUE(cacheNames().empty());
    // Emptying removes the values but keeps the key, because the cache is opened for writing even
    // with nothing to store. Loading must still report no cache.
    EXPECT_TRUE(registry.keyExists(RootKey::CurrentUser, "Software\\Korvath\\Netscape"));
    EXPECT_FALSE(LoadCachedProfiles(registry));
    EXPECT_EQ(folders.listings(), 0u) << "nothing was searched";
}

TEST_F(ProfileSearchTest, AStoppedSearchLeavesTheCacheAsItWas) {
    SaveCachedProfiles(registry, {"old"}, {"C:\\old\\bookmark.htm"});
    for (int i = 0; i < 5; ++i) folders.addFile("C:\\d" + std::to_string(i) + "\\bookmark.htm");
    NetscapeProfiles profiles;
    FileSearchControl control;
    // Asks for the stop once three folders have been listed. The root and its five folders leave
    // more to list at that point, so the search cannot end by itself first.
    control.stopRequested = [&] { return folders.listings() >= 3; };
    EXPECT_EQ(SeekNetscapeBookmarkFiles(registry, subkeys, folders, profiles, answer(true), control),
              ProfileSearch::Stopped);
    EXPECT_EQ(cacheNames(), (std::vector<std::string>{"1. old"}));
    EXPECT_TRUE(profiles.names.empty());
}

TEST_F(ProfileSearchTest, NothingFoundEmptiesTheCache) {
    SaveCachedProfiles(registry, {"old"}, {"C:\\old\\bookmark.htm"});
    // C: is searched to the end without a match. Unlike a stopped search, this is a finished
    // result, and it replaces the old cache with an empty one.
    NetscapeProfiles profiles;
    ASSERT_EQ(SeekNetscapeBookmarkFiles(registry, subkeys, folders, profiles, answer(true)), ProfileSearch::Done);
    EXPECT_TRUE(cacheNames().empty());
    EXPECT_FALSE(LoadCachedProfiles(registry));
}

TEST_F(ProfileSearchTest, CacheIsRewrittenWholeAndReadInItsOrder) {
    SaveCachedProfiles(registry, {"a", "b", "c"}, {"c:\\a\\bookmark.htm", "D:\\b\\bookmark.htm", "C:\\c\\x.htm"});
    // The second list is shorter on purpose: "3. c" would survive if the old values were only
    // overwritten.
    SaveCachedProfiles(registry, {"z", "y"}, {"E:\\z\\bookmark.htm", "c:\\y\\bookmark.htm"});
    EXPECT_EQ(cacheNames(), (std::vector<std::string>{"1. z", "2. y"}));
    SaveCachedProfiles(registry, {"uneven"}, {});
    EXPECT_EQ(cacheNames(), (std::vector<std::string>{"1. z", "2. y"})) << "uneven lists change nothing";
    const std::optional<NetscapeProfiles> cached = LoadCachedProfiles(registry);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->names, (std::vector<std::string>{"z", "y"}));
    EXPECT_EQ(cached->drives, (std::vector<std::string>{"E:", "C:"}));
    // A value written by hand, without a position, and one that is no text.
    auto key = registry.openKey(RootKey::CurrentUser, "Software\\Korvath\\Netscape", false);
    // "hand" has no digits in front, so the name is kept whole.
    key->writeString("hand", "F:\\h.htm");
    // The number arrives as a value without text. Its position is still taken off, but its path is
    // empty, so it adds no drive to the list below.
    key->writeDword("3. number", 1);
    const std::optional<NetscapeProfiles> mixed = LoadCachedProfiles(registry);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->names, (std::vector<std::string>{"z", "y", "hand", "number"}));
    EXPECT_EQ(mixed->files, (std::vector<std::string>{"E:\\z\\bookmark.htm", "c:\\y\\bookmark.htm", "F:\\h.htm", ""}));
    EXPECT_EQ(mixed->drives, (std::vector<std::string>{"E:", "C:", "F:"}));
}

TEST_F(ProfileSearchTest, RememberedRow) {
    EXPECT_EQ(readNSUserNum(registry), 0);
    writeNSUserNum(registry, 3);
    EXPECT_EQ(readNSUserNum(registry), 3);
    EXPECT_EQ(registry.openKey(RootKey::LocalMachine, "Software\\zov", false)->readString("NSUserNum"), "3");
    // None of these is a whole decimal number: the first two have no digits, "2x" has a rest, and
    // " 2" starts with a blank.
    for (const char* text : {"", "x", "2x", " 2"}) {
        registry.openKey(RootKey::LocalMachine, "Software\\zov", false)->writeString("NSUserNum", text);
        EXPECT_EQ(readNSUserNum(registry), 0) << '"' << text << '"';
    }
}

} // namespace
} // namespace ql
