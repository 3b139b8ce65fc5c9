#include "netscape_bookmarks.h"

#include <gtest/gtest.h>

#include <memory>

namespace ql {

void PrintTo(const NetscapeBookmark& b, std::ostream* os) {
    *os << '[' << b.address << " | " << b.group << " | " << b.description << ']';
}

namespace {

using Rows = std::vector<NetscapeBookmark>;

Rows read(std::string_view f) { return LoadNSBookmarks(std::string(f)).bookmarks(); }

// A literal with the NUL characters inside it.
template <std::size_t N> std::string bytes(const char (&s)[N]) { return std::string(s, N - 1); }

// Lines joined by an end of line.
std::string file(const std::vector<std::string>& lines, const std::string& eol) {
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
}

TEST(NetscapeFile, Netscape4WithCrLfAndTheSystemCodePage) {
    const std::string f = file(
        {
            "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
            "<!-- This is an automatically generated file.",
            "It will be read and overwritten.",
            "Do Not Edit! -->",
            "<TITLE>Bookmarks for John</TITLE>",
            "<H1>Bookmarks for John</H1>",
            "",
            "<DL><p>",
            "    <DT><A HREF=\"http://top.example/\" ADD_DATE=\"924536278\" LAST_VISIT=\"0\">Top</A>",
            "    <DT><H3 ADD_DATE=\"924536278\">Caf\xe9s</H3>",
            "<DL><p>",
            "    <DT><A HREF=\"http://cafe.example/\" ADD_DATE=\"1\">Le caf\xe9</A>",
            "<DD>A description line",
            "    <DT><A HREF=\"file:///C|/local.htm\" ADD_DATE=\"1\">Local</A>",
            "    <DT><A HREF=\"FILE:///C|/upper.htm\" ADD_DATE=\"1\">Upper</A>",
            "</DL><p>",
            "    <HR>",
            "    <DT><A HREF=\"http://after.example/\">After</A>",
            "</DL><p>",
        },
        "\r\n");
    EXPECT_EQ(read(f), (Rows{
                           {"http://top.example/", "", "Top"},
                           {"http://cafe.example/", "Caf\xc3\xa9s", "Le caf\xc3\xa9"},
                           {"FILE:///C|/upper.htm", "Caf\xc3\xa9s", "Upper"},
                           {"http://after.example/", "", "After"},
                       }));
}

TEST(NetscapeFile, FirefoxWithLfSeparatorsIconsEntitiesAndNesting) {
    const std::string icon = "data:image/png;base64," + std::string(6000, 'Q') + "==";
    const std::string f = file(
        {
            "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
            "<!-- This is an automatically generated file.",
            "     It will be read and overwritten.",
            "     DO NOT EDIT! -->",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
            "<meta http-equiv=\"Content-Security-Policy\"",
            "      content=\"default-src 'self'; script-src 'none'; img-src data: *; object-src 'none'\"></meta>",
            "<TITLE>Bookmarks</TITLE>",
            "<H1>Bookmarks Menu</H1>",
            "",
            "<DL><p>",
            "    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks Toolbar</H3>",
            "    <DL><p>",
            "        <DT><A HREF=\"https://www.mozilla.org/about/\" ADD_DATE=\"1\" ICON_URI=\"https://www.mozilla.org/"
            "favicon.ico\" ICON=\"" +
                icon + "\">About &amp; more</A>",
            "        <DT><H3 ADD_DATE=\"1\">News &amp; Views</H3>",
            "        <DL><p>",
            "            <DT><A HREF=\"https://n.example/?a=1&amp;b=2\" ADD_DATE=\"1\">&lt;b&gt; &quot;q&quot; "
            "it&#39;s &#x263A; &#9731; &bogus; &amp</A>",
            "        </DL><p>",
            "        <HR>        <DT><A HREF=\"https://after-separator.example/\" ADD_DATE=\"1\">Toolbar again</A>",
            "    </DL><p>",
            "    <HR>    <HR>    <DT><A HREF=\"https://menu.example/\">Menu</A>",
            "    <DT><A HREF=\"https://m\xc3\xbcnchen.example/\">M\xc3\xbcnchen</A>",
            "</DL>",
        },
        "\n");
    EXPECT_EQ(read(f), (Rows{
                           {"https://www.mozilla.org/about/", "Bookmarks Toolbar", "About & more"},
                           {"https://n.example/?a=1&b=2", "News & Views",
                            "<b> \"q\" it's \xe2\x98\xba \xe2\x98\x83 &bogus; &amp"},
                           {"https://after-separator.example/", "Bookmarks Toolbar", "Toolbar again"},
                           {"https://menu.example/", "", "Menu"},
                           {"https://m\xc3\xbcnchen.example/", "", "M\xc3\xbcnchen"},
                       }));
}

TEST(NetscapeFile, ChromiumWithCrLfAndFourBlankIndent) {
    const std::string f = file(
        {
            "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
            "<!-- This is an automatically generated file.",
            "     It will be read and overwritten.",
            "     DO NOT EDIT! -->",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
            "<TITLE>Bookmarks</TITLE>",
            "<H1>Bookmarks</H1>",
            "<DL><p>",
            "    <DT><H3 ADD_DATE=\"1600000000\" LAST_MODIFIED=\"1600000001\" PERSONAL_TOOLBAR_FOLDER=\"true\">"
            "Bookmarks bar</H3>",
            "    <DL><p>",
            "        <DT><A HREF=\"https://example.com/\" ADD_DATE=\"1600000000\" ICON=\"data:image/png;base64,"
            "iVBORw0KGgo=\">Example \xe2\x80\x93 Domain</A>",
            "        <DT><H3 ADD_DATE=\"1600000000\" LAST_MODIFIED=\"0\">Work</H3>",
            "        <DL><p>",
            "            <DT><A HREF=\"https://work.example/\" ADD_DATE=\"1600000000\">Work site</A>",
            "        </DL><p>",
            "    </DL><p>",
            "    <DT><H3 ADD_DATE=\"1600000000\">Other bookmarks</H3>",
            "    <DL><p>",
            "        <DT><A HREF=\"https://other.example/\" ADD_DATE=\"1600000000\"></A>",
            "    </DL><p>",
            "</DL><p>",
        },
        "\r\n");
    EXPECT_EQ(read(f), (Rows{
                           {"https://example.com/", "Bookmarks bar", "Example \xe2\x80\x93 Domain"},
                           {"https://work.example/", "Work", "Work site"},
                           {"https://other.example/", "Other bookmarks", ""},
                       }));
}

TEST(NetscapeFile, LineRulesOfTheReader) {
    const struct {
        const char* what;
        std::string text;
        Rows rows;
    } cases[] = {
        {"the link after a folder's end has no group",
         file({"<DT><H3>News</H3>", "<DL><p>", "<DT><A HREF=\"http://a/\">A</A>", "</DL><p>",
               "<DT><A HREF=\"http://b/\">B</A>"},
              "\r\n"),
         {{"http://a/", "News", "A"}, {"http://b/", "", "B"}}},
        {"without lists the folder line read last counts",
         file({"<DT><H3>News</H3>", "<DT><A HREF=\"http://a/\">A</A>", "<DT><H3>Sport</H3>",
               "<DT><A HREF=\"http://b/\">B</A>"},
              "\n"),
         {{"http://a/", "News", "A"}, {"http://b/", "Sport", "B"}}},
        {"tags in lower case are no link", file({"<dt><a href=\"http://a/\">A</a>"}, "\n"), {}},
        {"indent by tabs and blanks", file({" \t <DT><A HREF=\"http://a/\">A</A> \t"}, "\n"), {{"http://a/", "", "A"}}},
        {"a link without a closing quote adds nothing", file({"<DT><A HREF=\"http://a/>A</A>"}, "\n"), {}},
        {"a link without </A has no description", file({"<DT><A HREF=\"http://a/\">A"}, "\n"), {{"http://a/", "", ""}}},
        {"a description with > keeps what follows it",
         file({"<DT><A HREF=\"http://a/\">x>y</A>"}, "\n"),
         {{"http://a/", "", "y"}}},
        {"a folder name running into the next line keeps the group",
         file({"<DL><p>", "<DT><H3>News</H3>", "<DL><p>", "<DT><H3>Half", "name</H3>", "<DL><p>",
               "<DT><A HREF=\"http://a/\">A</A>"},
              "\n"),
         {{"http://a/", "News", "A"}}},
        {"lone CR line ends",
         "<DL><p>\r<DT><H3>G</H3>\r<DL><p>\r<DT><A HREF=\"http://a/\">A</A>\r",
         {{"http://a/", "G", "A"}}},
        {"a byte-order mark makes it UTF-8",
         "\xEF\xBB\xBF<DT><A HREF=\"http://a/\">\xc3\xa9</A>",
         {{"http://a/", "", "\xc3\xa9"}}},
        {"no declaration: the system code page",
         "<DT><A HREF=\"http://a/\">\xc3\xa9</A>",
         {{"http://a/", "", "\xc3\x83\xc2\xa9"}}},
        {"an unmatched list end is harmless",
         file({"</DL><p>", "<DT><A HREF=\"http://a/\">A</A>"}, "\n"),
         {{"http://a/", "", "A"}}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.rows) << c.what;
}

// The links view the text they keep, decoded where it stands: long decoded addresses stay whole
// after the caller's bytes are gone and the result has moved.
TEST(NetscapeFile, LinksOutliveTheFileAndMoves) {
    Rows expected;
    std::string f = "<DL><p>\n";
    for (std::size_t n : {40000, 40000, 100000, 3, 70000}) {
        const std::string path(n, static_cast<char>('a' + expected.size()));
        f += "<DT><A HREF=\"http://x/?" + path + "&amp;" + path + "\">" + std::to_string(n) + " more</A>\n";
        expected.push_back({"http://x/?" + path + "&" + path, "", std::to_string(n) + " more"});
    }
    auto bytes = std::make_unique<std::string>(f + "</DL><p>\n");
    NetscapeLinks read = LoadNSBookmarks(*bytes);
    bytes.reset();
    const NetscapeLinks moved = std::move(read);
    EXPECT_EQ(moved.bookmarks(), expected);
}

TEST(NetscapeFile, LinkDescriptionFindsTheTextBeforeTheFirstEndTag) {
    const struct {
        const char* u;
        const char* description;
    } cases[] = {
        {"http://a/\">Text</A>", "Text"}, {"http://a/\"></A>", ""}, {"http://a/\">no end", ""}, {"</A>", ""},
        {"x\">a</A>b</A>", "a"},          {"no gt</A>", ""},        {"\">one>two</A>", "two"},  {"\">lower</a>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkDescription(c.u), c.description) << c.u;
}

TEST(NetscapeFile, CharacterReferences) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&lt;&gt;&quot;&apos;&#39;", "<>\"''"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#0; &#xD800; &#x110000;", "&#0; &#xD800; &#x110000;"},
        {"&unknown; & &;", "&unknown; & &;"},
        {"&amp;amp;", "&amp;"},
        {"&nbsp;", "\xc2\xa0"},
        {"trailing &", "trailing &"},
        {"&#233;", "\xc3\xa9"},
        {"&AMP;", "&AMP;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeHtmlCharacters(c.in), c.out) << c.in;
        // The reader decodes where the text stands in the file, address and link text alike.
        const std::string in = c.in;
        EXPECT_EQ(read("<DT><A HREF=\"" + in + "\">" + in + "</A>\n<DT><A HREF=\"x\">" + in + "</A>"),
                  (Rows{{c.out, "", c.out}, {"x", "", c.out}}))
            << c.in;
    }
    // Tags are found before anything is decoded: a "&lt;/A" in an address ends nothing.
    EXPECT_EQ(read("<DT><A HREF=\"http://a/?q=&lt;/A&gt;\">Text</A>"), (Rows{{"http://a/?q=</A>", "", "Text"}}));
}

TEST(NetscapeFile, Utf8Declarations) {
    EXPECT_TRUE(bookmarkFileIsUtf8("<META CONTENT=\"text/html; charset=UTF-8\">\n<DL>"));
    EXPECT_TRUE(bookmarkFileIsUtf8("<meta charset = \"utf8\">"));
    EXPECT_TRUE(bookmarkFileIsUtf8("\xEF\xBB\xBF<DL>"));
    EXPECT_FALSE(bookmarkFileIsUtf8("<META CONTENT=\"text/html; charset=windows-1252\">"));
    EXPECT_FALSE(bookmarkFileIsUtf8("<DL><p>\n<DT><A HREF=\"http://a/?charset=utf-8\">A</A>"))
        << "only the heading declares";
}

TEST(NetscapeFile, FoldersAsTheListsNestThem) {
    const struct {
        const char* what;
        std::string text;
        Rows rows;
    } cases[] = {
        {"lists written in lower case nest",
         file({"<dl><p>", "<DT><H3>News</H3>", "<dl><p>", "<DT><A HREF=\"http://a/\">A</A>", "</dl><p>",
               "<DT><A HREF=\"http://b/\">B</A>", "</dl><p>"},
              "\n"),
         {{"http://a/", "News", "A"}, {"http://b/", "", "B"}}},
        {"a '>' inside a quoted attribute does not end the folder tag",
         file({"<DL><p>", "<DT><H3 ICON=\"a>b\">News</H3>", "<DL><p>", "<DT><A HREF=\"http://a/\">A</A>"}, "\n"),
         {{"http://a/", "News", "A"}}},
        {"a '<DL>' in a link's text is no list",
         file({"<DT><H3>News</H3>", "<DT><A HREF=\"http://a/\">x <DL> y</A>", "<DT><A HREF=\"http://b/\">B</A>"}, "\n"),
         {{"http://a/", "News", " y"}, {"http://b/", "News", "B"}}},
        {"a NUL is a byte like any other",
         bytes("<DL><p>\n<DT><A HREF=\"http://a/\">A\0</A>\0\n\0<DT><A HREF=\"http://b/\">B</A>\n"),
         {{"http://a/", "", std::string("A\0", 2)}, {"http://b/", "", "B"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.rows) << c.what;
}

// A link line without "</A" has an empty description that still views the file's text.
TEST(NetscapeFile, AMissingLinkTextIsAnEmptyViewOfTheLine) {
    for (const std::string_view u : {"http://a/\">no end", "http://a/\"", "no gt</A>", "</A>"}) {
        const std::string_view text = LinkDescription(u);
        EXPECT_TRUE(text.empty()) << u;
        EXPECT_EQ(text.data(), u.data() + u.size()) << u;
    }
}

TEST(NetscapeFileRemoval, TakesOutEveryLinkLineOfTheAddresses) {
    const std::string before = file(
        {
            "<DL><p>",
            "    <DT><H3>News</H3>",
            "    <DL><p>",
            "        <DT><A HREF=\"http://a/\">A</A>",
            "<DD>A's description",
            "        <DT><A HREF=\"http://b/?x=1&amp;y=2\">B</A>",
            "    </DL><p>",
            "    <HR>    <DT><A HREF=\"http://a/\">A again</A>",
            "    <DT><A HREF=\"HTTP://A/\">Other case</A>",
            "</DL><p>",
        },
        "\n");
    const std::optional<std::string> after = removeLinkLines(before, {"http://a/", "http://b/?x=1&y=2"});
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, file(
                          {
                              "<DL><p>",
                              "    <DT><H3>News</H3>",
                              "    <DL><p>",
                              "<DD>A's description",
                              "    </DL><p>",
                              "    <HR>",
                              "    <DT><A HREF=\"HTTP://A/\">Other case</A>",
                              "</DL><p>",
                          },
                          "\r\n"));
    EXPECT_EQ(read(*after), (Rows{{"HTTP://A/", "", "Other case"}}));
}

TEST(NetscapeFileRemoval, NothingToTakeOutMeansNothingToWrite) {
    const std::string f = "<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n</DL><p>\n";
    EXPECT_FALSE(removeLinkLines(f, {}));
    EXPECT_FALSE(removeLinkLines(f, {"http://other/"}));
    EXPECT_FALSE(removeLinkLines(f, {"HTTP://A/"})) << "addresses compare exactly";
}

// What stays is read as it was read before: the same folders, the same encoding.
TEST(NetscapeFileRemoval, TheRestOfTheFileReadsAsBefore) {
    const struct {
        const char* what;
        std::string text;
        std::string gone;
    } cases[] = {
        {"a file without lists, with '<DL>' in the link taken out",
         file({"<DT><H3>News</H3>", "<DT><A HREF=\"http://a/\">x <DL> y</A>", "<DT><A HREF=\"http://b/\">B</A>"}, "\n"),
         "http://a/"},
        {"a declaration after the first link",
         file({"<TITLE>T</TITLE>", "<DT><A HREF=\"http://a/\">A</A>", "<DD>charset=utf-8", "<DL><p>",
               "<DT><H3>Caf\xc3\xa9</H3>", "<DL><p>", "<DT><A HREF=\"http://b/\">B</A>"},
              "\r\n"),
         "http://a/"},
        {"a declaration after the first link, code page",
         file({"<TITLE>T</TITLE>", "<DT><A HREF=\"http://a/\">A</A>", "<DD>charset=windows-1252", "<DL><p>",
               "<DT><H3>Caf\xe9</H3>", "<DL><p>", "<DT><A HREF=\"http://b/\">B</A>"},
              "\r\n"),
         "http://a/"},
        {"a long first link",
         file({"<DT><A HREF=\"http://a/\">" + std::string(70000, 'x') + "</A>", "<DD>charset=utf-8",
               "<DT><A HREF=\"http://b/\">\xc3\xa9</A>"},
              "\n"),
         "http://a/"},
    };
    for (const auto& c : cases) {
        Rows kept = read(c.text);
        std::erase_if(kept, [&](const NetscapeBookmark& b) { return b.address == c.gone; });
        const std::optional<std::string> after = removeLinkLines(c.text, {c.gone});
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(read(*after), kept) << c.what;
        EXPECT_EQ(bookmarkFileIsUtf8(*after), bookmarkFileIsUtf8(c.text)) << c.what;
    }
}

TEST(NetscapeFileRemoval, KeepsTheFilesEncoding) {
    const std::string ansi = "<DT><A HREF=\"http://caf\xe9/\">x</A>\r\n<DT><A HREF=\"http://b/\">\xe9</A>\r\n";
    EXPECT_EQ(removeLinkLines(ansi, {"http://caf\xc3\xa9/"}), "<DT><A HREF=\"http://b/\">\xe9</A>\r\n");
    const std::string bom = "\xEF\xBB\xBF<DT><A HREF=\"http://caf\xc3\xa9/\">x</A>\n<DT><A HREF=\"http://b/\">B</A>";
    EXPECT_EQ(removeLinkLines(bom, {"http://b/"}), "\xEF\xBB\xBF<DT><A HREF=\"http://caf\xc3\xa9/\">x</A>\r\n");
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Every cut-off form of a file holding each kind of line reads without fault and finds no more than the whole.
TEST(NetscapeFile, EveryPrefixOfAFileReadsSafely) {
    const std::string f =
        "\xEF\xBB\xBF<META CONTENT=\"charset=UTF-8\">\r\n<DL><p>\r\n<DT><H3 A=\"1\">F &amp; G</H3>\r\n"
        "<DL><p>\r<HR> <DT><A HREF=\"http://a/?x&amp;y\" ICON=\"data:x\">T &#9731;</A>\n<DD>d\r\n"
        "<DT><A HREF=\"file:x\">f</A>\r\n</DL><p>\r\n<DT><A HREF=\"http://b/\">B</A>\r\n</DL>";
    const std::size_t whole = LoadNSBookmarks(f).size();
    ASSERT_EQ(whole, 2u);
    for (std::size_t n = 0; n <= f.size(); ++n) {
        const std::string_view prefix(f.data(), n);
        EXPECT_LE(LoadNSBookmarks(std::string(prefix)).size(), whole) << n;
        const std::optional<std::string> removed = removeLinkLines(prefix, {"http://a/?x&y", "http://b/"});
        if (removed) {
            EXPECT_EQ(read(*removed).size(), 0u) << n;
        }
    }
}

} // namespace
} // namespace ql
