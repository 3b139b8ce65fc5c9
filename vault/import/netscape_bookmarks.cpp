/*
 * Turns a bookmark file into links that view one kept UTF-8 text, and copies such a file without
 * chosen link lines. Reading and removal split and classify lines with the same helpers and decode
 * addresses alike, so an address that was read can be handed back to removal as it stands. Reading
 * decodes inside its own text, while removal leaves its input untouched and copies the lines that
 * stay as raw bytes.
 */
#include "netscape_bookmarks.h"

#include "netscape_format.h"
#include <platform/text.h>

#include <unordered_set>

namespace ql {

using namespace bookmark_file;

bool bookmarkFileIsUtf8(std::string_view bytes) { return isUtf8(bytes); }

std::string decodeHtmlCharacters(std::string_view text) { return decoded(text); }

// Call it before the first add: a second call frees the text that earlier links still view.
std::string& NetscapeLinks::keepText(std::string text) {
    text_ = std::make_unique<std::string>(std::move(text));
    return *text_;
}

std::vector<NetscapeBookmark> NetscapeLinks::bookmarks() const {
    std::vector<NetscapeBookmark> out;
    out.reserve(links_.size());
    for (const Link& l : links_)
        out.push_back({std::string(l.address), std::string(l.group), std::string(l.description)});
    return out;
}

std::string_view LinkDescription(std::string_view u) { return linkText(u); }

NetscapeLinks LoadNSBookmarks(std::string fileBytes) {
    // The text in UTF-8: the bytes themselves when they are UTF-8 (read after any byte-order mark),
    // else converted. The links view it, and references are decoded where they stand.
    NetscapeLinks links;
    // Must come before the bytes are moved away below, while their size is still known; 1 MiB
    // reserves 2,048 links.
    links.reserve(fileBytes.size() / 512); // a guess that spares most of the regrowth of large files
    std::string& text =
        isUtf8(fileBytes) ? links.keepText(std::move(fileBytes)) : links.keepText(systemCodePageToUtf8(fileBytes));
    const std::string_view body = withoutByteOrderMark(text);
    // Writes the result over the start of raw, which must lie within text: "a&amp;b" becomes
    // "a&b", and the returned view covers 3 of the former 7 bytes.
    const auto decodedInPlace = [&](std::string_view raw) {
        char* const at = text.data() + (raw.data() - text.data());
        return std::string_view(at, decodeInto(at, raw));
    };
    Nesting nesting(hasLists(body));
    Lines lines(body);
    for (std::string_view line; lines.next(line);) {
        const std::string_view t = contentOf(line);
        switch (kindOf(t)) {
        case LineKind::link: {
            const std::string_view u = linkRest(t);
            if (startsWith(u, "file:")) break;
            const std::optional<std::string_view> address = linkAddress(u);
            if (!address) break;
            // Both found before either is decoded: a decoded "&lt;" must not be taken for a tag.
            const std::string_view description = linkText(u);
            links.add({decodedInPlace(*address), nesting.group(), decodedInPlace(description)});
            break;
        }
        case LineKind::folder: {
            const std::optional<std::string_view> name = folderName(t);
            // A name that does not end on its line gives nullopt, and the links that follow keep
            // the group they had.
            nesting.folder(name ? std::optional(decodedInPlace(*name)) : std::nullopt);
            break;
        }
        case LineKind::listStart: (void)nesting.listStart(); break;
        case LineKind::listEnd: nesting.listEnd(); break;
        case LineKind::other: break;
        }
    }
    return links;
}

std::optional<std::string> removeLinkLines(std::string_view fileBytes, const std::vector<std::string>& addresses) {
    const std::unordered_set<std::string> gone(addresses.begin(), addresses.end());
    const bool bom = startsWith(fileBytes, kByteOrderMark);
    const std::string_view body = withoutByteOrderMark(fileBytes);
    // Asked of the whole file, since a byte-order mark counts as a declaration and body no longer
    // has it.
    const bool utf8 = isUtf8(fileBytes);

    std::string out;
    // The extra 1/32 is room for the CR that LF-only lines gain: 3,200 bytes leave space for 100.
    out.reserve(fileBytes.size() + fileBytes.size() / 32);
    if (bom) out += kByteOrderMark;
    bool removed = false;
    Lines lines(body);
    std::string_view line;
    while (lines.next(line)) {
        const std::string_view t = contentOf(line);
        if (kindOf(t) == LineKind::link) {
            if (const std::optional<std::string_view> raw = linkAddress(linkRest(t))) {
                // Only this copy is converted, for the comparison; the line itself keeps its
                // encoding.
                const std::string address = decoded(utf8 ? std::string(*raw) : systemCodePageToUtf8(*raw));
                if (gone.count(address)) {
                    removed = true;
                    // A separator that stood before the link stays, with its indent.
                    std::string_view before = line.substr(0, static_cast<std::size_t>(t.data() - line.data()));
                    while (!before.empty() && static_cast<unsigned char>(before.back()) <= 32) before.remove_suffix(1);
                    // "    <HR>    " before a link leaves "    <HR>", while a mere indent leaves
                    // no line at all.
                    if (!before.empty()) out.append(before).append("\r\n");
                    continue;
                }
            }
        }
        out.append(line).append("\r\n");
    }
    if (!removed) return std::nullopt;
    return out;
}

ImportCandidate netscapeCandidate(const NetscapeLinks::Link& link, std::size_t id, std::string_view file) {
    ImportCandidate c;
    c.id = id;
    c.address = link.address;
    c.description = link.description;
    c.group = link.group;
    c.source = {"Netscape", std::string(file)};
    // The decoded address, the form in which removeLinkLines compares.
    c.removalHandle = c.address;
    c.duplicateTest = DuplicateTest::AddressOnDisplay;
    c.removal = RemovalKind::BookmarkLink;
    return c;
}

} // namespace ql
