#include "favorite_names.h"
#include "profile_writer.h"
#include "profile_writer_cases.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <platform/text.h>

namespace ql {
namespace {

TEST(FavoriteNames, SafeForWindows) {
    const struct {
        std::string_view description, address, name;
    } cases[] = {
        {"Example", "http://example.org/", "Example"},
        {"a\\b/c:d*e?f\"g<h>i|j", "http://x/", "abcdefghij"},
        {"tab\there\r\nnew line\x7F", "http://x/", "tabherenew line"},
        {"  padded .. ", "http://x/", "padded"},
        {"...", "https://user:pw@www.example.org:8080/path?q", "www.example.org"},
        {"", "ftp://files.example.net", "files.example.net"},
        {"://", "not an address", "not an address"},
        {"", "http://[::1]:8080/", "[1]"},
        {"", "", "Favorite"},
        {"<>", "http:///", "Favorite"},
        {"CON", "http://x/", "CON_"},
        {"nul.txt", "http://x/", "nul_.txt"},
        {"com7", "http://x/", "com7_"},
        {"Lpt1 ", "http://x/", "Lpt1_"},
        {"COM0", "http://x/", "COM0"},
        {"CONSOLE", "http://x/", "CONSOLE"},
        {"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "http://x/",
         "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(favoriteName(c.description, c.address), c.name) << c.description;
}

TEST(FavoriteNames, LongNamesAreCutAtWholeCharacters) {
    // 119 ASCII characters, then a character of two UTF-16 units that would pass the 120.
    std::string name = std::string(119, 'x') + "\xF0\x9F\x98\x80" + "tail";
    EXPECT_EQ(safeFileName(name), std::string(119, 'x'));
    std::string accents;
    for (int i = 0; i < 130; ++i) accents += "\xC3\xA9";
    std::string cut = safeFileName(accents);
    EXPECT_EQ(cut.size(), 240u);
    EXPECT_EQ(cut, accents.substr(0, 240));
}

TEST(FavoriteNames, GroupFolders) {
    const struct {
        std::string_view group, folder;
    } cases[] = {
        {"Work", "Work"},
        {"Work/Home", "WorkHome"},
        {"", ""},
        {"     ", ""},
        {"      ", ""},
        {"<Default>", ""},
        {"aux", "aux_"},
        {"  News ", "News"},
        {"\xC3\x9C"
         "ber",
         "\xC3\x9C"
         "ber"},
        {"::", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(favoriteFolder(c.group), c.folder) << '[' << c.group << ']';
}

TEST(FavoriteNames, ATakenNameGetsANumber) {
    // Names compare without regard to case, as Windows file names do.
    std::set<std::string> folder{"example.url", "Example (2).URL", "Other.URL"};
    auto taken = [&](const std::string& file) {
        for (const std::string& f : folder)
            if (equalIgnoringCase(f, file)) return true;
        return false;
    };
    EXPECT_EQ(freeFavoriteFileName("New", taken), "New.URL");
    EXPECT_EQ(freeFavoriteFileName("Example", taken), "Example (3).URL");
    folder.insert("Example (3).URL");
    EXPECT_EQ(freeFavoriteFileName("Example", taken), "Example (4).URL");
    EXPECT_EQ(freeFavoriteFileName("Full", [](const std::string&) { return true; }), std::nullopt);
}

TEST(ProfileWriter, SetsTheValueAsTheSystemDoes) {
    for (const auto& c : profile_cases::kCases)
        EXPECT_EQ(setProfileString(c.file, "InternetShortcut", "URL", c.value), c.expected) << c.what;
}

TEST(ProfileWriter, KeepsOtherLinesAsTheyAre) {
    const struct {
        std::string_view what, file, expected;
    } cases[] = {
        {"comments, blank lines and blanks around other keys",
         "; made by hand\r\n\r\n[InternetShortcut]\r\n  URL = old  \r\nX = 1 \r\n\r\n[Other]\r\nB=2\r\n",
         "; made by hand\r\n\r\n[InternetShortcut]\r\nURL=v\r\nX = 1 \r\n\r\n[Other]\r\nB=2\r\n"},
        {"a new key before the blank lines that end its section", "[InternetShortcut]\r\nA=1\r\n\r\n[Next]\r\n",
         "[InternetShortcut]\r\nA=1\r\nURL=v\r\n\r\n[Next]\r\n"},
        {"a header with blanks and text after it", "[ InternetShortcut ] note\r\nURL=a\r\n",
         "[ InternetShortcut ] note\r\nURL=v\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setProfileString(c.file, "InternetShortcut", "URL", "v"), c.expected) << c.what;
}

} // namespace
} // namespace ql
