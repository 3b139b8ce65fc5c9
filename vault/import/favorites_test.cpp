#include "favorites.h"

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
    EXPECT_EQ(favoritesFolderText(""), "\\");
}

TEST(FavoritesScan, RowsInSearchOrderWithCaptionsAndGroups) {
    MemoryFolders folders;
    folders.addFile("C:\\Fav\\Zoo.URL");
    folders.addFile("C:\\Fav\\News\\Sport\\Scores.url");
    folders.addFile("C:\\Fav\\News\\Daily News.url");
    folders.addFile("C:\\Fav\\x.URL");
    folders.addFile("C:\\Fav\\notes.txt");
    folders.addFile("C:\\Fav\\links.url.bak");
    folders.addFolder("C:\\Fav\\Empty.url"); // a folder is never a favorite
    const std::vector<FavoriteRow> rows = scanFavoritesFolder(folders, "C:\\Fav");
    const std::vector<std::vector<std::string>> expected = {
        {"x", "C:\\Fav\\x.URL", ""},
        {"Zoo", "C:\\Fav\\Zoo.URL", ""},
        {"Daily News", "C:\\Fav\\News\\Daily News.url", "News"},
        {"Scores", "C:\\Fav\\News\\Sport\\Scores.url", "Sport"},
    };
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

} // namespace
} // namespace ql
