// The bookmark file for any browser: its exact bytes, its texts escaped, no secrets in it, and every
// bookmark read back in its folder by the project's own reader.
#include "netscape_writer.h"

#include <vault/import/netscape_bookmarks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace ql {
namespace {

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) (out += line) += "\r\n";
    return out;
}

Bookmark bm(std::string site, std::string description, std::string group = "") {
    return Bookmark{std::move(site), std::move(description), "user-name-7", "pass-word-7", std::move(group)};
}

// The whole file around the lines of its root list.
std::string file(std::initializer_list<std::string_view> body) {
    std::string out = crlf({
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
        "<TITLE>Bookmarks</TITLE>",
        "<H1>Bookmarks</H1>",
        "<DL><p>",
    });
    out += crlf(body);
    out += crlf({"</DL><p>"});
    return out;
}

TEST(BookmarkFile, UngroupedFirstThenAFolderPerGroupInTheOrderOfTheList) {
    const std::vector<Bookmark> list{
        bm("http://w1/", "W1", "Work"),      bm("http://p1/", "P1"),
        bm("http://n1/", "N1", "News"),      bm("http://w2/", "W2", "Work"),
        bm("http://d1/", "D1", "<Default>"), bm("http://b1/", "B1", "      "),
        bm("http://n2/", "N2", "News"),
    };
    EXPECT_EQ(netscapeBookmarkFile(list), file({
                                              "<DT><A HREF=\"http://p1/\">P1</A>",
                                              "<DT><A HREF=\"http://d1/\">D1</A>",
                                              "<DT><A HREF=\"http://b1/\">B1</A>",
                                              "<DT><H3 FOLDED ADD_DATE=\"924536278\">Work</H3>",
                                              "<DL><p>",
                                              "<DT><A HREF=\"http://w1/\">W1</A>",
                                              "<DT><A HREF=\"http://w2/\">W2</A>",
                                              "</DL><p>",
                                              "<DT><H3 FOLDED ADD_DATE=\"924536278\">News</H3>",
                                              "<DL><p>",
                                              "<DT><A HREF=\"http://n1/\">N1</A>",
                                              "<DT><A HREF=\"http://n2/\">N2</A>",
                                              "</DL><p>",
                                          }));
}

TEST(BookmarkFile, NothingSelectedIsAnEmptyFileThatBrowsersStillRead) { EXPECT_EQ(netscapeBookmarkFile({}), file({})); }

TEST(BookmarkFile, TextsAreEscapedAndUtf8StaysAsItIs) {
    const std::vector<Bookmark> list{
        bm("http://q/?a=1&b=\"2\"", "Fish & <Chips>", "R&D <lab>"),
        bm("http://u/\xC3\xA9", "Caf\xC3\xA9 \xE2\x82\xAC\r\nnext line"),
    };
    EXPECT_EQ(netscapeBookmarkFile(list),
              file({
                  "<DT><A HREF=\"http://u/\xC3\xA9\">Caf\xC3\xA9 \xE2\x82\xAC&#13;&#10;next line</A>",
                  "<DT><H3 FOLDED ADD_DATE=\"924536278\">R&amp;D &lt;lab&gt;</H3>",
                  "<DL><p>",
                  "<DT><A HREF=\"http://q/?a=1&amp;b=&quot;2&quot;\">Fish &amp; &lt;Chips&gt;</A>",
                  "</DL><p>",
              }));
}

TEST(BookmarkFile, NeitherUserNamesNorPasswordsAreWritten) {
    const std::vector<Bookmark> list{bm("http://a/", "A"), bm("http://b/", "B", "Work")};
    const std::string text = netscapeBookmarkFile(list);
    EXPECT_EQ(text.find("user-name-7"), std::string::npos);
    EXPECT_EQ(text.find("pass-word-7"), std::string::npos);
}

TEST(BookmarkFile, EveryBookmarkReadsBackInItsFolder) {
    const std::vector<Bookmark> list{
        bm("http://a/", "A", "Work"),
        bm("http://b/", "B \"quoted\" & <tagged>", "News & Views"),
        bm("http://c/", "C"),
        bm("http://d/", "D", "<Default>"),
        bm("http://e/?x=1&y=2", "E\xC3\xA9", "Caf\xC3\xA9"),
        bm("http://f/", "", "Work"),
        bm("http://g/", "G", "  indented"),
        bm("http://a/", "A again", "Work"), // twice, as the list may hold it
    };
    const std::string text = netscapeBookmarkFile(list);
    EXPECT_TRUE(bookmarkFileIsUtf8(text));
    std::vector<NetscapeBookmark> read = LoadNSBookmarks(text).bookmarks();
    std::vector<NetscapeBookmark> expected;
    for (const Bookmark& b : list)
        expected.push_back({b.site, isExportGroup(b.group, 6) ? b.group : "", b.description});
    const auto order = [](const NetscapeBookmark& x, const NetscapeBookmark& y) {
        return std::tie(x.address, x.description) < std::tie(y.address, y.description);
    };
    std::sort(read.begin(), read.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(read, expected);
}

} // namespace
} // namespace ql
