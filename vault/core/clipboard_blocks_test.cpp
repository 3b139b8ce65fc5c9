/*
 * Pins the clipboard blocks byte for byte, and the helpers that cut them up again. Expected texts
 * are written out in full, so a change to a marker, a TAB or a line end shows here. The block with
 * TABs and line breaks in its fields is also split into lines, to show that writer and reader
 * agree.
 */
#include "clipboard_blocks.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(ClipboardBlocks, AreByteForByte) {
    const std::vector<Bookmark> rows = {{"http://b/", "B", "bob", "pw", "Work"}, {"http://a/", "", "", "", ""}};
    EXPECT_EQ(copyBlock(rows), "QLCOPYBEGIN\r\nhttp://b/\tB\tbob\tpw\t\r\nhttp://a/\t\t\t\t\r\nQLCOPYEND");
    EXPECT_EQ(cutBlock(rows), "QLCUTBEGIN\r\nhttp://b/\tB\tbob\tpw\tWork\t\r\nhttp://a/\t\t\t\t\t\r\nQLCUTEND");
    EXPECT_EQ(copyBlock({}), "QLCOPYBEGIN\r\nQLCOPYEND");
}

TEST(ClipboardBlocks, FieldsLoseTheirTabsAndLineBreaks) {
    const std::vector<Bookmark> rows = {{"http://x/", "a\tb\r\nc", "u\n", "\rp", "G\t"}};
    // CR LF becomes two spaces, not one, since each character is replaced by itself.
    EXPECT_EQ(cutBlock(rows), "QLCUTBEGIN\r\nhttp://x/\ta b  c\tu \t p\tG \t\r\nQLCUTEND");
    const std::string block = cutBlock(rows);
    // The begin line, one row and the end line: the breaks inside the fields made no lines of
    // their own.
    EXPECT_EQ(splitClipboardLines(block).size(), 3u);
    // A field is told from its block form without making it.
    for (const char* field : {"a\tb\r\nc", "u\n", "", "plain"})
        EXPECT_TRUE(equalInBlockForm(field, blockField(field))) << field;
    EXPECT_FALSE(equalInBlockForm("a b", "a\tb")) << "a space is not a TAB's block form backwards";
    EXPECT_FALSE(equalInBlockForm("ab", "a b"));
    EXPECT_FALSE(equalInBlockForm("a\tb", "a_b"));
}

TEST(ClipboardBlocks, GetfieldCutsAtTabs) {
    struct Case {
        std::string line;
        int n;
        std::string expected;
    };
    // Field 4 of "a\tb\tc\t" is the empty text after the last TAB, and field 9 does not exist;
    // both read as empty.
    const std::vector<Case> cases = {
        {"a\tb\tc\t", 1, "a"}, {"a\tb\tc\t", 3, "c"}, {"a\tb\tc\t", 4, ""},
        {"a\tb\tc\t", 9, ""},  {"a\t\tc\t", 2, ""},   {"a\tb\tlast", 3, "last"},
        {"", 1, ""},           {"only", 1, "only"},   {"only", 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(getfield(c.line, c.n), c.expected) << c.line << " #" << c.n;
}

TEST(ClipboardBlocks, LinesEndAtAnyLineBreak) {
    EXPECT_EQ(splitClipboardLines("a\r\nb\rc\nd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitClipboardLines("a\r\n"), std::vector<std::string_view>{"a"});
    EXPECT_EQ(splitClipboardLines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
    // A single line end closes one empty line, while empty text below has no line at all.
    EXPECT_EQ(splitClipboardLines("\r\n"), std::vector<std::string_view>{""});
    EXPECT_TRUE(splitClipboardLines("").empty());
}

} // namespace
} // namespace ql
