// The Netscape bookmark file's format, as the reader (netscape_bookmarks.h) and the writer
// (vault/export/netscape_writer.h) both see it, so that what one writes the other reads back.
//
//   <!DOCTYPE NETSCAPE-Bookmark-file-1>
//   <META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">   the heading
//   <TITLE>Bookmarks</TITLE>
//   <H1>Bookmarks</H1>
//   <DL><p>                                                   the root list's start
//       <DT><H3 ADD_DATE="1">News</H3>                        a folder line
//       <DL><p>                                               the folder's list
//           <DT><A HREF="https://example.org/">Example</A>    a link line
//       </DL><p>                                              the list's end
//       <HR>                                                  a separator
//   </DL><p>
//
// Lines: the file is split at CR LF, at a lone CR and at a lone LF; every other byte, NUL included,
// belongs to a line. A line is looked at as its content: without blanks and control characters
// (codes 0 to 32) at both ends and without the separator tags "<HR>" (any case) in front of it
// (Firefox writes a separator and the next entry on one line). The content's beginning makes the kind:
//     "<DT><A HREF=\""  a link line     (exact letter case)
//     "<DT><H3"         a folder line   (exact letter case)
//     "<DL>"            a list start    (any case)
//     "</DL>"           a list end      (any case)
// and every other line (descriptions "<DD>...", the heading, separators alone) is passed over.
//
// Folders: in a file with at least one list start, a link belongs to the folder of the innermost open
// list. A list start is the list of the folder line read last when that folder has no list yet;
// otherwise it belongs to the folder of the list around it (the root list to none). A folder line that
// does not hold its name whole takes the name of the list it stands in. In a file without any list
// start, a link belongs to the folder line read last. Link lines never change any of this, so a link
// line put in or taken out leaves every other link in its folder.
//
// A folder's name is the text after its H3 tag (ended by the first ">" outside a quoted attribute
// value) up to the next "<", which must stand before the line's last two characters. A link's address
// is the text after "<DT><A HREF=\"" up to the next '"'; its text is found by linkText.
//
// Encoding: UTF-8 after a byte-order mark, or when the heading declares "charset=UTF-8" or
// "charset=utf8" (any case, blanks around "=", a quotation mark before the name); otherwise the
// system's code page. The heading is the lines before the first folder line or list start, link lines
// not counted, so that neither taking out links nor putting in lines after the heading changes it.
//
// Texts: "&", "<", ">", '"', CR and LF are written as "&amp;", "&lt;", "&gt;", "&quot;", "&#13;" and
// "&#10;"; in a file of the code page a character the code page lacks is written as a numeric
// reference. Read back, "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" and numeric references
// are decoded; any other "&" stays as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::bookmark_file {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kLinkTag = "<DT><A HREF=\"";
inline constexpr std::string_view kFolderTag = "<DT><H3";
// The lines the writer puts in.
inline constexpr std::string_view kListStartLine = "<DL><p>";
inline constexpr std::string_view kListEndLine = "</DL><p>";
inline constexpr std::string_view kSeparatorLine = "<HR>";

// ---- Byte search ----

// The first c1 or c2 in [p, end), or nullptr. On Windows a SIMD search, AVX2 or SSE2 as the processor
// has them (the C runtime's memchr that a Windows program gets goes a byte at a time); elsewhere
// memchr. The SIMD searches are built on every x86 system, so that the native tests run them too.
namespace detail {
using Search = const char* (*)(const char*, const char*, char, char);
extern const Search kSearch; // the SIMD search chosen at start; nullptr for the C runtime's memchr
[[nodiscard]] const char* findEitherByteMemchr(const char* p, const char* end, char c1, char c2);
} // namespace detail
[[nodiscard]] inline const char* findEitherByte(const char* p, const char* end, char c1, char c2) {
    return detail::kSearch ? detail::kSearch(p, end, c1, c2) : detail::findEitherByteMemchr(p, end, c1, c2);
}
[[nodiscard]] inline const char* findByte(const char* p, const char* end, char c) {
    return findEitherByte(p, end, c, c);
}
// Where c first stands in s at or after from, or npos.
[[nodiscard]] inline std::size_t find(std::string_view s, char c, std::size_t from = 0) {
    if (from >= s.size()) return std::string_view::npos;
    const char* at = findByte(s.data() + from, s.data() + s.size(), c);
    return at ? static_cast<std::size_t>(at - s.data()) : std::string_view::npos;
}

namespace detail {
// The same search a byte at a time, and the SIMD ones this processor runs, by name (none where this
// build has none); the tests hold them against each other.
[[nodiscard]] const char* findEitherByteScalar(const char* p, const char* end, char c1, char c2);
[[nodiscard]] std::vector<std::pair<const char*, Search>> simdSearches();
} // namespace detail

// ---- Lines ----

// A loop rather than memcmp: the prefixes are a few letters, and a call into the C runtime costs more.
[[nodiscard]] inline bool startsWith(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (s[i] != prefix[i]) return false;
    return true;
}
// The same without regard to ASCII letter case; tag is in upper case.
[[nodiscard]] inline bool startsWithTag(std::string_view s, std::string_view tag) {
    if (s.size() < tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != tag[i]) return false;
    }
    return true;
}

[[nodiscard]] inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

// The line trimmed and without the separator tags in front of it.
[[nodiscard]] inline std::string_view contentOf(std::string_view line) {
    std::string_view t = trimmed(line);
    while (startsWithTag(t, "<HR>")) t = trimmed(t.substr(4));
    return t;
}

enum class LineKind { other, link, folder, listStart, listEnd };
[[nodiscard]] inline LineKind kindOf(std::string_view content) {
    if (content.size() < 4 || content[0] != '<') return LineKind::other;
    if (startsWith(content, kLinkTag)) return LineKind::link;
    if (startsWith(content, kFolderTag)) return LineKind::folder;
    if (startsWithTag(content, "<DL>")) return LineKind::listStart;
    if (startsWithTag(content, "</DL>")) return LineKind::listEnd;
    return LineKind::other;
}

// A separator line as the writer looks for it: its trimmed text begins with "<HR>" in any case.
[[nodiscard]] bool isSeparatorLine(std::string_view line);

// The lines of a text (after any byte-order mark, which the caller removes).
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const char* const begin = text_.data();
        const char* const at = findEitherByte(begin + pos_, begin + text_.size(), '\n', '\r');
        const std::size_t end = at ? static_cast<std::size_t>(at - begin) : text_.size();
        line = text_.substr(pos_, end - pos_);
        pos_ = end + (at && *at == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The text without a byte-order mark in front.
[[nodiscard]] inline std::string_view withoutByteOrderMark(std::string_view text) {
    return startsWith(text, kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// ---- Entries ----

// The raw name of a folder line's content, or nullopt when the line does not hold it whole.
[[nodiscard]] std::optional<std::string_view> folderName(std::string_view content);

// u of a link line: its content after "<DT><A HREF=\"" without the line's last character.
[[nodiscard]] inline std::string_view linkRest(std::string_view content) {
    std::string_view u = content.substr(kLinkTag.size());
    if (!u.empty()) u.remove_suffix(1);
    return u;
}
// The raw address in u, or nullopt when u has no closing quotation mark.
[[nodiscard]] inline std::optional<std::string_view> linkAddress(std::string_view u) {
    const std::size_t quote = find(u, '"');
    if (quote == std::string_view::npos) return std::nullopt;
    return u.substr(0, quote);
}
// The raw link text of u: the text between the last ">" before the first "</A" and that "</A". When
// either is missing, an empty view at u's end (never a view of nothing, so that its place in the
// file's text is known).
[[nodiscard]] inline std::string_view linkText(std::string_view u) {
    const std::string_view none = u.substr(u.size());
    const char* const end = u.data() + u.size();
    const char* tag = nullptr;
    for (const char* p = u.data(); p != end && (p = findByte(p, end, '<')) != nullptr; ++p)
        if (end - p >= 3 && p[1] == '/' && p[2] == 'A') {
            tag = p;
            break;
        }
    if (!tag) return none;
    for (const char* gt = tag; gt-- != u.data();)
        if (*gt == '>') return {gt + 1, static_cast<std::size_t>(tag - gt - 1)};
    return none;
}

// ---- Encoding and texts ----

[[nodiscard]] bool isUtf8(std::string_view fileBytes);

// Writes text with its character references decoded to out and returns the decoded length. out may
// be text's own first character: a reference never decodes to more bytes than it takes, so the writing
// stays behind the reading.
std::size_t decodeInto(char* out, std::string_view text);
[[nodiscard]] std::string decoded(std::string_view text);

// Appends UTF-8 text escaped for the file, in the file's encoding.
void appendEscaped(std::string& out, std::string_view text, bool utf8File);

// ---- Folders ----

// Follows the folders of a file line by line, as the reader assigns them. The names it is given must
// outlive it.
class Nesting {
public:
    explicit Nesting(bool fileHasLists) : lists_(fileHasLists) {}
    // A folder line; nullopt when it does not hold its name whole.
    void folder(std::optional<std::string_view> name) {
        waiting_ = name ? *name : group();
        folderWaits_ = true;
    }
    // A list start; true when it is the list of the folder line read last.
    bool listStart() {
        const bool own = folderWaits_;
        open_.push_back(own ? waiting_ : group());
        folderWaits_ = false;
        return own;
    }
    void listEnd() {
        if (!open_.empty()) open_.pop_back();
    }
    // The folder of a link here.
    [[nodiscard]] std::string_view group() const {
        if (!lists_) return waiting_;
        return open_.empty() ? std::string_view() : open_.back();
    }
    // True while the folder line read last has no list yet.
    [[nodiscard]] bool folderWaits() const { return folderWaits_; }

private:
    bool lists_;
    std::vector<std::string_view> open_; // the folder of each list that has started and not ended
    std::string_view waiting_;           // the folder line read last
    bool folderWaits_ = false;
};

// True when a line of the text starts a list.
[[nodiscard]] bool hasLists(std::string_view text);

} // namespace ql::bookmark_file
