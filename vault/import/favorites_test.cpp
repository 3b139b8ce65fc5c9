/*
 * Checks favorites on their way from path and file bytes to list rows, using literal tables and
 * in-memory folders instead of a disk. The path and text functions run straight on strings, while
 * the scan gets a small tree and must return its rows in order. The address reader gets whole file
 * contents and, at the end, the same contents through a folder. The tests share no state, so their
 * order does not matter.
 */
#include "favorites.h"

#include <platform/utf7.h>

#include <platform/memory/memory_folders.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(GroupOfFavoritePath, NamesTheFolderThatHoldsTheFile) {
    const struct {
        const char* path;
        const char* group;
    } cases[] = {
        {"C:\\Windows\\Favorites\\News\\Daily.url", "News"},
        {"C:\\Windows\\Favorites\\Daily.url", ""},
        {"C:\\Windows\\Favorites\\News\\Sport\\Scores.url", "Sport"},
        {"D:\\Links\\x.url", ""},
        {"D:\\favorites\\x.url", ""},
        {"C:\\x\\favorites\\y.url", "favorites"},
        {"C:\\x\\FAVORITES\\y.url", "FAVORITES"},
        {"C:\\x\\Favorites\\y.url", ""},
        {"C:\\a\\b\\", "b"},
        {"x.url", ""},
        {"", ""},
        {"C:\\a\\\\y.url", ""},
        {"C:\\Caf\xc3\xa9\\Men\xc3\xbc\\y.url", "Men\xc3\xbc"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupOfFavoritePath(c.path), c.group) << c.path;
}

TEST(FavoritesFolder, GetsItsBackslashUnlessTheMarker) {
    EXPECT_EQ(favoritesFolderText("C:\\Fav"), "C:\\Fav\\");
    EXPECT_EQ(favoritesFolderText("C:\\Fav\\"), "C:\\Fav\\");
    EXPECT_EQ(favoritesFolderText("Not Found"), "Not Found");
    // Empty text is not the marker, so it becomes a lone backslash.
    EXPECT_EQ(favoritesFolderText(""), "\\");
}

TEST(FavoritesScan, RowsInSearchOrderWithCaptionsAndGroups) {
    MemoryFolders folders;
    folders.addFile("C:\\Fav\\Zoo.URL");
    folders.addFile("C:\\Fav\\News\\Sport\\Scores.url");
    folders.addFile("C:\\Fav\\News\\Daily News.url");
    folders.addFile("C:\\Fav\\x.URL");
    folders.addFile("C:\\Fav\\notes.txt");
    // The pattern has to use up the whole name, so a .url in the middle does not match.
    folders.addFile("C:\\Fav\\links.url.bak");
    folders.addFolder("C:\\Fav\\Empty.url"); // a folder is never a favorite
    // The folder goes in without its closing backslash, which findFiles adds. Files directly in it
    // have two pieces, C: and Fav, hence their empty group.
    const std::vector<FavoriteRow> rows = scanFavoritesFolder(folders, "C:\\Fav");
    const std::vector<std::vector<std::string>> expected = {
        {"x", "C:\\Fav\\x.URL", ""},
        {"Zoo", "C:\\Fav\\Zoo.URL", ""},
        {"Daily News", "C:\\Fav\\News\\Daily News.url", "News"},
        {"Scores", "C:\\Fav\\News\\Sport\\Scores.url", "Sport"},
    };
    // A wrong count ends the test here, because the loop uses the row index on expected too.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].caption, expected[i][0]);
        EXPECT_EQ(rows[i].fileName, expected[i][1]);
        EXPECT_EQ(rows[i].group, expected[i][2]);
    }
}

TEST(FavoritesScan, MissingFolderOrMarkerFindsNothing) {
    MemoryFolders folders;
    folders.addFile("C:\\Fav\\a.url");
    EXPECT_TRUE(scanFavoritesFolder(folders, "Not Found").empty());
    EXPECT_TRUE(scanFavoritesFolder(folders, "C:\\Nowhere\\").empty());
}

// The exact address in "[InternetShortcut.W]" (UTF-7) wins over the plain one, as Windows reads it.
TEST(InternetShortcutAddress, PrefersTheExactText) {
    // The expected address in the first case is split before "cher" because c is a hex digit and
    // would otherwise be read as part of the escape \xBC.
    const struct {
        const char *what, *file, *address;
    } cases[] = {
        {"as Windows writes one", // its own sections around, the plain value in ASCII
         "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]\r\nIDList=\r\n"
         "URL=http://xn--bcher-kva.example/%E6%97%A5\r\n[InternetShortcut.W]\r\nURL=http://b+APw-cher.example/"
         "+ZeU-\r\n",
         "http://b\xC3\xBC"
         "cher.example/\xE6\x97\xA5"},
        {"the section before the plain one, names in any case",
         "[internetshortcut.w]\r\nurl = +AOk-\r\n[InternetShortcut]\r\nURL=x\r\n", "\xC3\xA9"},
        {"no exact text", "[InternetShortcut]\r\nURL=http://example.org/cr\xE8me\r\n",
         "http://example.org/cr\xC3\xA8me"},
        {"an empty exact text", "[InternetShortcut]\r\nURL=http://a/\r\n[InternetShortcut.W]\r\nURL=\r\n", "http://a/"},
        {"only the exact text", "[InternetShortcut.W]\r\nURL=http://a/+-1\r\n", "http://a/+1"},
        {"neither", "[Other]\r\nURL=http://a/\r\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(internetShortcutAddress(c.file), c.address) << c.what;

    // The exact text is cut at 2,047 characters like the plain value, even when its UTF-7 is longer.
    std::string text = "http://a/";
    for (int i = 0; i < 3000; ++i) text += "\xF0\x9F\x98\x80"; // two UTF-16 units each
    // In UTF-7 the 3,000 characters are 6,000 units of 16 bits, so 16,000 base64 characters; that
    // still fits the reader's buffer of 2,048 * 8 = 16,384, and the cut falls on the decoded text.
    const std::string many = "[InternetShortcut.W]\r\nURL=" + encodeUtf7(text) + "\r\n";
    const std::string address = internetShortcutAddress(many);
    EXPECT_EQ(address.size(), 9u + 2038u * 4u);
    EXPECT_TRUE(address.starts_with("http://a/\xF0\x9F\x98\x80"));

    MemoryFolders folders;
    folders.addFile("C:\\Fav\\b.url", cases[0].file);
    EXPECT_EQ(ReadInternetShortcut(folders, "C:\\Fav\\b.url"), cases[0].address);
}

} // namespace
} // namespace ql
