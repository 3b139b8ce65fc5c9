/*
 * Converts bookmarks to and from the one-line record text, and wipes and hashes them. Writing
 * escapes each field and joins the five with separators; reading cuts at the separators first and
 * only then unescapes, so an escaped separator character can't be taken for a real one. Old
 * records go through the same cutting but skip the unescaping.
 */
#include "bookmark.h"

#include <platform/secure_text.h>

#include <array>
#include <functional>

namespace ql {

void wipeBookmark(Bookmark& b) noexcept {
    for (std::string* field : {&b.site, &b.description, &b.userName, &b.password, &b.group}) wipeText(*field);
}

void wipeBookmarks(std::vector<Bookmark>& bookmarks) noexcept {
    for (Bookmark& b : bookmarks) wipeBookmark(b);
    // Swapping with an empty vector gives the buffer back, which clear() would not do. The texts
    // must be wiped before this, while they still exist.
    std::vector<Bookmark>().swap(bookmarks);
}

std::size_t BookmarkHash::operator()(const Bookmark& b) const noexcept {
    std::size_t h = 0;
    // The multiplication makes a field's position count, so the same text under user name and
    // under password normally hashes differently. The fields are the ones operator== compares, so
    // equal bookmarks hash alike.
    for (const std::string* field : {&b.site, &b.description, &b.userName, &b.password, &b.group})
        h = h * 1000003u ^ std::hash<std::string>{}(*field);
    return h;
}
namespace {

// Cuts each separator at its first occurrence: "***" in the whole record first, then "@@@",
// "&&&" and "|||" in what stood before the earlier cut.
std::optional<std::array<std::string_view, 5>> cutRecord(std::string_view text) {
    std::array<std::string_view, 5> f;
    // Takes what follows sep as the field and shortens text to what precedes it, so the next cut
    // can't see the part already taken. A missing separator leaves the field empty and text whole.
    auto cutAfter = [&text](std::string_view sep, std::string_view& field) {
        std::size_t pos = text.find(sep);
        if (pos == std::string_view::npos) {
            field = {};
            return;
        }
        field = text.substr(pos + sep.size());
        text = text.substr(0, pos);
    };
    // The cuts run from the last field back to the first. "a|||b" lacks the three optional
    // separators and gives site "a", description "b" and three empty fields. The views point into
    // the caller's text and must be copied while it lives.
    cutAfter("***", f[4]);
    cutAfter("@@@", f[3]);
    cutAfter("&&&", f[2]);
    std::size_t pos = text.find("|||");
    if (pos == std::string_view::npos) return std::nullopt;
    f[0] = text.substr(0, pos);
    f[1] = text.substr(pos + 3);
    return f;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

namespace {
void appendEscaped(std::string& out, std::string_view field) {
    for (char c : field) {
        switch (c) {
        // The escape sign is itself escaped, so a field that really holds "%7C" is stored as
        // "%257C" and doesn't come back as "|".
        case '%': out += "%25"; break;
        case '|': out += "%7C"; break;
        case '&': out += "%26"; break;
        case '@': out += "%40"; break;
        case '*': out += "%2A"; break;
        default: out += c;
        }
    }
}
} // namespace

std::string escapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    appendEscaped(out, field);
    return out;
}

std::string unescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, so "50%" and "%zz" pass
        // through unchanged.
        if (field[i] == '%' && i + 2 < field.size()) {
            int hi = hexValue(field[i + 1]), lo = hexValue(field[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Together with the loop's own step this passes the whole escape. The decoded
                // character isn't looked at again: "%257C" becomes "%7C", not "|".
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string recordText(const Bookmark& b) {
    // Made in one buffer: a save makes one for every bookmark.
    std::string out;
    // The four separators take 12 bytes, which leaves 4 for escapes, two of them at 2 extra bytes
    // each; with more, the string grows.
    out.reserve(b.site.size() + b.description.size() + b.userName.size() + b.password.size() + b.group.size() + 16);
    appendEscaped(out, b.site);
    out += "|||";
    appendEscaped(out, b.description);
    out += "&&&";
    appendEscaped(out, b.userName);
    out += "@@@";
    appendEscaped(out, b.password);
    out += "***";
    appendEscaped(out, b.group);
    return out;
}

std::optional<Bookmark> parseRecord(std::string_view text) {
    auto f = cutRecord(text);
    if (!f) return std::nullopt;
    return Bookmark{unescapeField((*f)[0]), unescapeField((*f)[1]), unescapeField((*f)[2]), unescapeField((*f)[3]),
                    unescapeField((*f)[4])};
}

std::optional<Bookmark> parseLegacyRecord(std::string_view text) {
    auto f = cutRecord(text);
    if (!f) return std::nullopt;
    // Percent signs are plain text in these records: unescaping would turn a stored "%41" into
    // "A".
    return Bookmark{std::string((*f)[0]), std::string((*f)[1]), std::string((*f)[2]), std::string((*f)[3]),
                    std::string((*f)[4])};
}

} // namespace ql
