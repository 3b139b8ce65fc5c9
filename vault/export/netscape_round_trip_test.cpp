// Files written by the Netscape writer, read back by the import's reader: every bookmark comes back
// with its address, description and group, whatever the file's shape and the texts hold.
#include <vault/export/netscape_writer.h>
#include <vault/import/netscape_bookmarks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ql {
namespace {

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
    const std::vector<Bookmark> exported = {
        {"http://news.example/a?x=1&y=2", "News & \"quotes\" <b>", "user", "secret", "News"},
        {"http://work.example/", "Work", "", "", "Work"},
        {"http://café.example/", "Café Ελληνικά 中文", "", "", "Reisen"},
        {"http://root.example/", "Root", "", "", ""},
        {"http://news2.example/", "News", "", "", "News"}, // a description equal to a group's name
        {"http://bar2.example/", "Bar 2", "", "", "Bookmarks bar"},
        {"http://title.example/", "A title\r\nover two lines\n", "", "", "Work"}, // a page title as a browser gave it
    };
    for (const char* file : {kFirefox, kChromium, kNetscape4}) {
        const std::vector<NetscapeBookmark> before = LoadNSBookmarks(file).bookmarks();
        const NetscapeExport out = addnetscapebookmark(file, exported);
        ASSERT_TRUE(out.notWritten.empty());
        const std::vector<NetscapeBookmark> after = LoadNSBookmarks(out.text).bookmarks();
        for (const NetscapeBookmark& b : before)
            EXPECT_NE(std::find(after.begin(), after.end(), b), after.end()) << "kept: " << b.address;
        for (const Bookmark& b : exported) {
            const NetscapeBookmark expected{b.site, b.group, b.description};
            EXPECT_NE(std::find(after.begin(), after.end(), expected), after.end())
                << "exported: " << b.site << " into\n"
                << out.text;
        }
        EXPECT_EQ(after.size(), before.size() + exported.size()) << "nothing else";
    }
}

} // namespace
} // namespace ql
