// The round trip of a bookmark file through the writer and the reader, checked: what the writer puts
// in reads back in its folder, and every link that was there keeps its folder, its address and its
// text, through an export and through a removal alike. Used by the tests and by the reader's fuzz target.
#pragma once

#include <vault/export/netscape_writer.h>
#include <vault/import/netscape_bookmarks.h>
#include <vault/import/netscape_format.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace ql {

// What the reader should find of a bookmark the writer wrote.
inline NetscapeBookmark readBackAs(const Bookmark& b) {
    return {b.site, isExportGroup(b.group, 6) ? b.group : "", b.description};
}

// "" when the round trip holds; otherwise what went wrong. remove: whether link k of the file (in the
// reader's order) is taken out in the removal's part.
template <typename Remove>
std::string netscapeRoundTripFault(const std::string& file, std::span<const Bookmark> exported, Remove remove) {
    const std::vector<NetscapeBookmark> before = LoadNSBookmarks(file).bookmarks();
    const bool utf8 = bookmark_file::isUtf8(file);

    const NetscapeExport out = addnetscapebookmark(file, exported);
    std::vector<NetscapeBookmark> expected = before;
    for (std::size_t i = 0, skip = 0; i < exported.size(); ++i) {
        if (skip < out.notWritten.size() && out.notWritten[skip] == i) {
            ++skip;
            continue;
        }
        if (!exported[i].site.starts_with("file:")) expected.push_back(readBackAs(exported[i]));
    }
    std::vector<NetscapeBookmark> after = LoadNSBookmarks(out.text).bookmarks();
    const auto order = [](const NetscapeBookmark& a, const NetscapeBookmark& b) {
        return std::tie(a.address, a.group, a.description) < std::tie(b.address, b.group, b.description);
    };
    std::sort(expected.begin(), expected.end(), order);
    std::sort(after.begin(), after.end(), order);
    if (after != expected) return "the export moved, lost or changed a link";
    if (out.written + out.notWritten.size() != exported.size()) return "the export's count is wrong";
    if (out.written > 0 && bookmark_file::isUtf8(out.text) != utf8) return "the export changed the encoding";

    std::vector<std::string> gone;
    std::vector<NetscapeBookmark> kept;
    for (std::size_t k = 0; k < before.size(); ++k)
        if (remove(k)) gone.push_back(before[k].address);
    for (const NetscapeBookmark& b : before)
        if (std::find(gone.begin(), gone.end(), b.address) == gone.end()) kept.push_back(b);
    const std::optional<std::string> removed = removeLinkLines(file, gone);
    if (!removed) return kept.size() == before.size() ? "" : "the removal took out nothing";
    if (LoadNSBookmarks(*removed).bookmarks() != kept) return "the removal moved, lost or changed a link";
    if (bookmark_file::isUtf8(*removed) != utf8) return "the removal changed the encoding";
    return "";
}

} // namespace ql
