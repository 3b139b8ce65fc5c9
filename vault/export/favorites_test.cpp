#include "favorite_names.h"
#include "profile_writer.h"
#include "profile_writer_cases.h"
#include "shortcut_address.h"
#include <vault/import/favorites.h>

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
        {"COM0", "http://x/", "COM0_"},
        {"CONSOLE", "http://x/", "CONSOLE"},
        {"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "http://x/",
         "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(favoriteName(c.description, c.address), c.name) << c.description;
}

TEST(FavoriteNames, EveryReservedDeviceNameGetsAMark) {
    // Superscript one, two and three count as digits in the device names of COM and LPT.
    const struct {
        std::string_view description, name;
    } cases[] = {
        {"CONIN$", "CONIN$_"},
        {"conout$", "conout$_"},
        {"CoNiN$.txt", "CoNiN$_.txt"},
        {"COM0", "COM0_"},
        {"lpt0.url", "lpt0_.url"},
        {"COM\xC2\xB9", "COM\xC2\xB9_"},
        {"com\xC2\xB2", "com\xC2\xB2_"},
        {"Com\xC2\xB3.x", "Com\xC2\xB3_.x"},
        {"LPT\xC2\xB9", "LPT\xC2\xB9_"},
        {"lpt\xC2\xB2.a.b", "lpt\xC2\xB2_.a.b"},
        {"LPT\xC2\xB3 ", "LPT\xC2\xB3_"},
        {"LPT9", "LPT9_"},
        {"Prn", "Prn_"},
        // Not devices: other digits and longer or shorter names.
        {"COM10", "COM10"},
        {"COM\xE2\x81\xB4", "COM\xE2\x81\xB4"}, // superscript four
        {"COM\xC2\xB9\xC2\xB9", "COM\xC2\xB9\xC2\xB9"},
        {"LPT\xC2\xBD", "LPT\xC2\xBD"}, // one half
        {"COM", "COM"},
        {"CONIN", "CONIN"},
        {"CONOUT$$", "CONOUT$$"},
        {"CONIN$x", "CONIN$x"},
    };
    for (const auto& c : cases) EXPECT_EQ(favoriteName(c.description, "http://x/"), c.name) << c.description;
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

// What a favorite of the address holds: the address on one line, and a browser given the address
// opens the same page (it leaves TAB, CR and LF out, and control characters at the ends).
TEST(FavoriteFile, NoControlCharacterReachesALine) {
    const struct {
        std::string_view address, held;
    } cases[] = {
        {"http://x.example/\r\nIconFile=\\\\evil\\share\\i.ico\r\nIconIndex=1",
         "http://x.example/IconFile=\\\\evil\\share\\i.icoIconIndex=1"},
        {"http://x.example/a\rb\nc\td", "http://x.example/abcd"},
        {"\r\n  http://x.example/ \t\r\n", "http://x.example/"},
        {"http://x.example/\x01\x1a\x7fz", "http://x.example/%01%1A%7Fz"},
        {std::string_view("http://x.example/a\0b", 20), "http://x.example/a%00b"},
        {"http://x.example/a b", "http://x.example/a b"},
        {"\x0c\x0b", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortcutAddress(c.address), c.held) << c.address;
        const std::string text = internetShortcutText(c.address);
        std::size_t lines = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto ch = static_cast<unsigned char>(text[i]);
            if (ch == '\r') {
                EXPECT_EQ(text[i + 1], '\n') << c.address;
                ++lines;
                ++i;
                continue;
            }
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << c.address << " at " << i;
        }
        EXPECT_EQ(lines, 2u) << text;
        EXPECT_EQ(internetShortcutAddress(text), shortcutAddress(c.address)) << c.address;
    }
    // The writer of any value keeps each on its line.
    EXPECT_EQ(setProfileString("", "Internet\nShortcut", "U\rRL", "a\r\nIconFile=b\x01"),
              "[InternetShortcut]\r\nURL=aIconFile=b\r\n");
}

TEST(FavoriteFile, AsciiFormOfAnAddress) {
    const struct {
        std::string_view address, ascii;
    } cases[] = {
        {"http://www.example.com/a?b#c", "http://www.example.com/a?b#c"},
        {"http://b\xC3\xBC"
         "cher.example/",
         "http://xn--bcher-kva.example/"},
        {"https://user:p\xC3\xA4ss@www.m\xC3\xBC"
         "nchen.de:8080/stra\xC3\x9F"
         "e?q=\xE2\x82\xAC#\xC3\xA9",
         "https://user:p%C3%A4ss@www.xn--mnchen-3ya.de:8080/stra%C3%9Fe?q=%E2%82%AC#%C3%A9"},
        {"http://example.org/cr\xC3\xA8me", "http://example.org/cr%C3%A8me"},
        {"www.b\xC3\xBC"
         "cher.example/x\xC3\xBC",
         "www.xn--bcher-kva.example/x%C3%BC"},
        {"mailto:\xC3\xA9@example.org", "mailto:%C3%A9@example.org"},
        {"http://[::1]:8080/\xC3\xA9", "http://[::1]:8080/%C3%A9"},
        {"http://\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.jp\\\xE6\x97\xA5", "http://xn--wgv71a119e.jp\\%E6%97%A5"},
        // A host with no IDNA form (a label too long for it) is percent-encoded.
        {"http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xC3\xA9.example/",
         "http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa%C3%A9.example/"},
    };
    for (const auto& c : cases) EXPECT_EQ(asciiAddress(c.address), c.ascii) << c.address;
}

TEST(FavoriteFile, InTheCodePageWhenItFitsElseInAsciiAndUtf7) {
    // Natively the system's code page is Windows-1252.
    const struct {
        std::string_view what, address, text;
    } cases[] = {
        {"ASCII", "http://www.example.com/", "[InternetShortcut]\r\nURL=http://www.example.com/\r\n"},
        {"in Windows-1252", "http://example.org/cr\xC3\xA8me\xE2\x82\xAC",
         "[InternetShortcut]\r\nURL=http://example.org/cr\xE8me\x80\r\n"},
        {"beyond it",
         "http://b\xC3\xBC"
         "cher.example/\xE6\x97\xA5",
         "[InternetShortcut]\r\nURL=http://xn--bcher-kva.example/%E6%97%A5\r\n"
         "[InternetShortcut.W]\r\nURL=http://b+APw-cher.example/+ZeU-\r\n"},
        {"a look-alike is no fit", "http://example.org/\xC4\x81",
         "[InternetShortcut]\r\nURL=http://example.org/%C4%81\r\n[InternetShortcut.W]\r\nURL=http://example.org/"
         "+AQE-\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(internetShortcutText(c.address), c.text) << c.what;
}

TEST(FavoriteFile, ReadsBackAsItsAddress) {
    const std::string_view addresses[] = {
        "http://www.example.com/a?b=c&d=e#f",
        "http://example.org/cr\xC3\xA8me",
        "http://b\xC3\xBC"
        "cher.example/\xE6\x97\xA5\xE6\x9C\xAC?q=\xE2\x82\xAC+1~2",
        "http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84/\xF0\x9F\x98\x80",
        "file:///C:/Users/\xCE\xB1/page.htm",
        "\"http://quoted.example/\xE6\x97\xA5\"",
        "http://x/\xE6\x97\xA5\r\nIconFile=\\\\evil\\i.ico",
    };
    for (std::string_view a : addresses)
        EXPECT_EQ(internetShortcutAddress(internetShortcutText(a)), shortcutAddress(a)) << a;
}

} // namespace
} // namespace ql
