/*
 * Checks how addnetscapebookmark puts bookmarks into the text of a Netscape bookmark file, and how
 * its helpers splitLines and isExportGroup cut lines and judge group names. In the tables of Case,
 * crlf and bm build the input and the whole expected file, and expectExports compares the two
 * texts byte for byte, so one line moved or indented differently fails the case. Added lines start
 * at the left margin, which sets them apart from the indented lines of the samples. Bookmarks that
 * find no place are tested separately, through the indexes the export returns.
 */
#include "netscape_writer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ql {
namespace {

// Lines joined as the writer writes them: each ended by CR LF.
std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    // The parentheses make both appends act on out. Assignment operators group from the right, so
    // without them the line end would be appended to the string_view, which has no such operator.
    for (std::string_view line : lines) (out += line) += "\r\n";
    return out;
}

// A literal with the NUL characters inside it.
template <std::size_t N> std::string bytes(const char (&s)[N]) { return std::string(s, N - 1); }

// Without a group the bookmark belongs to the root list. User name and password are fixed words
// that occur in no expected text, so an export that wrote either of them into the file would fail
// the comparison.
Bookmark bm(std::string site, std::string description, std::string group = "") {
    return Bookmark{std::move(site), std::move(description), "user", "secret", std::move(group)};
}

// The heading of every file written by the browsers; the root list starts on the fifth line.
constexpr std::string_view kDoctype = "<!DOCTYPE NETSCAPE-Bookmark-file-1>";
// Puts a file into UTF-8 for the writer: added text then keeps its bytes. In a file with neither
// such a declaration nor a byte-order mark, added text is converted to the code page.
constexpr std::string_view kMeta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">";

// The worked example: root list start on line 2, folder News on line 3, its list on line 4, a
// separator on line 6.
const std::string kWorkedExample = crlf({
    "<TITLE>Bookmarks</TITLE>",
    "<DL><p>",
    "    <DT><H3 ADD_DATE=\"1\">News</H3>",
    "    <DL><p>",
    "        <DT><A HREF=\"http://news.example/\">Old news</A>",
    "    <HR>",
    "    </DL><p>",
    "</DL><p>",
});

// One export with its complete outcome. Since expectExports wants each bookmark written, a case in
// which a bookmark finds no place does not fit here and needs its own checks on notWritten.
struct Case {
    const char* what;
    std::string file;
    std::vector<Bookmark> bookmarks;
    std::string expected;
};

void expectExports(const Case& c) {
    NetscapeExport result = addnetscapebookmark(c.file, c.bookmarks);
    EXPECT_EQ(result.text, c.expected) << c.what;
    // The text alone would not show a bookmark that is in the file but also reported as left out,
    // or one counted twice, so both reports are compared with the list as well.
    EXPECT_TRUE(result.notWritten.empty()) << c.what;
    EXPECT_EQ(result.written, c.bookmarks.size()) << c.what;
}

// The same file is used for the three kinds of place. News has a list, so the link goes directly
// below that list's start, above the older link. Work is not in the file, so a separator, the
// folder line, a list start, the link and a list end go in front of the first separator, even
// though that one stands inside the list of News. Without a group the link goes directly below the
// start of the root list.
TEST(NetscapeWriter, WorkedExampleInEachMode) {
    const Case cases[] = {
        {"existing folder: first entry of News",
         kWorkedExample,
         {bm("http://a.example/", "A", "News")},
         crlf({"<TITLE>Bookmarks</TITLE>", "<DL><p>", "    <DT><H3 ADD_DATE=\"1\">News</H3>", "    <DL><p>",
               "<DT><A HREF=\"http://a.example/\">A</A>", "        <DT><A HREF=\"http://news.example/\">Old news</A>",
               "    <HR>", "    </DL><p>", "</DL><p>"})},
        {"new folder: five lines before the first separator",
         kWorkedExample,
         {bm("http://w.example/", "W", "Work")},
         crlf({"<TITLE>Bookmarks</TITLE>", "<DL><p>", "    <DT><H3 ADD_DATE=\"1\">News</H3>", "    <DL><p>",
               "        <DT><A HREF=\"http://news.example/\">Old news</A>", "<HR>",
               "<DT><H3 FOLDED ADD_DATE=\"924536278\">Work</H3>", "<DL><p>", "<DT><A HREF=\"http://w.example/\">W</A>",
               "</DL><p>", "    <HR>", "    </DL><p>", "</DL><p>"})},
        {"no group: the top of the root list, inside it",
         kWorkedExample,
         {bm("http://r.example/", "R")},
         crlf({"<TITLE>Bookmarks</TITLE>", "<DL><p>", "<DT><A HREF=\"http://r.example/\">R</A>",
               "    <DT><H3 ADD_DATE=\"1\">News</H3>", "    <DL><p>",
               "        <DT><A HREF=\"http://news.example/\">Old news</A>", "    <HR>", "    </DL><p>", "</DL><p>"})},
    };
    for (const Case& c : cases) expectExports(c);
}

// New links go to the top of their list, so adding them from first to last would turn their order
// round. The expected texts are those of a writer that takes the list from its end.
TEST(NetscapeWriter, BookmarksKeepTheOrderOfTheList) {
    const std::string file = crlf({"<DL><p>", "<HR>", "</DL><p>"});
    // The mixed case, traced from the end: five creates folder B before the separator, and four
    // goes to the top of the root list. Then three creates A before what is now the first
    // separator, the one above B, so A lands above B. Two goes into B above five, and one goes
    // into the root list above four. Equal bookmarks are not merged, so the last case must count
    // two as written.
    const Case cases[] = {
        {"three into one new folder, one new separator",
         file,
         {bm("http://1/", "one", "Work"), bm("http://2/", "two", "Work"), bm("http://3/", "three", "Work")},
         crlf({"<DL><p>", "<HR>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">Work</H3>", "<DL><p>",
               "<DT><A HREF=\"http://1/\">one</A>", "<DT><A HREF=\"http://2/\">two</A>",
               "<DT><A HREF=\"http://3/\">three</A>", "</DL><p>", "<HR>", "</DL><p>"})},
        {"into the root list and into two new folders, mixed",
         file,
         {bm("http://1/", "one"), bm("http://2/", "two", "B"), bm("http://3/", "three", "A"), bm("http://4/", "four"),
          bm("http://5/", "five", "B")},
         crlf({"<DL><p>", "<DT><A HREF=\"http://1/\">one</A>", "<DT><A HREF=\"http://4/\">four</A>", "<HR>",
               "<DT><H3 FOLDED ADD_DATE=\"924536278\">A</H3>", "<DL><p>", "<DT><A HREF=\"http://3/\">three</A>",
               "</DL><p>", "<HR>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">B</H3>", "<DL><p>",
               "<DT><A HREF=\"http://2/\">two</A>", "<DT><A HREF=\"http://5/\">five</A>", "</DL><p>", "<HR>",
               "</DL><p>"})},
        {"the same bookmark twice is added twice",
         file,
         {bm("http://1/", "one"), bm("http://1/", "one")},
         crlf({"<DL><p>", "<DT><A HREF=\"http://1/\">one</A>", "<DT><A HREF=\"http://1/\">one</A>", "<HR>",
               "</DL><p>"})},
    };
    for (const Case& c : cases) expectExports(c);
}

TEST(NetscapeWriter, FilesWithoutSeparatorGetNewFoldersAtTheTopOfTheRootList) {
    // As Chromium writes them: no <HR>, the first folder is the bookmarks bar.
    const std::string chromium = std::string(kDoctype) + "\n" + std::string(kMeta) +
                                 "\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                                 "    <DT><H3 ADD_DATE=\"1\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\n"
                                 "    <DL><p>\n"
                                 "        <DT><A HREF=\"https://a.example/\" ADD_DATE=\"2\">A</A>\n"
                                 "    </DL><p>\n"
                                 "</DL><p>\n";
    // Traced from the end: b goes to the top of the existing bar, whose indented lines are still
    // recognised. Then w2 creates Work at the top of the root list, r goes above Work, and w1 goes
    // into Work above w2. With no separator in the file, the new folder comes without one of its
    // own, so four lines are added for it and its first link instead of five.
    expectExports(
        {"Chromium-shaped",
         chromium,
         {bm("https://w1/", "w1", "Work"), bm("https://r/", "r"), bm("https://w2/", "w2", "Work"),
          bm("https://b/", "b", "Bookmarks bar")},
         // The folder is made by its last bookmark, which comes after r in the list.
         crlf({kDoctype, kMeta, "<TITLE>Bookmarks</TITLE>", "<H1>Bookmarks</H1>", "<DL><p>",
               "<DT><A HREF=\"https://r/\">r</A>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">Work</H3>", "<DL><p>",
               "<DT><A HREF=\"https://w1/\">w1</A>", "<DT><A HREF=\"https://w2/\">w2</A>", "</DL><p>",
               "    <DT><H3 ADD_DATE=\"1\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>", "    <DL><p>",
               "<DT><A HREF=\"https://b/\">b</A>", "        <DT><A HREF=\"https://a.example/\" ADD_DATE=\"2\">A</A>",
               "    </DL><p>", "</DL><p>"})});
}

TEST(NetscapeWriter, LineEndsComeBackAsCrLf) {
    // The whole file gets uniform ends, not just the added lines, and a last line without an end
    // receives one. In the mixed case the second line feed directly follows a CR LF, so it ends an
    // empty line that has to survive. The text after the NUL must survive too, although splitLines
    // itself stops at a NUL.
    const Case cases[] = {
        {"LF",
         "<TITLE>T</TITLE>\n<DL><p>\n</DL><p>\n",
         {bm("http://x/", "x")},
         crlf({"<TITLE>T</TITLE>", "<DL><p>", "<DT><A HREF=\"http://x/\">x</A>", "</DL><p>"})},
        {"lone CR, no end after the last line",
         "<TITLE>T</TITLE>\r<DL><p>\r</DL><p>",
         {bm("http://x/", "x")},
         crlf({"<TITLE>T</TITLE>", "<DL><p>", "<DT><A HREF=\"http://x/\">x</A>", "</DL><p>"})},
        {"mixed, an empty line kept, a NUL kept with everything after it",
         bytes("<DL><p>\r\n\n</DL><p>\r\n\0junk\n<DT><A HREF=\"http://after/\">\0</A>"),
         {bm("http://x/", "x")},
         crlf({"<DL><p>", "<DT><A HREF=\"http://x/\">x</A>", "", "</DL><p>", bytes("\0junk"),
               bytes("<DT><A HREF=\"http://after/\">\0</A>")})},
    };
    for (const Case& c : cases) expectExports(c);
}

TEST(NetscapeWriter, OnlyAFolderLineNamesAFolder) {
    // Finding a group's list takes two steps, and the cases cover both. First the folder line must
    // match: a link with the same text does not count, nor does a name in other letter case or a
    // folder line with lower-case tags. Then its list start is looked for below it: a DD line or a
    // link line is passed over, and a lower-case list start is accepted, but the next folder line
    // or the end of the file stops the search. The folder then gets a new list of its own;
    // otherwise the link for Empty would land in the list of Next.
    const Case cases[] = {
        {"a bookmark named like the group, exported first, is no folder",
         crlf({"<DL><p>", "<HR>", "</DL><p>"}),
         {bm("http://w/", "w", "Work"), bm("http://d/", "Work")},
         crlf({"<DL><p>", "<DT><A HREF=\"http://d/\">Work</A>", "<HR>",
               "<DT><H3 FOLDED ADD_DATE=\"924536278\">Work</H3>", "<DL><p>", "<DT><A HREF=\"http://w/\">w</A>",
               "</DL><p>", "<HR>", "</DL><p>"})},
        {"a bookmark named like the group in the file, and the real folder below it",
         crlf({"<DL><p>", "<DT><A HREF=\"http://d/\">Work</A>", "<DT><H3>Work</H3>", "<DD>My work", "<DL><p>",
               "</DL><p>", "</DL><p>"}),
         {bm("http://w/", "w", "Work")},
         crlf({"<DL><p>", "<DT><A HREF=\"http://d/\">Work</A>", "<DT><H3>Work</H3>", "<DD>My work", "<DL><p>",
               "<DT><A HREF=\"http://w/\">w</A>", "</DL><p>", "</DL><p>"})},
        {"the folder names match with exact letter case",
         crlf({"<DL><p>", "<DT><H3 FOLDED>work</H3>", "<dl><p>", "</dl><p>", "</DL><p>"}),
         {bm("http://w/", "w", "Work"), bm("http://l/", "l", "work")},
         crlf({"<DL><p>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">Work</H3>", "<DL><p>",
               "<DT><A HREF=\"http://w/\">w</A>", "</DL><p>", "<DT><H3 FOLDED>work</H3>", "<dl><p>",
               "<DT><A HREF=\"http://l/\">l</A>", "</dl><p>", "</DL><p>"})},
        {"a folder line in lower case is no folder, as for the reader",
         crlf({"<DL><p>", "<dt><h3>work</h3>", "<dl><p>", "</dl><p>", "</DL><p>"}),
         {bm("http://l/", "l", "work")},
         crlf({"<DL><p>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">work</H3>", "<DL><p>",
               "<DT><A HREF=\"http://l/\">l</A>", "</DL><p>", "<dt><h3>work</h3>", "<dl><p>", "</dl><p>", "</DL><p>"})},
        {"a folder's list is the one the reader gives it, past a link line",
         crlf({"<DL><p>", "<DT><H3>Work</H3>", "<DT><A HREF=\"http://o/\">o</A>", "<DL><p>", "</DL><p>", "</DL><p>"}),
         {bm("http://w/", "w", "Work")},
         crlf({"<DL><p>", "<DT><H3>Work</H3>", "<DT><A HREF=\"http://o/\">o</A>", "<DL><p>",
               "<DT><A HREF=\"http://w/\">w</A>", "</DL><p>", "</DL><p>"})},
        {"a folder line that is the file's last line gets a list",
         crlf({"<DL><p>", "</DL><p>", "<DT><H3>Work</H3>"}),
         {bm("http://w/", "w", "Work")},
         crlf({"<DL><p>", "</DL><p>", "<DT><H3>Work</H3>", "<DL><p>", "<DT><A HREF=\"http://w/\">w</A>", "</DL><p>"})},
        {"a folder followed by the next entry has no list of its own",
         crlf({"<DL><p>", "<DT><H3>Empty</H3>", "<DT><H3>Next</H3>", "<DL><p>", "</DL><p>", "</DL><p>"}),
         {bm("http://e/", "e", "Empty")},
         crlf({"<DL><p>", "<DT><H3>Empty</H3>", "<DL><p>", "<DT><A HREF=\"http://e/\">e</A>", "</DL><p>",
               "<DT><H3>Next</H3>", "<DL><p>", "</DL><p>", "</DL><p>"})},
    };
    for (const Case& c : cases) expectExports(c);
}

TEST(NetscapeWriter, TextIsEscapedAndFolderNamesAreReadWithTheirEntities) {
    // Escaping and reading must agree, or a group would not find its folder again and a second one
    // would be created. So names are compared after decoding: Bob&#39;s &amp; Co in the file
    // equals the plain group name. In the last case the existing folder reads as a, so only group
    // a goes into it, while group a<b gets a new folder whose name is written with an escaped
    // bracket.
    const Case cases[] = {
        {"address, description and new group escaped",
         crlf({"<DL><p>", "<HR>"}),
         {bm("http://x/?a=1&b=\"2\"", "<b>bold</b> & more", "R&D <new>")},
         crlf({"<DL><p>", "<HR>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">R&amp;D &lt;new&gt;</H3>", "<DL><p>",
               "<DT><A HREF=\"http://x/?a=1&amp;b=&quot;2&quot;\">&lt;b&gt;bold&lt;/b&gt; &amp; more</A>", "</DL><p>",
               "<HR>"})},
        {"a folder written with entities is the group's",
         crlf({"<DL><p>", "<DT><H3>Bob&#39;s &amp; Co</H3>", "<DL><p>", "</DL><p>"}),
         {bm("http://b/", "b", "Bob's & Co")},
         crlf(
             {"<DL><p>", "<DT><H3>Bob&#39;s &amp; Co</H3>", "<DL><p>", "<DT><A HREF=\"http://b/\">b</A>", "</DL><p>"})},
        {"a '>' inside a quoted attribute does not end the folder tag",
         crlf({"<DL><p>", "<DT><H3 ICON=\"a>b\">Work</H3>", "<DL><p>"}),
         {bm("http://w/", "w", "Work")},
         crlf({"<DL><p>", "<DT><H3 ICON=\"a>b\">Work</H3>", "<DL><p>", "<DT><A HREF=\"http://w/\">w</A>"})},
        {"a folder's name ends at its first '<', as the reader reads it",
         crlf({"<DL><p>", "<DT><H3>a<b</H3>", "<DL><p>"}),
         {bm("http://w/", "w", "a<b"), bm("http://a/", "a", "a")},
         crlf({"<DL><p>", "<DT><H3 FOLDED ADD_DATE=\"924536278\">a&lt;b</H3>", "<DL><p>",
               "<DT><A HREF=\"http://w/\">w</A>", "</DL><p>", "<DT><H3>a<b</H3>", "<DL><p>",
               "<DT><A HREF=\"http://a/\">a</A>"})},
    };
    for (const Case& c : cases) expectExports(c);
}

TEST(NetscapeWriter, NonAsciiTextInTheFilesEncoding) {
    // The group's literal is split because a hex escape takes in all hex digits that follow it,
    // and the b and e of the next letters are hex digits. Joined, they would become part of the
    // escape.
    const Bookmark b = bm("http://caf\xC3\xA9.example/", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
                          "\xC3\x9C"
                          "ber");
    // Where the code page applies, a character it has becomes one byte: C3 A9 turns into E9. One
    // it lacks becomes a decimal reference: U+65E5 is 26085 and U+0101 is 257. A look-alike must
    // not be used, since the name would then read back as a different one. In the byte-order mark
    // case the mark stands directly before the root list's start and must not hide it. The last
    // case needs the folder's bytes decoded from the code page before they are compared with the
    // UTF-8 group.
    const Case cases[] = {
        {"UTF-8 declared: as it is",
         crlf({kMeta, "<DL><p>", "<HR>"}),
         {b},
         crlf({kMeta, "<DL><p>", "<HR>",
               "<DT><H3 FOLDED ADD_DATE=\"924536278\">\xC3\x9C"
               "ber</H3>",
               "<DL><p>", "<DT><A HREF=\"http://caf\xC3\xA9.example/\">Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC</A>",
               "</DL><p>", "<HR>"})},
        {"UTF-8 declared with blanks, in lower case, as utf8 or in a meta charset: as it is",
         crlf({"<meta charset = \"utf8\">", "<DL><p>"}),
         {bm("http://x/", "Caf\xC3\xA9")},
         crlf({"<meta charset = \"utf8\">", "<DL><p>", "<DT><A HREF=\"http://x/\">Caf\xC3\xA9</A>"})},
        {"a character the code page lacks, or has only a look-alike of (a for \u0101), as a reference",
         crlf({"<DL><p>"}),
         {bm("http://x/", "\xC4\x81")},
         crlf({"<DL><p>", "<DT><A HREF=\"http://x/\">&#257;</A>"})},
        {"byte-order mark: as it is",
         "\xEF\xBB\xBF<DL><p>\r\n",
         {bm("http://x/", "\xC3\xA9")},
         crlf({"\xEF\xBB\xBF<DL><p>", "<DT><A HREF=\"http://x/\">\xC3\xA9</A>"})},
        {"no declaration: the code page, numeric entities for the rest",
         crlf({"<DL><p>", "<HR>"}),
         {b},
         crlf({"<DL><p>", "<HR>",
               "<DT><H3 FOLDED ADD_DATE=\"924536278\">\xDC"
               "ber</H3>",
               "<DL><p>", "<DT><A HREF=\"http://caf\xE9.example/\">Caf\xE9 &#26085;&#26412;</A>", "</DL><p>", "<HR>"})},
        {"no declaration: a folder in the code page is the group's",
         crlf({"<DL><p>",
               "<DT><H3>\xDC"
               "ber</H3>",
               "<DL><p>"}),
         {b},
         crlf({"<DL><p>",
               "<DT><H3>\xDC"
               "ber</H3>",
               "<DL><p>", "<DT><A HREF=\"http://caf\xE9.example/\">Caf\xE9 &#26085;&#26412;</A>"})},
    };
    for (const Case& c : cases) expectExports(c);
}

TEST(NetscapeWriter, DefaultAndBlankGroupsGoToTheRootList) {
    const std::string file = crlf({"<DL><p>", "<HR>"});
    // The file has a separator, so a group wrongly taken for a real one would show up as a new
    // folder in front of it.
    for (const char* group : {"", " ", "      ", "<Default>"}) {
        NetscapeExport r = addnetscapebookmark(file, std::vector{bm("http://x/", "x", group)});
        EXPECT_EQ(r.text, crlf({"<DL><p>", "<DT><A HREF=\"http://x/\">x</A>", "<HR>"})) << '[' << group << ']';
    }
}

// The rows fit one rule: a group counts when it sorts after a string of that many blanks and is
// not exactly <Default>. A shorter run of blanks sorts before a longer one, so seven blanks pass a
// limit of six while six do not. A tab sorts before a blank and fails. Bytes compare as unsigned,
// so a name starting with C3 passes.
TEST(ExportGroup, SortsAfterTheBlanksAndIsNotTheDefault) {
    struct {
        const char* group;
        std::size_t blanks;
        bool isGroup;
    } const cases[] = {
        {"", 6, false},
        {"      ", 6, false},
        {"       ", 6, true},
        {"     ", 5, false},
        {"      ", 5, true},
        {" x", 6, true},
        {"\t", 6, false},
        {"Work", 6, true},
        {"<Default>", 6, false},
        {"<Default> ", 6, true},
        {"\xC3\x9C"
         "ber",
         6, true},
        {"!", 5, true},
    };
    // The brackets make the number of blanks in a failing group visible.
    for (const auto& c : cases) EXPECT_EQ(isExportGroup(c.group, c.blanks), c.isGroup) << '[' << c.group << ']';
}

TEST(NetscapeWriter, WithNoPlaceNothingIsWrittenAndTheCallerIsTold) {
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"no list at all", crlf({"<TITLE>T</TITLE>", "<H1>T</H1>"})},
        {"an indented list is no root list", crlf({"  <DL><p>", "  </DL><p>"})},
    };
    // One bookmark for the root list and one for a new folder, so both ways of finding a place are
    // tried on each file.
    const std::vector<Bookmark> bookmarks{bm("http://r/", "r"), bm("http://w/", "w", "Work")};
    for (const auto& c : cases) {
        NetscapeExport r = addnetscapebookmark(c.file, bookmarks);
        EXPECT_EQ(r.written, 0u) << c.what;
        // The indexes refer to the caller's list and are expected in ascending order.
        EXPECT_EQ(r.notWritten, (std::vector<std::size_t>{0, 1})) << c.what;
    }
    // A file without lists is read flat: a folder with a list would take its links' folders away.
    const std::string flat =
        crlf({"<DT><H3>News</H3>", "<DT><A HREF=\"http://n/\">n</A>", "<HR>", "<DT><A HREF=\"http://m/\">m</A>"});
    // This file has a separator, yet Work is still refused: without a root list a separator does
    // not make a place for a new folder.
    NetscapeExport r = addnetscapebookmark(flat, bookmarks);
    EXPECT_EQ(r.written, 0u);
    EXPECT_EQ(r.notWritten, (std::vector<std::size_t>{0, 1}));
}

// A CR LF pair is one line end, but LF followed by CR is two, with an empty line between them. An
// end after the last line does not open another line, and empty text has no lines at all. The
// explicit length in the last row keeps the NUL inside the view; the text from there on is not
// split.
TEST(SplitLines, EveryLineEndAndTheLastLine) {
    const struct {
        std::string_view text;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string_view("a\nb\0c\n", 6), {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

} // namespace
} // namespace ql
