/*
 * Tests the portable profile reader, the decoding of file bytes and the reading of shortcut files
 * through in-memory folders. One table of cases drives the portable reader everywhere; on Windows
 * the same rows are also written to real files and read by the system, so the table's expectations
 * are themselves checked against the behaviour being copied.
 */
#include "favorites.h"
#include "profile_file.h"

#include <platform/memory/memory_folders.h>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ql {
namespace {

// One lookup: the text of a file, the names asked for and the value expected when the default is
// empty and the buffer has kProfileBufferSize characters. The field what labels the row in failure
// messages.
struct ProfileCase {
    const char* what;
    std::string file;
    std::string section, key;
    std::string expected;
};

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// One table for the portable reader and, in the Windows build, the system's own.
const std::vector<ProfileCase>& profileCases() {
    // Built once, on the first call, and shared by the tests that walk it. The rows are plain
    // ASCII, so the system's reader, which works in the code page, and the portable one, which
    // works in UTF-8, see the same characters.
    static const std::vector<ProfileCase> cases = {
        {"as the exporter writes it", "[InternetShortcut]\r\nURL=http://a.example/\r\n", "InternetShortcut", "URL",
         "http://a.example/"},
        {"lower-case key, blanks around = and after the value", "[InternetShortcut]\r\nurl = http://b.example/  \r\n",
         "InternetShortcut", "URL", "http://b.example/"},
        {"section name in another case, LF line ends", "[internetshortcut]\nURL=http://c.example/\n",
         "InternetShortcut", "URL", "http://c.example/"},
        {"tabs and an indented key", "  [InternetShortcut]\r\n\tURL\t=\thttp://d.example/\t\r\n", "InternetShortcut",
         "URL", "http://d.example/"},
        {"enclosing double quotes go", "[S]\r\nURL=\"http://e.example/\"\r\n", "S", "URL", "http://e.example/"},
        {"enclosing single quotes go", "[S]\r\nURL='http://f.example/'\r\n", "S", "URL", "http://f.example/"},
        {"quotes that do not pair stay", "[S]\r\nURL=\"http://g.example/\r\n", "S", "URL", "\"http://g.example/"},
        {"a quote inside stays", "[S]\r\nURL=a\"b\"\r\n", "S", "URL", "a\"b\""},
        {"only one pair goes", "[S]\r\nURL=\"\"x\"\"\r\n", "S", "URL", "\"x\""},
        {"a lone quote stays", "[S]\r\nURL=\"\r\n", "S", "URL", "\""},
        {"missing section", "[Other]\r\nURL=http://h.example/\r\n", "InternetShortcut", "URL", ""},
        {"missing key", "[InternetShortcut]\r\nIconIndex=1\r\n", "InternetShortcut", "URL", ""},
        {"a key without = has no value", "[S]\r\nURL\r\n", "S", "URL", ""},
        {"an empty value", "[S]\r\nURL=\r\n", "S", "URL", ""},
        {"the key of another section is not taken", "[A]\r\nURL=one\r\n[B]\r\nX=1\r\n", "B", "URL", ""},
        {"the first of two keys", "[S]\r\nURL=first\r\nURL=second\r\n", "S", "URL", "first"},
        {"the value keeps its inner blanks and =", "[S]\r\nURL=a = b  c\r\n", "S", "URL", "a = b  c"},
        {"a key before every section is not in one", "URL=x\r\n[S]\r\n", "S", "URL", ""},
        {"a line of blanks between", "[S]\r\n   \r\nURL=v\r\n", "S", "URL", "v"},
        {"the name runs to the last ]", "[a]b]\r\nURL=v\r\n", "a]b", "URL", "v"},
        {"an unclosed bracket is a key", "[S]\r\n[URL=v\r\n", "S", "[URL", "v"},
        {"blanks around the asked names do not count", "[S]\r\nURL=v\r\n", " S ", " URL ", "v"},
        {"lone CR line ends", "[S]\rURL=v\r", "S", "URL", "v"},
        {"no line end after the value", "[S]\r\nURL=v", "S", "URL", "v"},
        {"2,047 characters are kept", "[S]\r\nURL=" + repeated('x', 2047) + "\r\n", "S", "URL", repeated('x', 2047)},
        {"longer values are cut to 2,047", "[S]\r\nURL=" + repeated('y', 3000) + "\r\n", "S", "URL",
         repeated('y', 2047)},
        {"a quoted long value is cut before its closing quote", "[S]\r\nURL=\"" + repeated('z', 2100) + "\"\r\n", "S",
         "URL", repeated('z', 2047)},
    };
    return cases;
}

TEST(ProfileReader, ReadsAsTheSystemReaderDoes) {
    // EXPECT rather than ASSERT lets the remaining rows run after one fails.
    for (const ProfileCase& c : profileCases())
        EXPECT_EQ(ReadProfileString(c.file, c.section, c.key), c.expected) << c.what;
}

TEST(ProfileReader, DefaultAndBufferSize) {
    EXPECT_EQ(ReadProfileString("[S]\r\n", "S", "K", "def"), "def");
    // A buffer of 4 leaves room for 3 characters, so "abcdef" becomes "abc".
    EXPECT_EQ(ReadProfileString("[S]\r\nK=abcdef\r\n", "S", "K", "", 4), "abc");
    EXPECT_EQ(ReadProfileString("[S]\r\nK=abc\r\n", "S", "", "def"), "def") << "an empty key gives the default";
    // Each \xc3\xa9 is one character of two bytes. A size of 3 keeps two characters, which are
    // four bytes; a cut by bytes would have kept only one whole character.
    EXPECT_EQ(ReadProfileString("[S]\r\nK=\xc3\xa9\xc3\xa9\xc3\xa9\r\n", "S", "K", "", 3), "\xc3\xa9\xc3\xa9")
        << "the cut counts characters, never splits one";
}

TEST(ProfileReader, FileBytesBecomeUtf8) {
    // This expects a code page in which 0xE9 is the letter e with an acute accent, as in
    // Windows-1252.
    EXPECT_EQ(profileFileText("caf\xe9"), "caf\xc3\xa9") << "the system code page";
    // The literal is in two pieces because c, a and f are hex digits and would otherwise be read
    // as part of the \xBF escape.
    EXPECT_EQ(profileFileText("\xEF\xBB\xBF"
                              "caf\xc3\xa9"),
              "caf\xc3\xa9")
        << "UTF-8 after its mark";
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // two bytes of mark and two units of two bytes make 6.
    EXPECT_EQ(profileFileText(std::string("\xFF\xFE"
                                          "a\0\xe9\0",
                                          6)),
              "a\xc3\xa9")
        << "UTF-16 LE";
    // After the mark come 0061 and the pair D83D DE00, which must join into the single character
    // U+1F600, four bytes in UTF-8.
    EXPECT_EQ(profileFileText(std::string("\xFE\xFF\0a\xd8\x3d\xde\x00", 8)), "a\xf0\x9f\x98\x80") << "UTF-16 BE pair";
}

TEST(ReadInternetShortcut, ReadsTheFileOrGivesNothing) {
    MemoryFolders folders;
    folders.addFile("C:\\Fav\\a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    // The mark must be gone before the lookup, or the first line would not begin with "[" and the
    // section would not be found.
    folders.addFile("C:\\Fav\\utf8.url", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://b.example/\xc3\xa9\r\n");
    folders.addFile("C:\\Fav\\ansi.url", "[InternetShortcut]\r\nURL=http://b.example/\xe9\r\n");
    folders.addFile("C:\\Fav\\locked.url", "[InternetShortcut]\r\nURL=http://c.example/\r\n");
    // The file holds a good address, so an empty result shows that the failure was passed on as no
    // value.
    folders.failAt("C:\\Fav\\locked.url");
    // The path differs in letter case from the one added and must still find the file.
    EXPECT_EQ(ReadInternetShortcut(folders, "c:\\fav\\A.URL"), "http://a.example/");
    EXPECT_EQ(ReadInternetShortcut(folders, "C:\\Fav\\utf8.url"), "http://b.example/\xc3\xa9");
    // The bytes differ from those of utf8.url, but both files must come out as the same UTF-8
    // address.
    EXPECT_EQ(ReadInternetShortcut(folders, "C:\\Fav\\ansi.url"), "http://b.example/\xc3\xa9");
    EXPECT_EQ(ReadInternetShortcut(folders, "C:\\Fav\\locked.url"), "");
    EXPECT_EQ(ReadInternetShortcut(folders, "C:\\Fav\\missing.url"), "");
}

#ifdef _WIN32
// The same table through GetPrivateProfileStringA, on files written to a folder of the test's own.
TEST(ProfileReader, SystemReaderAgreesOnTheTable) {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // GetTempPathA ends its path with a backslash, so none is added here. The process id keeps
    // test runs going on at the same time out of each other's folder.
    const std::string folder = std::string(temp) + "ql-profile-test-" + std::to_string(GetCurrentProcessId());
    // A folder left behind under the same id is accepted; CREATE_ALWAYS below replaces old files
    // in it.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    int n = 0;
    for (const ProfileCase& c : profileCases()) {
        // A file of its own per case: the system keeps a read profile file cached by its name.
        const std::string path = folder + "\\case" + std::to_string(n++) + ".url";
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD wrote = 0;
        ASSERT_TRUE(WriteFile(h, c.file.data(), static_cast<DWORD>(c.file.size()), &wrote, nullptr));
        // The handle was opened without sharing, so it must be closed before the system's reader
        // can open the file.
        CloseHandle(h);
        std::string buffer(kProfileBufferSize, '\0');
        const DWORD got = GetPrivateProfileStringA(c.section.c_str(), c.key.c_str(), "", buffer.data(),
                                                   static_cast<DWORD>(buffer.size()), path.c_str());
        // The returned count leaves out the terminating null, so this drops the null and the
        // unused rest. A value that is too long gives 2,047 for the buffer of 2,048.
        buffer.resize(got);
        EXPECT_EQ(buffer, c.expected) << "system reader: " << c.what;
        // Compared with what the system really returned, not with the table, so a wrong
        // expectation in a row shows up apart from a difference between the two readers.
        EXPECT_EQ(ReadProfileString(c.file, c.section, c.key), buffer) << "portable reader: " << c.what;
        // Each file has to go before the end of the loop, because RemoveDirectoryA deletes only an
        // empty folder.
        DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(folder.c_str());
}
#endif

} // namespace
} // namespace ql
