/*
 * Checks the bookmark reader at three levels: JSON text to links, "Local State" text to profiles,
 * and whole profiles found and read through a folder interface. Three small builders nest into one
 * another, links inside folders inside a whole file, so a test states only the part it cares
 * about. The parser tests pass that text straight in, while the fixture tests put it at the
 * browsers' paths in an in-memory folder tree and call the finder or the reader. One Windows test
 * asks the real system for its application data folders.
 */
#include "browser_test_folders.h"
#include "chromium_bookmarks.h"

#include <memory_folders.h>
#include <system_folders_memory.h>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <system_folders_win32.h>
#include <win32_folders.h>
#endif

#include <string>

namespace ql {
namespace {

using browser_test::RewritingFolders;

// The name and address go in unescaped, so a caller must pass text that is already valid inside a
// JSON string. This also lets a test plant a raw bad byte, as the \xFF case does.
std::string link(const std::string& name, const std::string& url) {
    return R"({"date_added":"13300000000000000","id":"9","name":")" + name + R"(","type":"url","url":")" + url +
           R"("})";
}

// The children are nodes already joined by commas, without brackets; an empty string gives an
// empty list.
std::string folder(const std::string& name, const std::string& children) {
    // Chrome writes "children" before "name", so that a folder's name comes after its links.
    return R"({"children":[)" + children + R"(],"id":"3","name":")" + name + R"(","type":"folder"})";
}

// All three roots are written even when empty. Each has a name of its own, so a reader that took a
// root for a group would show "Bookmarks bar" where a test expects an empty group.
std::string bookmarksFile(const std::string& bar, const std::string& other = "", const std::string& synced = "") {
    return R"({"checksum":"abc","roots":{"bookmark_bar":)" + folder("Bookmarks bar", bar) + R"(,"other":)" +
           folder("Other bookmarks", other) + R"(,"synced":)" + folder("Mobile bookmarks", synced) +
           R"(},"version":1})";
}

TEST(ChromiumBookmarks, TheInnermostFolderIsTheGroupAndTheRootsAreNone) {
    // "After Sport" follows a closed subfolder, so its group must go back to "News". Since the
    // folder's name stands after its children here, the group can be known only once the links
    // inside have been read.
    const std::string text = bookmarksFile(
        link("Bar link", "https://bar.example/") + "," +
            folder("News", link("Daily", "https://news.example/") + "," +
                               folder("Sport", link("Scores", "https://sport.example/")) + "," +
                               link("After Sport", "https://after.example/")),
        link("Other link", "https://other.example/"), folder("Phone", link("Mobile", "https://m.example/")));
    const ChromiumParse p = parseChromiumBookmarks(text);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.notText, 0u);
    // The order is that of the file, bar then other then synced, with the links of a subfolder
    // standing between their neighbours.
    const std::vector<ChromiumLink> expected = {
        {"https://bar.example/", "Bar link", ""},      {"https://news.example/", "Daily", "News"},
        {"https://sport.example/", "Scores", "Sport"}, {"https://after.example/", "After Sport", "News"},
        {"https://other.example/", "Other link", ""},  {"https://m.example/", "Mobile", "Phone"},
    };
    EXPECT_EQ(p.links, expected);
}

TEST(ChromiumBookmarks, KeysInAnyOrderOtherKeysAndOtherRootsPassedOver) {
    // The name before the children, meta data with nested values, a root that is not one of the three,
    // and escapes in texts.
    const std::string text = R"({"version":1,"roots":{
        "workspace":{"type":"folder","name":"Hidden","children":[{"type":"url","name":"no","url":"https://no.example/"}]},
        "other":{"type":"folder","name":"Other","meta_info":{"a":[{"children":[{"type":"url","url":"https://x/"}]}]},
          "children":[{"name":"Tab \"One\" \u00e9","type":"folder","children":[
             {"url":"https://one.example/?a=1&b=2","meta_info":{"k":"v"},"type":"url","name":"Caf\u00e9 \\ line"}]}]}},
        "sync_metadata":"xyz"})";
    const ChromiumParse p = parseChromiumBookmarks(text);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0],
              (ChromiumLink{"https://one.example/?a=1&b=2", "Caf\xC3\xA9 \\ line", "Tab \"One\" \xC3\xA9"}));
}

TEST(ChromiumBookmarks, NamesAndAddressesThatAreNotTextAreCountedNotTrusted) {
    // Each node becomes the sole child of the bookmarks bar, so a link directly in it has an empty
    // group.
    struct Case {
        const char* what;
        std::string node;
        std::vector<ChromiumLink> links;
        std::size_t notText;
    };
    const Case cases[] = {
        {"a number as a name", R"({"type":"url","name":12,"url":"https://a/"})", {{"https://a/", "", ""}}, 1},
        {"null as a name", R"({"type":"url","name":null,"url":"https://a/"})", {{"https://a/", "", ""}}, 1},
        {"an object as a name",
         R"({"type":"url","name":{"children":[{"type":"url","url":"https://inner/"}]},"url":"https://a/"})",
         {{"https://a/", "", ""}},
         1},
        {"an array as an address", R"({"type":"url","name":"A","url":["https://a/"]})", {}, 1},
        {"a number as an address", R"({"type":"url","name":"A","url":5})", {}, 1},
        {"a folder named by a number",
         R"({"type":"folder","name":7,"children":[{"type":"url","name":"B","url":"https://b/"}]})",
         {{"https://b/", "B", ""}},
         1},
        {"children that are not a list",
         R"({"type":"folder","name":"F","children":{"type":"url","url":"https://c/"}})",
         {},
         0},
        {"a type that is not text", R"({"type":1,"name":"T","url":"https://t/"})", {{"https://t/", "T", ""}}, 0},
    };
    for (const Case& c : cases) {
        const ChromiumParse p = parseChromiumBookmarks(bookmarksFile(c.node));
        // None of these is a fault: the JSON is whole, so the parse succeeds and the counter alone
        // tells what was lost.
        ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
        EXPECT_EQ(p.links, c.links) << c.what;
        EXPECT_EQ(p.notText, c.notText) << c.what;
    }
}

TEST(ChromiumBookmarks, TextThatIsNotWholeJsonIsAFault) {
    // The base for the damaged texts: each cut or insertion starts from a file that would
    // otherwise parse.
    const std::string whole = bookmarksFile(link("A", "https://a/") + "," + link("B", "https://b/"));
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Three kinds of fault are told apart: text that ends too early, text that is not JSON, and
    // JSON that is not a bookmarks file. Bytes are counted from 1: the "#" goes in after the
    // opening brace, at offset 1, and is reported as byte 2.
    const Case cases[] = {
        {"cut in the middle", whole.substr(0, whole.size() / 2), "cut short"},
        {"cut before the last brace", whole.substr(0, whole.size() - 1), "cut short"},
        {"cut inside a literal", R"({"roots":{"other":{"x":tr)", "cut short"},
        {"cut inside an escape", R"({"roots":{"other":{"name":"\u00)", "cut short"},
        {"empty", "", "empty"},
        {"only blanks", "  \r\n", "empty"},
        {"a stray character", whole.substr(0, 1) + "#" + whole.substr(1), "not valid JSON at byte 2"},
        {"a number at the top", "12", "not a bookmarks file"},
        {"text after the end", whole + "x", "not valid JSON"},
        {"bytes that are not UTF-8", bookmarksFile(link("A\xFF", "https://a/")), "not valid JSON"},
    };
    for (const Case& c : cases) {
        const ChromiumParse p = parseChromiumBookmarks(c.text);
        EXPECT_FALSE(p.ok) << c.what;
        // The expected text need only be a part of the message, so the cut cases need not state
        // their byte positions.
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
    }
}

TEST(ChromiumBookmarks, FoldersTenThousandDeepAreReadWithoutTheCallStack) {
    constexpr int kDepth = 10000;
    std::string open, close;
    for (int i = 0; i < kDepth; ++i) {
        // The name stands before the children here, the reverse of folder(). F0 is the outermost
        // and F9999 the innermost, which is why the deep link below expects "F9999".
        open += R"({"type":"folder","name":"F)" + std::to_string(i) + R"(","children":[)";
        close += "]}";
    }
    const std::string nested = open + link("Deep", "https://deep/") + close;
    // The second link, after all the closing brackets, shows that the reader has come back up to
    // the root: its group must be empty again.
    const ChromiumParse p = parseChromiumBookmarks(bookmarksFile(nested + "," + link("Top", "https://top/")));
    ASSERT_TRUE(p.ok) << p.error;
    const std::vector<ChromiumLink> expected = {{"https://deep/", "Deep", "F9999"}, {"https://top/", "Top", ""}};
    EXPECT_EQ(p.links, expected);

    // As deep in a value the reader passes over, and cut short there.
    std::string junk(kDepth, '['), ends(kDepth, ']');
    // The deep value stands before "roots", so the reader has to get past all 10,000 levels to
    // reach the link.
    const std::string withJunk =
        R"({"meta":)" + junk + ends + R"(,"roots":{"other":)" + folder("x", link("L", "https://l/")) + "}}";
    const ChromiumParse q = parseChromiumBookmarks(withJunk);
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.links.size(), 1u);
    // The same depth with no closing brackets: the text ends inside the passed-over value, and
    // that must still be a fault.
    EXPECT_FALSE(parseChromiumBookmarks(R"({"meta":)" + junk).ok);
}

TEST(ChromiumBookmarks, AFileOfFiftyMegabytesIsReadWhole) {
    std::string links;
    std::size_t n = 0;
    const std::string pad(400, 'p');
    // The padding makes each link a little over 500 bytes, so 50 MB holds roughly 100,000 of them.
    // The loop stops by size, and n keeps the number written for the checks below.
    while (links.size() < 50u * 1024 * 1024) {
        if (n) links += ',';
        links += link("Page " + std::to_string(n) + " " + pad, "https://www.example.com/" + std::to_string(n));
        ++n;
    }
    const ChromiumParse p = parseChromiumBookmarks(bookmarksFile(folder("Big", links)));
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.links.size(), n);
    // Links are numbered from 0, so the last is n - 1. Its group shows that the folder's name,
    // which comes after 50 MB of children, still reaches its links.
    EXPECT_EQ(p.links.back().address, "https://www.example.com/" + std::to_string(n - 1));
    EXPECT_EQ(p.links.back().group, "Big");
}

TEST(ChromiumLocalState, ProfilesInTheirOrderWithTheNamesTheUserGave) {
    // Profiles 3, 4 and 5 have an empty name, a number for a name and no object at all; each falls
    // back to its folder's name. The last four keys are dropped, since joined to the user data
    // folder they could lead elsewhere. "C:" has no separator, yet names a drive.
    const std::string text = R"({"browser":{"x":1},"profile":{"info_cache":{
        "Default":{"name":"Person 1","avatar":"a"},
        "Profile 2":{"name":"Work"},
        "Profile 3":{"name":""},
        "Profile 4":{"name":42},
        "Profile 5":[],
        "..":{"name":"Up"},
        "..\\..\\Windows":{"name":"Out"},
        "C:":{"name":"Drive"},
        "a/b":{"name":"Slash"}},"last_used":"Default"}})";
    const std::vector<LocalStateProfile> expected = {{"Default", "Person 1"},
                                                     {"Profile 2", "Work"},
                                                     {"Profile 3", "Profile 3"},
                                                     {"Profile 4", "Profile 4"},
                                                     {"Profile 5", "Profile 5"}};
    EXPECT_EQ(parseLocalState(text), expected);
    EXPECT_TRUE(parseLocalState(R"({"profile":{"info_cache":)").empty());
    // Whole JSON of the wrong shape gives an empty list, just as a cut text does.
    EXPECT_TRUE(parseLocalState(R"({"profile":{"info_cache":[1]}})").empty());
    EXPECT_TRUE(parseLocalState("").empty());
    // Balanced brackets 10,000 deep are valid JSON, so this tests depth and not a syntax fault.
    EXPECT_TRUE(parseLocalState(std::string(10000, '[') + std::string(10000, ']')).empty());
}

// GoogleTest builds a new fixture for each test, so files added in one are not seen by the next.
class ChromiumProfiles : public ::testing::Test {
protected:
    MemoryFolders folders;
    FixedSystemFolders system;
    // The separator is added here because the system's folder paths come without one; a browser's
    // relative path can follow directly.
    std::string local() { return system.localAppData + "\\"; }
    std::string roaming() { return system.roamingAppData + "\\"; }
};

TEST_F(ChromiumProfiles, EveryBrowserWhereItKeepsItsUserData) {
    const std::string chrome = local() + "Google\\Chrome\\User Data";
    // "Profile 9" is named but gets no folder below, so it must be left out. "Profile 1" gets a
    // folder without "Bookmarks" and is still listed, since "Local State" names it.
    folders.addFile(chrome + "\\Local State",
                    R"({"profile":{"info_cache":{"Default":{"name":"Anna"},"Profile 1":{"name":"Work"},
                        "Profile 9":{"name":"Gone"}}}})");
    folders.addFile(chrome + "\\Default\\Bookmarks", bookmarksFile(""));
    folders.addFolder(chrome + "\\Profile 1");
    const std::string canary = local() + "Google\\Chrome SxS\\User Data";
    folders.addFile(canary + "\\Local State", R"({"profile":{"info_cache":{"Default":{"name":"Canary person"}}}})");
    folders.addFolder(canary + "\\Default");
    const std::string edge = local() + "Microsoft\\Edge\\User Data";
    // With no "Local State" there is no user-given name, so the profile found through its
    // "Bookmarks" is listed as "Default".
    folders.addFile(edge + "\\Default\\Bookmarks", bookmarksFile("")); // no Local State
    const std::string opera = roaming() + "Opera Software\\Opera Stable";
    folders.addFile(opera + "\\Bookmarks", bookmarksFile(""));
    // This "Local State" is valid but names no profile; the "Bookmarks" beside it makes the user
    // data folder itself the profile.
    folders.addFile(opera + "\\Local State", "{}");
    folders.addFile(local() + "Opera Software\\Opera Stable\\Bookmarks", bookmarksFile("")); // not where Opera keeps it
    const std::string brave = local() + "BraveSoftware\\Brave-Browser\\User Data";
    folders.addFile(brave + "\\Local State", "cut {");
    folders.addFolder(brave + "\\Default"); // no Bookmarks: nothing to list

    // The last field does not tell whether "Bookmarks" exists: Canary's "Default" has none and is
    // true, while Chrome's "Profile 1" is false.
    const std::vector<BrowserProfile> expected = {
        {"Chrome", "Anna", chrome + "\\Default", true},
        {"Chrome", "Work", chrome + "\\Profile 1", false},
        {"Chrome Canary", "Canary person", canary + "\\Default", true},
        {"Edge", "Default", edge + "\\Default", true},
        {"Opera", "Default", opera, true},
    };
    EXPECT_EQ(findChromiumProfiles(folders, system), expected);
}

TEST_F(ChromiumProfiles, EveryChannelAndBrowserOfTheListIsFound) {
    for (const ChromiumBrowser& b : chromiumBrowsers()) {
        // A new folder tree for each browser, so that exactly one profile can be found and a wrong
        // path shows under that browser's name.
        MemoryFolders f;
        const std::string userData = (b.roaming ? roaming() : local()) + b.userData;
        f.addFile(userData + "\\Local State", R"({"profile":{"info_cache":{"Default":{"name":"P"}}}})");
        f.addFile(userData + "\\Default\\Bookmarks", bookmarksFile(link("A", "https://a/")));
        const std::vector<BrowserProfile> found = findChromiumProfiles(f, system);
        ASSERT_EQ(found.size(), 1u) << b.name;
        EXPECT_EQ(found[0].browser, b.name);
        // The profile goes on to the reader just as the finder gave it, which checks that its
        // folder path can be used for reading.
        const BrowserReading r = readChromiumProfile(f, found[0]);
        EXPECT_EQ(r.candidates.size(), 1u) << b.name;
    }
    // Adding a browser to the list or removing one means changing this number too.
    EXPECT_EQ(chromiumBrowsers().size(), 13u);
    // The fixture's own tree was left empty, so no browser may be found in it.
    EXPECT_TRUE(findChromiumProfiles(folders, system).empty());
}

TEST_F(ChromiumProfiles, BothStoresOfAProfileAreReadAsCandidates) {
    const std::string profileFolder = local() + "Google\\Chrome\\User Data\\Default";
    folders.addFile(profileFolder + "\\Bookmarks", bookmarksFile(folder("News", link("Daily", "https://news/"))));
    // The synced root holds a link without an address. It must give neither a candidate nor a
    // message, so two candidates are expected from three links.
    folders.addFile(profileFolder + "\\AccountBookmarks",
                    bookmarksFile(link("Account", "https://account/"), "", link("", "")));
    const BrowserProfile p{"Chrome", "Anna", profileFolder, true};
    const BrowserReading r = readChromiumProfile(folders, p);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.candidates.size(), 2u);
    // The ids run on across both stores: 0 from "Bookmarks", then 1 from "AccountBookmarks".
    ImportCandidate first{0, "https://news/", "Daily", "News", {"Chrome", "Anna"}, std::nullopt};
    ImportCandidate second{1, "https://account/", "Account", "", {"Chrome", "Anna"}, std::nullopt};
    EXPECT_EQ(r.candidates[0], first);
    EXPECT_EQ(r.candidates[1], second);
}

TEST_F(ChromiumProfiles, AFileCutWhileTheBrowserRewritesItIsReadAgainOnceThenReported) {
    const std::string profileFolder = local() + "Google\\Chrome\\User Data\\Default";
    const std::string bookmarks = profileFolder + "\\Bookmarks", account = profileFolder + "\\AccountBookmarks";
    const std::string whole = bookmarksFile(link("A", "https://a/") + "," + link("B", "https://b/"));
    folders.addFile(bookmarks, whole);
    folders.addFile(account, bookmarksFile(link("C", "https://c/")));
    const BrowserProfile p{"Chrome", "Anna", profileFolder, true};

    // Cut at the first reading, whole at the second: read whole, nothing said.
    RewritingFolders rewriting(folders);
    // Ten bytes off the end cut only into the "version" key, so both links are already complete in
    // the cut text.
    rewriting.firstReads(bookmarks, {whole.substr(0, whole.size() - 10)});
    BrowserReading r = readChromiumProfile(rewriting, p);
    EXPECT_EQ(rewriting.reads(bookmarks), 2);
    EXPECT_TRUE(r.messages.empty());
    // A and B from the second reading and C from the other store. Five would mean that the links
    // of the cut reading had been kept as well.
    ASSERT_EQ(r.candidates.size(), 3u);
    EXPECT_EQ(r.candidates[1].address, "https://b/");

    // Cut at both readings: reported, nothing of it taken, the other store still read, no third reading.
    RewritingFolders cut(folders);
    // The third text is whole, so a reader that tried a third time would succeed and give no
    // message; the count of two readings rules that out.
    cut.firstReads(bookmarks, {whole.substr(0, 30), whole.substr(0, 60), whole});
    r = readChromiumProfile(cut, p);
    EXPECT_EQ(cut.reads(bookmarks), 2);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("could not be read: it is cut short at byte"), std::string::npos) << r.messages[0];
    EXPECT_NE(r.messages[0].find("Chrome (Anna)"), std::string::npos) << r.messages[0];
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_EQ(r.candidates[0].address, "https://c/");
    // The failed store uses up no ids, so the first candidate taken from the other store is still
    // 0.
    EXPECT_EQ(r.candidates[0].id, 0u);

    // A whole file is read once.
    RewritingFolders once(folders);
    (void)readChromiumProfile(once, p);
    EXPECT_EQ(once.reads(bookmarks), 1);
}

TEST_F(ChromiumProfiles, AFileThatIsThereButCannotBeReadIsReported) {
    const std::string profileFolder = local() + "Google\\Chrome\\User Data\\Default";
    folders.addFile(profileFolder + "\\Bookmarks", bookmarksFile(link("A", "https://a/")));
    folders.addFile(profileFolder + "\\AccountBookmarks", bookmarksFile(link("C", "https://c/")));
    // Unlike a missing file, which is passed over silently, one that exists but fails to read must
    // give a message, and the other store must still be read.
    folders.failAt(profileFolder + "\\Bookmarks");
    const BrowserReading r = readChromiumProfile(folders, {"Chrome", "Anna", profileFolder, true});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("Bookmarks\" could not be read: the file cannot be read."), std::string::npos)
        << r.messages[0];
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_EQ(r.candidates[0].address, "https://c/");
}

TEST_F(ChromiumProfiles, NamesThatAreNotTextAreReportedWithWhatWasRead) {
    const std::string profileFolder = local() + "Vivaldi\\User Data\\Default";
    // The first link keeps its address and loses its name; the second has no usable address and is
    // passed over. Each counts one, and a single message gives the sum of 2.
    folders.addFile(profileFolder + "\\Bookmarks",
                    bookmarksFile(R"({"type":"url","name":3,"url":"https://a/"},{"type":"url","name":"B","url":4})"));
    const BrowserReading r = readChromiumProfile(folders, {"Vivaldi", "Default", profileFolder, true});
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_EQ(r.candidates[0].address, "https://a/");
    EXPECT_EQ(r.candidates[0].description, "");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("2 names or addresses were not text"), std::string::npos) << r.messages[0];
}

#ifdef _WIN32
TEST(ChromiumProfilesWin32, TheApplicationDataFoldersOfTheSystem) {
    Win32SystemFolders system;
    Win32Folders folders;
    for (const std::string& f : {system.localAppDataFolder(), system.roamingAppDataFolder()}) {
        // This must stop the test before the next line, because back() on an empty string is
        // undefined.
        ASSERT_FALSE(f.empty());
        // Paths are built by adding a backslash to these folders, as the fixture's helpers do, so
        // a trailing one here would be doubled.
        EXPECT_NE(f.back(), '\\') << f;
        EXPECT_TRUE(folders.exists(f)) << f;
    }
    // Opera is looked for under the roaming folder and Chrome under the local one, so the two must
    // not be the same.
    EXPECT_NE(system.localAppDataFolder(), system.roamingAppDataFolder());
}
#endif

} // namespace
} // namespace ql
