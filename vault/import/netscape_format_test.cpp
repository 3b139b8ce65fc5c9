/*
 * Pins down how the bookmark-file helpers treat raw bytes: searching, splitting into lines,
 * classifying a line, reading a folder name, detecting the encoding, and escaping text. Most tests
 * are tables of an input and its expected result. Their loops use EXPECT rather than ASSERT, so
 * one failing row does not hide the rows after it, and the message prints the row's input. The
 * search test works by comparison instead, with the scalar search as the reference.
 */
#include "netscape_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql::bookmark_file {
namespace {

// The SIMD searches against their byte-at-a-time twin: every length up to a few blocks, every alignment
// of a 32-byte block, the bytes sought at every place, alone, in pairs and not at all.
TEST(BookmarkFileSearch, SimdSearchAnswersAsTheScalarTwin) {
    // Each listed search is called directly as well as through findEitherByte, so a variant is
    // checked whether or not findEitherByte uses it on this machine.
    const std::vector<std::pair<const char*, detail::Search>> simd = detail::simdSearches();
#if defined(__i386__) || defined(__x86_64__)
    ASSERT_FALSE(simd.empty()) << "every x86 processor that runs these tests has SSE2";
#endif
    // The largest offset is 31 and the longest range 300, which leaves at least 33 bytes behind
    // the range. A 32-byte load that starts at the last byte of the range still lies inside the
    // buffer.
    std::vector<char> buffer(32 + 300 + 32);
    // The fixed seed gives the same fillers and places on each run, so a reported alignment and
    // length can be reproduced. The unsigned arithmetic wraps by definition.
    std::uint32_t state = 1;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    int checked = 0;
    for (std::size_t align = 0; align < 32; ++align)
        for (std::size_t length = 0; length <= 300; ++length)
            for (int round = 0; round < 4; ++round) {
                // Filler that is neither byte sought, with up to three of them placed at random.
                for (char& c : buffer) c = static_cast<char>('a' + next() % 20);
                char* const p = buffer.data() + align;
                // Round 0 places nothing, round 1 one 0xFF, round 2 adds a '\r', round 3 a second
                // 0xFF. A later byte may land on an earlier one. The test of length keeps the
                // modulo from dividing by zero.
                for (int k = 0; length && k < round; ++k) p[next() % length] = k % 2 ? '\r' : static_cast<char>(0xFF);
                // Equal pairs make it a search for a single byte. 0xFF is negative where char is
                // signed, so these pairs also cover the sign of the compared bytes.
                for (const auto& [c1, c2] : {std::pair{'\r', '\r'}, std::pair{'\r', '\xFF'}, std::pair{'\xFF', '\r'},
                                             std::pair{'\xFF', '\xFF'}}) {
                    const char* const expected = detail::findEitherByteScalar(p, p + length, c1, c2);
                    EXPECT_EQ(findEitherByte(p, p + length, c1, c2), expected) << align << ' ' << length;
                    for (const auto& [name, search] : simd)
                        EXPECT_EQ(search(p, p + length, c1, c2), expected) << name << ' ' << align << ' ' << length;
                    ++checked;
                }
            }
    // Guards against loops that quietly cover less: 32 alignments, 301 lengths (0 to 300), 4
    // rounds and 4 pairs make 154112 checks.
    EXPECT_EQ(checked, 32 * 301 * 4 * 4);
}

TEST(BookmarkFileLines, KindsOfContent) {
    // The rows fix where letter case counts: link and folder tags match in upper case only, list
    // tags in any case. Blanks and rules in front of a link are skipped, yet a rule alone is
    // "other".
    const struct {
        const char* line;
        LineKind kind;
    } cases[] = {
        {"<DT><A HREF=\"x\">", LineKind::link},
        {"  \t<HR>  <hr><DT><A HREF=\"x\">", LineKind::link},
        {"<dt><a href=\"x\">", LineKind::other},
        {"<DT><H3>N</H3>", LineKind::folder},
        {"<dt><h3>N</h3>", LineKind::other},
        {"<DL><p>", LineKind::listStart},
        {"    <dl><p>", LineKind::listStart},
        {"<Dl>", LineKind::listStart},
        {"</DL><p>", LineKind::listEnd},
        {"</dl>", LineKind::listEnd},
        {"<HR>", LineKind::other},
        {"<DD>text", LineKind::other},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(contentOf(c.line)), c.kind) << c.line;
    // The explicit length 6 is needed because a view made from a plain pointer would end at the
    // first NUL and be empty.
    EXPECT_EQ(kindOf(contentOf(std::string_view("\0<DL>\0", 6))), LineKind::listStart) << "NUL is a control character";
}

TEST(BookmarkFileLines, EveryByteBelongsToALine) {
    // CR LF is one break and a lone CR is one too, while LF LF leaves an empty line between them.
    // The last line counts without a break behind it.
    const std::string text("a\0b\r\nc\rd\n\ne\0", 12);
    std::vector<std::string> lines;
    Lines split(text);
    for (std::string_view line; split.next(line);) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("a\0b", 3), "c", "d", "", std::string("e\0", 2)}));
}

TEST(BookmarkFileEntries, FolderNames) {
    // An empty name and no name are different results: "<H3></H3>" gives "", an unfinished heading
    // nullopt. The name ends at the first "<", so "a<b" gives "a".
    const struct {
        const char* content;
        std::optional<std::string_view> name;
    } cases[] = {
        {"<DT><H3 ADD_DATE=\"1\">News</H3>", "News"},
        {"<DT><H3>News</H3>", "News"},
        {"<DT><H3 ICON=\"a>b\">News</H3>", "News"},
        {"<DT><H3 A='x>y' B=\"p>q\">News</H3>", "News"},
        {"<DT><H3 TITLE=it's>News</H3>", "News"},       // a quotation mark inside a bare value opens nothing
        {"<DT><H3 ICON=\"a>b>News</H3>", std::nullopt}, // the quoted value never ends
        {"<DT><H3>a<b</H3>", "a"},
        {"<DT><H3></H3>", ""},
        {"<DT><H3>Half", std::nullopt},
        {"<DT><H3>News<", std::nullopt},
        {"<DT><H3", std::nullopt},
        {"<DT><H3>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(folderName(c.content), c.name) << c.content;
}

// The heading declares the encoding; link lines do not count, and the heading ends at the first
// folder or list, so that taking out links or putting in entries after it changes nothing.
TEST(BookmarkFileEncoding, TheHeadingDeclares) {
    // The first charset found decides, so windows-1252 wins over a later utf-8. Spaces around "="
    // and a missing hyphen are accepted, and a byte order mark is enough by itself.
    const struct {
        const char* file;
        bool utf8;
    } cases[] = {
        {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n<DL><p>", true},
        {"<meta charset=\"utf-8\">\n<DL><p>", true},
        {"<META CONTENT=\"text/html; charset = UTF-8\">", true},
        {"<META CONTENT=\"text/html; charset=utf8\">", true},
        {"\xEF\xBB\xBF<DL><p>", true},
        {"<META CONTENT=\"text/html; charset=windows-1252\">\n<META charset=utf-8>", false},
        {"<DL><p>\n<META charset=utf-8>", false},
        {"<DT><H3>News</H3>\n<META charset=utf-8>", false},
        {"<DT><A HREF=\"http://a/?charset=utf-8\">A</A>\n<DL><p>", false},
        {"<DT><A HREF=\"http://a/\">A</A>\n<DD>charset=utf-8\n<DL><p>", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isUtf8(c.file), c.utf8) << c.file;
}

TEST(BookmarkFileTexts, EscapedInTheFilesEncodingAndDecodedBack) {
    // In a file that is not UTF-8, characters of Windows-1252 become one byte (the euro sign 0x80)
    // and others a decimal reference, as U+0101 becomes "&#257;". Line breaks become references
    // because a raw one would split the entry's line.
    const struct {
        const char* text;
        bool utf8File;
        const char* escaped;
    } cases[] = {
        {"a&b<c>\"d\"\r\n'", true, "a&amp;b&lt;c&gt;&quot;d&quot;&#13;&#10;'"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", true, "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", false, "Caf\xE9 \x80"},
        {"\xC4\x81 \xE4\xB8\xAD \xF0\x9F\x98\x80 <", false, "&#257; &#20013; &#128512; &lt;"},
    };
    for (const auto& c : cases) {
        std::string out;
        appendEscaped(out, c.text, c.utf8File);
        EXPECT_EQ(out, c.escaped) << c.text;
        // Only the UTF-8 rows make the way back: decoded is given no encoding, and a lone 0xE9 is
        // not valid UTF-8.
        if (c.utf8File) {
            EXPECT_EQ(decoded(out), c.text);
        }
    }
}

} // namespace
} // namespace ql::bookmark_file
