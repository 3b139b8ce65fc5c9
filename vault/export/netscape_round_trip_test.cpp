// Files written by the Netscape writer, read back by the import's reader: every bookmark comes back
// with its address, description and group, whatever the file's shape and the texts hold.
#include <vault/export/netscape_round_trip.h>
#include <vault/export/netscape_writer.h>
#include <vault/import/netscape_bookmarks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ql {
namespace {

// Puts bookmarks into bookmark files with the writer and reads the result back with the import's
// reader. The first test compares the entries itself, on three files shaped like those of real
// browsers. The other two pass their files to netscapeRoundTripFault, which also takes links out
// again and answers with an empty string when everything held. One of them uses fixed files of
// awkward shape, the other 3000 files put together from a fixed seed.
const char* const kFirefox = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                             "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n<DL><p>\n"
                             "    <DT><H3 ADD_DATE=\"1\">News</H3>\n    <DL><p>\n"
                             "        <DT><A HREF=\"http://old.example/\">Old</A>\n    </DL><p>\n"
                             "    <HR>    <DT><A HREF=\"http://after-hr.example/\">After</A>\n</DL><p>\n";
// Chromium: CR LF, no separator, the bookmarks bar as a folder.
const char* const kChromium = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
                              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
                              "<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n<DL><p>\r\n"
                              "    <DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\r\n    <DL><p>\r\n"
                              "        <DT><A HREF=\"http://bar.example/\">Bar</A>\r\n    </DL><p>\r\n</DL><p>\r\n";

// Netscape 4: CR LF and no charset, so the file is in the system's code page.
const char* const kNetscape4 =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n"
    "<DL><p>\r\n    <DT><H3 ADD_DATE=\"1\">News</H3>\r\n    <DL><p>\r\n    </DL><p>\r\n"
    "    <HR>\r\n</DL><p>\r\n";

TEST(NetscapeRoundTrip, TheReaderFindsWhatTheWriterPut) {
    // News and Bookmarks bar exist in some of the files, while Work and Reisen exist in none and
    // need a new folder. The writer inserts from the last bookmark to the first, so the title over
    // two lines creates Work and the earlier Work bookmark then joins that folder. The line breaks
    // in the title must come back too, although the file is read line by line.
    const std::vector<Bookmark> exported = {
        {"http://news.example/a?x=1&y=2", "News & \"quotes\" <b>", "user", "secret", "News"},
        {"http://work.example/", "Work", "", "", "Work"},
        {"http://café.example/", "Café Ελληνικά 中文", "", "", "Reisen"},
        {"http://root.example/", "Root", "", "", ""},
        {"http://news2.example/", "News", "", "", "News"}, // a description equal to a group's name
        {"http://bar2.example/", "Bar 2", "", "", "Bookmarks bar"},
        {"http://title.example/", "A title\r\nover two lines\n", "", "", "Work"}, // a page title as a browser gave it
    };
    // The third file declares no charset, so the Greek and Chinese text has to survive even where
    // the system code page lacks the characters; the writer then uses numeric references.
    for (const char* file : {kFirefox, kChromium, kNetscape4}) {
        const std::vector<NetscapeBookmark> before = LoadNSBookmarks(file).bookmarks();
        const NetscapeExport out = addnetscapebookmark(file, exported);
        // Stops the test here, since the checks below expect every bookmark to be in the file.
        ASSERT_TRUE(out.notWritten.empty());
        const std::vector<NetscapeBookmark> after = LoadNSBookmarks(out.text).bookmarks();
        for (const NetscapeBookmark& b : before)
            EXPECT_NE(std::find(after.begin(), after.end(), b), after.end()) << "kept: " << b.address;
        for (const Bookmark& b : exported) {
            // The fields change order: a Bookmark has its group last, a NetscapeBookmark has it
            // before the description. User name and password have no place in the file and are not
            // compared.
            const NetscapeBookmark expected{b.site, b.group, b.description};
            EXPECT_NE(std::find(after.begin(), after.end(), expected), after.end())
                << "exported: " << b.site << " into\n"
                << out.text;
        }
        // The lookups above would not notice a link that was doubled or made up; the count does.
        // For the Firefox file it is 2 + 7 = 9.
        EXPECT_EQ(after.size(), before.size() + exported.size()) << "nothing else";
    }
}

// A literal with the NUL characters inside it.
template <std::size_t N> std::string bytes(const char (&s)[N]) { return std::string(s, N - 1); }

// Files of the shapes that went wrong: the old links keep their folders, the exported ones read back
// in theirs, and the text in the file's encoding.
TEST(NetscapeRoundTrip, FilesOfEveryShapeKeepTheirLinksFolders) {
    // Several rows aim at one choice of the writer's. A separator in the heading is passed over,
    // as a folder put there would stand before the charset line. A separator between a folder line
    // and its list is passed over as well, since a new folder there would come between the two. In
    // the last row the first list belongs to News, so the bookmark without a group has to go into
    // the second one.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"lists in lower case", "<dl><p>\n<DT><H3>News</H3>\n<dl><p>\n<DT><A HREF=\"http://old/\">Old</A>\n</dl><p>\n"
                                "<DT><A HREF=\"http://top/\">Top</A>\n<HR>\n</dl><p>\n"},
        {"a '>' in a folder's attribute",
         "<DL><p>\n<DT><H3 ICON=\"a>b\">News</H3>\n<DL><p>\n<DT><A HREF=\"http://old/\">Old</A>\n</DL><p>\n</DL><p>\n"},
        {"UTF-8 declared with blanks", "<META CONTENT=\"text/html; charset = UTF-8\">\n<DL><p>\n</DL><p>\n"},
        {"UTF-8 declared as utf8", "<META CONTENT=\"text/html; charset=utf8\">\n<DL><p>\n</DL><p>\n"},
        {"UTF-8 in a meta charset", "<meta charset=\"utf-8\">\n<DL><p>\n<HR>\n</DL><p>\n"},
        {"a NUL before links", bytes("<DL><p>\n\0\n<DT><H3>News</H3>\n<DL><p>\n<DT><A HREF=\"http://old/\">Old</A>\n"
                                     "</DL><p>\n<DT><A HREF=\"http://after/\">\0After</A>\n</DL><p>\n")},
        {"a folder waiting for its list across a separator",
         "<DL><p>\n<DT><H3>News</H3>\n<HR>\n<DL><p>\n<DT><A HREF=\"http://old/\">Old</A>\n</DL><p>\n</DL><p>\n"},
        {"a separator in the heading", "<HR>\n<META charset=utf-8>\n<DL><p>\n<DT><H3>Caf\xc3\xa9</H3>\n<DL><p>\n"
                                       "<DT><A HREF=\"http://old/\">Old</A>\n</DL><p>\n</DL><p>\n"},
        {"the first list in the first column is a folder's",
         "<DT><H3>News</H3>\n<DL><p>\n<DT><A HREF=\"http://old/\">Old</A>\n</DL><p>\n<DL><p>\n</DL><p>\n"},
    };
    // The second group must match a folder stored as UTF-8 bytes in the row that has one, and gets
    // a new folder in the others.
    const std::vector<Bookmark> exported = {
        {"http://caf\xc3\xa9.example/", "Caf\xc3\xa9", "", "", "News"},
        {"http://new.example/", "Caf\xc3\xa9 \xe4\xb8\xad", "", "", "Caf\xc3\xa9"},
        {"http://root.example/", "Root", "", "", ""},
    };
    for (const auto& c : cases) {
        // Takes out the first link of the file. The three rows about declaring UTF-8 hold no
        // links, so there the removal has nothing to take.
        EXPECT_EQ(netscapeRoundTripFault(c.file, exported, [](std::size_t k) { return k == 0; }), "") << c.what;
        // The check above accepts bookmarks that the writer reports as not written, so a writer
        // that placed none could pass it. Here the count must show that each found a place.
        const NetscapeExport out = addnetscapebookmark(c.file, exported);
        EXPECT_EQ(out.written, exported.size()) << c.what << "\n" << out.text;
    }
}

// Files put together at random from the lines that matter, with bookmarks at random: no link moves.
TEST(NetscapeRoundTrip, RandomFilesAndBookmarks) {
    // Besides well-formed lines there are a folder name and an address that are never closed, a
    // list tag inside a link's text, charset words outside a META tag, and the same name both as
    // one byte and as UTF-8. The NUL is built with a count, because a string made from the literal
    // "\0" would be empty.
    const std::vector<std::string> pieces = {"<DL><p>",
                                             "    <DL><p>",
                                             "<dl><p>",
                                             "</DL><p>",
                                             "    </dl><p>",
                                             "<HR>",
                                             "  <hr>",
                                             "<DT><H3 ADD_DATE=\"1\">News</H3>",
                                             "<DT><H3 ICON=\"a>b\">Work</H3>",
                                             "<DT><H3>Caf\xe9</H3>",
                                             "<DT><H3>Caf\xc3\xa9</H3>",
                                             "<DT><H3>Half",
                                             "<DT><H3></H3>",
                                             "<dt><h3>News</h3>",
                                             "<DT><H3>a<b</H3>",
                                             "<DT><A HREF=\"http://a/\">A</A>",
                                             "    <DT><A HREF=\"http://b/?x&amp;y\">B &lt;</A>",
                                             "<HR><DT><A HREF=\"http://c/\">C",
                                             "<DT><A HREF=\"http://d/\">x <DL> y</A>",
                                             "<DT><A HREF=\"http://\xe9/\">\xe9</A>",
                                             "<DT><A HREF=\"file:///x\">f</A>",
                                             "<DT><A HREF=\"http://e/",
                                             "<DD>text",
                                             "<DD>charset=utf-8",
                                             "<META charset=\"utf-8\">",
                                             "<META CONTENT=\"charset = windows-1252\">",
                                             "<TITLE>x</TITLE>",
                                             std::string(1, '\0'),
                                             "",
                                             "\t"};
    const std::vector<std::string> sites = {"http://n/",    "http://caf\xc3\xa9/", "file:///z", "http://a/",
                                            "x\"y<z>&amp;", "line\r\nbreak",       ""};
    // These try the edge of isExportGroup with six blanks. Six blanks are not greater than six
    // blanks and so count as no group, while seven are greater and get a folder of their own. A
    // text starting with a tab sorts before a blank and is no group; "  News" is one, since its
    // third character sorts after a blank.
    const std::vector<std::string> groups = {
        "",      "News", "Work", "Caf\xc3\xa9",           "<Default>", "      ", "       ", "  News",
        "New&s", "a<b",  "a",    "\xc4\x81 \xe4\xb8\xad", "Half",      "\t x"};
    // Drawn anew for each line, so one file can mix all three. A lone CR followed by an empty
    // piece with LF joins into a single CR LF.
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    // The fixed seed gives the same sequence of numbers in every run.
    std::uint32_t state = 11;
    const auto below = [&](std::size_t n) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the overflow is harmless. The
        // lowest bits of such a generator repeat after few steps, which is why the result is taken
        // from bit 8 up; n must not be zero.
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>((state >> 8) % n);
    };
    for (int round = 0; round < 3000; ++round) {
        // About one file in eight starts with the UTF-8 byte order mark, which must stay at the
        // very front.
        std::string file = below(8) == 0 ? "\xEF\xBB\xBF" : "";
        // Gives 0 to 13 lines, so empty files and files without a list come up too; the writer
        // puts nothing into those.
        for (std::size_t n = below(14); n-- > 0;) file += pieces[below(pieces.size())] + ends[below(ends.size())];
        std::vector<Bookmark> exported;
        for (std::size_t n = below(5); n-- > 0;)
            exported.push_back(
                {sites[below(sites.size())], groups[below(groups.size())], "", "", groups[below(groups.size())]});
        // Eight bits decide which links go, and link k uses bit k % 8. With pick = 5, bits 0 and 2
        // are set, so links 0, 2, 8 and 10 are taken out. Removal works by address, so other links
        // with the same address go with them.
        const unsigned pick = static_cast<unsigned>(below(256));
        // Stops at the first round that fails and prints its file, which can then be made a fixed
        // case above.
        ASSERT_EQ(netscapeRoundTripFault(file, exported, [&](std::size_t k) { return (pick >> (k % 8)) & 1u; }), "")
            << "round " << round << ", file:\n"
            << file;
    }
}

} // namespace
} // namespace ql
