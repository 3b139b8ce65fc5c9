// The Netscape bookmark file writer: inserts bookmarks into the lines of a bookmark file. The file's
// shape, its encoding and the escaping of texts are those of vault/import/netscape_format.h, which the
// reader uses too, so that the reader finds every bookmark written in its folder.
//
// The lines inserted:
//   bookmark  <DT><A HREF="address">description</A>
//   folder    <DT><H3 FOLDED ADD_DATE="924536278">group</H3>, then <DL><p>, its bookmarks, </DL><p>
// A bookmark of a group goes first into the first folder of that name (right after the list the
// reader gives it; a folder without a list gets one). A group the file lacks gets a new folder: with
// a separator line in the file, a separator and the folder just before the first separator where no
// folder line waits for its list; without one, the folder at the top of the root list. A bookmark
// without a group goes at the top of the root list: the first list start in the first column that
// stands in no folder. Nothing goes into the heading, and a file without any list start (which the
// reader reads flat) takes nothing. Everything read is written back unchanged, every byte of it;
// each line ends with CR LF.
#pragma once

#include <vault/core/bookmark.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The group test of both browser writers: a group text that sorts after `blanks` blanks in plain
// byte order, other than "<Default>" (the default group, as the group filter treats it).
[[nodiscard]] bool isExportGroup(std::string_view group, std::size_t blanks);

// The lines of a text split at CR LF, lone CR and lone LF; a NUL ends the text. (The profile writer's
// reading; a bookmark file's lines are those of netscape_format.h, NUL and all.)
[[nodiscard]] std::vector<std::string_view> splitLines(std::string_view text);
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    text = text.substr(0, text.find('\0'));
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        visit(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

struct NetscapeExport {
    std::string text;                    // the whole new file
    std::vector<std::size_t> notWritten; // positions (in the bookmarks given) that found no place
    std::size_t written = 0;             // 0: the file is unchanged and need not be written
};

// Inserts the bookmarks (in the order of the list) into a bookmark file's text, in one pass, so that
// they stand in the file in that order. Only address, description and group are used. Text inside
// the program is UTF-8; a file that is not UTF-8 by the format's rule gets its new text in the system
// code page, with characters the code page lacks as numeric references.
[[nodiscard]] NetscapeExport addnetscapebookmark(std::string_view fileText, std::span<const Bookmark> bookmarks);

// A whole bookmark file of the bookmarks, for any browser to import from its own menus (Chrome, Edge
// and Firefox read this format), put together by the same insertion as above:
//   <!DOCTYPE NETSCAPE-Bookmark-file-1>
//   <META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
//   <TITLE>Bookmarks</TITLE>
//   <H1>Bookmarks</H1>
//   <DL><p>
//   the bookmarks without a group (isExportGroup with six blanks), in the order given
//   a folder per group, in the order of each group's first bookmark, its bookmarks in the order given
//   </DL><p>
// UTF-8 with its texts escaped; only address, description and group are written.
[[nodiscard]] std::string netscapeBookmarkFile(std::span<const Bookmark> bookmarks);

} // namespace ql
