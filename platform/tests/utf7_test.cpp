// UTF-7 both ways: RFC 2152's examples, texts that must come back whole, and under Wine the
// system's own coder (CP_UTF7) reading what ours writes and the other way round.
#include <platform/utf7.h>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

namespace ql {
namespace {

// Addresses and texts that take every path of the coder: runs at the start, middle and end, "+" and
// "-" beside a run, surrogate pairs, the characters RFC 2152 keeps out of the direct set, blanks and
// quotes at the ends.
const char* const kTexts[] = {
    "",
    "http://www.example.com/a?b=c&d=e#f",
    "http://example.org/cr\xC3\xA8me",
    "http://b\xC3\xBC"
    "cher.example/\xE6\x97\xA5\xE6\x9C\xAC?q=\xE2\x82\xAC",
    "\xE6\x97\xA5\xE6\x9C\xAC",
    "a+b",
    "+",
    "\xC3\xA9+x",
    "\xC3\xA9-x",
    "\xC3\xA9"
    "A",
    "http://x/~user\\path",
    "\xF0\x9F\x98\x80 smile \xF0\x9F\x98\x80",
    " leading and trailing ",
    "\"quoted\"",
    "'single'",
    "%41 stays %41",
    "!\"#$%&*;<=>@[]^_`{|}",
};

TEST(Utf7, Rfc2152Examples) {
    // The RFC's own: "Hi Mom -<WHITE SMILING FACE>-!", "A<NOT IDENTICAL TO><ALPHA>." and Japanese.
    EXPECT_EQ(decodeUtf7("Hi Mom -+Jjo--!"), "Hi Mom -\xE2\x98\xBA-!");
    EXPECT_EQ(decodeUtf7("A+ImIDkQ."), "A\xE2\x89\xA2\xCE\x91.");
    EXPECT_EQ(decodeUtf7("+ZeVnLIqe-"), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_EQ(decodeUtf7("Item 3 is +AKM-1."), "Item 3 is \xC2\xA3"
                                               "1.");
    EXPECT_EQ(encodeUtf7("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), "+ZeVnLIqe-");
    EXPECT_EQ(encodeUtf7("Hi Mom -\xE2\x98\xBA-!"), "Hi Mom -+Jjo--!");
    EXPECT_EQ(encodeUtf7("A\xE2\x89\xA2\xCE\x91."), "A+ImIDkQ-.");
}

TEST(Utf7, EncodesWhatTheProfileReaderKeeps) {
    const struct {
        const char *text, *utf7;
    } cases[] = {
        {"http://example.org/cr\xC3\xA8me", "http://example.org/cr+AOg-me"},
        {"a+b", "a+-b"},
        {"x~y\\z", "x+AH4-y+AFw-z"},
        {" a ", "+ACA-a+ACA-"},
        {"\"a\"", "+ACI-a+ACI-"},
        {"\xF0\x9F\x98\x80", "+2D3eAA-"},
        {"tab\there", "tab+AAk-here"},
    };
    for (const auto& c : cases) {
        const std::string utf7 = encodeUtf7(c.text);
        EXPECT_EQ(utf7, c.utf7) << c.text;
        for (char ch : utf7) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.text;
    }
}

TEST(Utf7, ComesBackWhole) {
    for (const char* text : kTexts) EXPECT_EQ(decodeUtf7(encodeUtf7(text)), text) << text;
}

TEST(Utf7, ReadsLeniently) {
    const struct {
        const char *utf7, *text;
    } cases[] = {
        {"a+-b", "a+b"},
        {"+AOk", "\xC3\xA9"},        // a run ended by the end of the text
        {"+AOk.", "\xC3\xA9."},      // by a character outside the alphabet
        {"+AOk--", "\xC3\xA9-"},     // only the first "-" is dropped
        {"~\\", "~\\"},              // left out of the direct set, read all the same
        {"+2D0-", "\xEF\xBF\xBD"},   // half of a pair
        {"+3gA-x", "\xEF\xBF\xBDx"}, // the other half alone
        {"+-+-", "++"},
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // bytes above 127 outside a run
        {"+", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf7(c.utf7), c.text) << c.utf7;
}

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
    std::wstring w(utf8.size(), L'\0');
    w.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                          w.data(), static_cast<int>(w.size()))));
    return w;
}

TEST(Utf7, AgreesWithTheSystemsCoder) {
    for (const char* text : kTexts) {
        const std::string ours = encodeUtf7(text);
        std::wstring read(ours.size() + 1, L'\0');
        read.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF7, 0, ours.data(), static_cast<int>(ours.size()),
                                                                 read.data(), static_cast<int>(read.size()))));
        EXPECT_EQ(read, wide(text)) << "the system reads ours: " << ours;

        const std::wstring w = wide(text);
        std::string theirs(w.size() * 8 + 8, '\0');
        theirs.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF7, 0, w.data(), static_cast<int>(w.size()),
                                                                   theirs.data(), static_cast<int>(theirs.size()),
                                                                   nullptr, nullptr)));
        EXPECT_EQ(decodeUtf7(theirs), text) << "we read the system's: " << theirs;
    }
}
#endif

} // namespace
} // namespace ql
