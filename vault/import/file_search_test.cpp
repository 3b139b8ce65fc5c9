/*
 * Checks the file search on an in-memory tree: the matcher alone against a table, then whole
 * searches for order, patterns, failing folders, progress and stopping. The fixture builds the
 * same tree anew for each of its tests, so a failure set in one does not reach another. The last
 * test checks the in-memory folders themselves, since the other results rest on their path rules.
 */
#include "file_search.h"

#include <platform/memory/memory_folders.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(FileNamePattern, WildcardsAndCase) {
    // The cases include a star that takes nothing (".url"), one that must go past an earlier fit
    // ("abcb"), and accented letters, where "?" has to take two bytes and case must be ignored
    // beyond ASCII.
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.url", "*.URL", true},
        {"A.URL", "*.url", true},
        {".url", "*.URL", true},
        {"a.urlx", "*.URL", false},
        {"a.url.bak", "*.URL", false},
        {"a.ur", "*.URL", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcb", "a*b", true},
        {"abcd", "a*b", false},
        {"x", "*", true},
        {"", "*", true},
        {"\xc3\xa9t\xc3\xa9.url", "\xc3\x89T\xc3\x89.*", true},
        {"\xc3\xa9", "?", true},
        {"Bookmark.htm", "bookmark.HTM", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesFileNamePattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// The entries are made in an order that no sorting gives, so the search must sort them itself.
class FileSearch : public ::testing::Test {
protected:
    // The tree has four folders: t, Sub A, x below Sub A, and sub b. Names differ in letter case
    // so that a plain byte order would give other results.
    void SetUp() override {
        folders.addFolder("C:\\t\\sub b");
        folders.addFile("C:\\t\\Bookmark.htm");
        folders.addFile("C:\\t\\b.txt");
        folders.addFile("C:\\t\\Sub A\\x\\bookmarks.html");
        folders.addFile("C:\\t\\Sub A\\BOOKMARK.HTM");
        folders.addFile("C:\\t\\sub b\\Bookmarks.htm");
        folders.addFile("C:\\t\\sub b\\bookmark.html");
        folders.addFile("C:\\t\\A.txt");
        folders.addFile("C:\\t\\sub b\\Bookmark.htm");
        folders.addFile("C:\\t\\Sub A\\a.txt");
    }
    MemoryFolders folders;
};

TEST_F(FileSearch, FilesBeforeSubfoldersDepthFirstInNameOrder) {
    // The start is spelled unlike the stored folder: the results keep the caller's "c:\T" and take
    // the names below it from the listings.
    const FileSearchResult r = findFiles(folders, "c:\\T", "*.txt");
    EXPECT_EQ(r.files, (std::vector<std::string>{"c:\\T\\A.txt", "c:\\T\\b.txt", "c:\\T\\Sub A\\a.txt"}));
    // x counts as searched although it holds no match.
    EXPECT_EQ(r.foldersSearched, 4u);
    EXPECT_FALSE(r.stopped);
}

TEST_F(FileSearch, FourNamesInOneWalkGiveTheFourPassOrder) {
    // Taken as a difference, so listings made before the search do not count.
    const std::size_t before = folders.listings();
    const FileSearchResult r = findFiles(folders, "C:\\t\\", "Bookmark.htm;Bookmarks.html;Bookmarks.htm;Bookmark.html");
    EXPECT_EQ(r.files, (std::vector<std::string>{"C:\\t\\Bookmark.htm", "C:\\t\\Sub A\\BOOKMARK.HTM",
                                                 "C:\\t\\sub b\\Bookmark.htm", "C:\\t\\Sub A\\x\\bookmarks.html",
                                                 "C:\\t\\sub b\\Bookmarks.htm", "C:\\t\\sub b\\bookmark.html"}));
    EXPECT_EQ(folders.listings() - before, 4u) << "one listing per folder";
}

TEST_F(FileSearch, AFileMatchingTwoPatternsComesInBothPasses) {
    // Bookmarks.htm fits just the first pattern, because the second wants a dot right after
    // "Bookmark"; bookmark.html fits just the second.
    const FileSearchResult r = findFiles(folders, "C:\\t", "*.htm;Bookmark.*");
    EXPECT_EQ(r.files, (std::vector<std::string>{"C:\\t\\Bookmark.htm", "C:\\t\\Sub A\\BOOKMARK.HTM",
                                                 "C:\\t\\sub b\\Bookmark.htm", "C:\\t\\sub b\\Bookmarks.htm",
                                                 "C:\\t\\Bookmark.htm", "C:\\t\\Sub A\\BOOKMARK.HTM",
                                                 "C:\\t\\sub b\\Bookmark.htm", "C:\\t\\sub b\\bookmark.html"}));
}

TEST_F(FileSearch, UnlistableFolderIsPassedOver) {
    // The walk does not get below a folder it cannot list, so bookmarks.html in x is missing from
    // the result as well.
    folders.failAt("C:\\t\\Sub A");
    const FileSearchResult r = findFiles(folders, "C:\\t", "*.htm*");
    EXPECT_EQ(r.files, (std::vector<std::string>{"C:\\t\\Bookmark.htm", "C:\\t\\sub b\\Bookmark.htm",
                                                 "C:\\t\\sub b\\bookmark.html", "C:\\t\\sub b\\Bookmarks.htm"}));
    EXPECT_TRUE(findFiles(folders, "D:\\", "*").files.empty());
}

TEST_F(FileSearch, ProgressCountsFoldersAndStopEndsTheWalk) {
    std::vector<std::size_t> seen;
    FileSearchControl control;
    control.progress = [&](std::size_t n) { seen.push_back(n); };
    // The question comes before a listing and progress after it: seen has 0 entries before t, 1
    // before Sub A and 2 before x, where the walk ends. Three files from t and two from Sub A make
    // the five expected below.
    control.stopRequested = [&] { return seen.size() == 2; };
    const FileSearchResult r = findFiles(folders, "C:\\t", "*", control);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(r.foldersSearched, 2u);
    // The files of the two folders listed before the stop were found.
    EXPECT_EQ(r.files.size(), 5u);
}

// Paths are the same whatever their letter case, and a slash serves as a backslash.
TEST(MemoryFolders, WindowsPathRules) {
    MemoryFolders folders;
    folders.addFile("C:\\Dir\\File.txt", "one");
    EXPECT_EQ(folders.readFile("c:/dir/FILE.TXT"), "one");
    EXPECT_TRUE(folders.exists("C:\\DIR\\"));
    // readFile and list give an optional, so these two check that there is no value, not that it
    // is empty.
    EXPECT_FALSE(folders.readFile("C:\\Dir")) << "a folder is no file";
    EXPECT_FALSE(folders.list("C:\\Dir\\File.txt")) << "a file is no folder";
    EXPECT_TRUE(folders.replaceFile("C:\\dir\\file.txt", "two"));
    EXPECT_EQ(folders.readFile("C:\\Dir\\File.txt"), "two");
    EXPECT_FALSE(folders.replaceFile("C:\\Missing\\new.txt", "x")) << "the folder must exist";
    EXPECT_TRUE(folders.deleteFile("C:\\DIR\\file.TXT"));
    EXPECT_FALSE(folders.exists("C:\\Dir\\File.txt"));
    // The file is already gone, so a second deletion reports failure.
    EXPECT_FALSE(folders.deleteFile("C:\\Dir\\File.txt"));
    folders.addFolder("d:\\x");
    // The drive letter comes back in upper case though it was added as d:.
    EXPECT_EQ(folders.drives(), (std::vector<std::string>{"C:", "D:"}));
}

} // namespace
} // namespace ql
