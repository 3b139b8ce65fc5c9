#include "netscape_bookmarks.h"

#include <platform/text.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
#include <emmintrin.h>
#define QL_SSE2_SCAN 1
#endif

namespace ql {
namespace {

#ifdef QL_SSE2_SCAN
// The C runtime's memchr that a Windows program gets goes a byte at a time; this goes 64 bytes a
// step (the compares joined, so one test a step), for one byte or either of two. Built for SSE2 on
// its own, so that the 32-bit program still starts on a processor without it.
template <bool kTwo>
__attribute__((target("sse2"))) const char* findSse2(const char* p, const char* end, char c1, char c2) {
    const __m128i n1 = _mm_set1_epi8(c1), n2 = _mm_set1_epi8(c2);
    const auto matches = [&](const char* at) __attribute__((target("sse2"))) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i m1 = _mm_cmpeq_epi8(block, n1);
        return kTwo ? _mm_or_si128(m1, _mm_cmpeq_epi8(block, n2)) : m1;
    };
    for (; end - p >= 64; p += 64) {
        const __m128i a = matches(p), b = matches(p + 16), d = matches(p + 32), e = matches(p + 48);
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)))) continue;
        const auto bits = [](int low, int high) {
            return static_cast<unsigned>(low) | static_cast<unsigned>(high) << 16;
        };
        if (const unsigned mask = bits(_mm_movemask_epi8(a), _mm_movemask_epi8(b))) return p + __builtin_ctz(mask);
        return p + 32 + __builtin_ctz(bits(_mm_movemask_epi8(d), _mm_movemask_epi8(e)));
    }
    for (; end - p >= 16; p += 16)
        if (const int mask = _mm_movemask_epi8(matches(p))) return p + __builtin_ctz(static_cast<unsigned>(mask));
    for (; p < end; ++p)
        if (*p == c1 || (kTwo && *p == c2)) return p;
    return nullptr;
}
#endif

// The first c1 or c2 in [p, end), or nullptr.
const char* findEitherByte(const char* p, const char* end, char c1, char c2) {
#ifdef QL_SSE2_SCAN
    static const bool sse2 = __builtin_cpu_supports("sse2");
    if (sse2) return c1 == c2 ? findSse2<false>(p, end, c1, c2) : findSse2<true>(p, end, c1, c2);
#endif
    const auto* first = static_cast<const char*>(std::memchr(p, c1, static_cast<std::size_t>(end - p)));
    if (c2 == c1) return first;
    const char* const before = first ? first : end;
    const auto* second = static_cast<const char*>(std::memchr(p, c2, static_cast<std::size_t>(before - p)));
    return second ? second : first;
}

// The first c in [p, end), or nullptr.
const char* findByte(const char* p, const char* end, char c) { return findEitherByte(p, end, c, c); }

// Where c first stands in s at or after from, or npos: string_view::find with findByte's speed.
std::size_t find(std::string_view s, char c, std::size_t from = 0) {
    if (from >= s.size()) return std::string_view::npos;
    const char* at = findByte(s.data() + from, s.data() + s.size(), c);
    return at ? static_cast<std::size_t>(at - s.data()) : std::string_view::npos;
}

// Where "</A" first stands in s, or npos.
std::size_t findEndTag(std::string_view s) {
    const char* const end = s.data() + s.size();
    for (const char* p = s.data(); (p = findByte(p, end, '<')) != nullptr; ++p)
        if (end - p >= 3 && p[1] == '/' && p[2] == 'A') return static_cast<std::size_t>(p - s.data());
    return std::string_view::npos;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kFolderTag = "<DT><H3";
constexpr std::string_view kLinkTag = "<DT><A HREF=\"";
constexpr std::string_view kListStart = "<DL>";
constexpr std::string_view kListEnd = "</DL>";
constexpr std::string_view kSeparator = "<HR>";

// A loop rather than memcmp: the prefixes are a few letters, and a call into the C runtime costs more.
bool startsWith(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (s[i] != prefix[i]) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

// The line's content after any separator tags in front of it.
std::string_view withoutSeparators(std::string_view t) {
    while (startsWith(t, kSeparator)) t = trimmed(t.substr(kSeparator.size()));
    return t;
}

// Splits at CR LF, lone CR and lone LF.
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

bool equalAsciiLower(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// The declaration "charset=UTF-8" (any case, blanks and a quotation mark allowed) in the heading,
// which ends where the first entry starts.
bool declaresUtf8(std::string_view bytes) {
    std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.find("<DT>"), std::size_t{64} * 1024));
    for (std::size_t at = 0; at + 7 <= head.size(); ++at) {
        if (!equalAsciiLower(head.substr(at, 7), "charset")) continue;
        std::size_t p = at + 7;
        auto skipBlanks = [&] {
            while (p < head.size() && (head[p] == ' ' || head[p] == '\t')) ++p;
        };
        skipBlanks();
        if (p >= head.size() || head[p] != '=') continue;
        ++p;
        skipBlanks();
        if (p < head.size() && (head[p] == '"' || head[p] == '\'')) ++p;
        std::size_t end = p;
        while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-')) ++end;
        const std::string_view name = head.substr(p, end - p);
        return equalAsciiLower(name, "utf-8") || equalAsciiLower(name, "utf8");
    }
    return false;
}

std::optional<char32_t> namedReference(std::string_view name) {
    static const std::pair<std::string_view, char32_t> names[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                                                  {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (const auto& [n, c] : names)
        if (n == name) return c;
    return std::nullopt;
}

std::optional<char32_t> numericReference(std::string_view digits) {
    const bool hex = !digits.empty() && (digits.front() == 'x' || digits.front() == 'X');
    if (hex) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t value = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + d;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return std::nullopt;
    return value;
}

// The group a folder line names (the text between its tag's ">" and the next "<"), or nullopt
// when the line does not hold it whole.
std::optional<std::string_view> folderName(std::string_view t) {
    std::string_view u = t.substr(kFolderTag.size());
    if (u.empty()) return std::nullopt;
    u.remove_suffix(1);
    const std::size_t gt = find(u, '>');
    if (gt == std::string_view::npos) return std::nullopt;
    std::string_view v = u.substr(gt + 1);
    if (v.empty()) return std::nullopt;
    v.remove_suffix(1);
    const std::size_t lt = find(v, '<');
    if (lt == std::string_view::npos) return std::nullopt;
    return v.substr(0, lt);
}

// The raw address of a link line's text t, or nullopt when it has no closing quotation mark.
std::optional<std::string_view> linkAddress(std::string_view u) {
    const std::size_t quote = find(u, '"');
    if (quote == std::string_view::npos) return std::nullopt;
    return u.substr(0, quote);
}

// u of a link line: the text after "<DT><A HREF=\"" without the line's last character.
std::string_view linkRest(std::string_view t) {
    std::string_view u = t.substr(kLinkTag.size());
    if (!u.empty()) u.remove_suffix(1);
    return u;
}

// Writes text with its character references decoded to out and returns the decoded length. out may
// be text's own first character: a reference never decodes to more bytes than it takes (the
// shortest, "&lt;", gives one; "&#65536;", the shortest of four bytes, takes eight), so the writing
// stays behind the reading.
std::size_t decodeInto(char* out, std::string_view text) {
    std::size_t written = 0, unwritten = 0; // text before unwritten is decoded into out already
    const auto writeRun = [&](std::size_t end) {
        if (out + written != text.data() + unwritten)
            std::memmove(out + written, text.data() + unwritten, end - unwritten);
        written += end - unwritten;
    };
    for (std::size_t amp = find(text, '&'); amp != std::string_view::npos;) {
        const std::size_t semi = find(text, ';', amp + 1);
        std::optional<char32_t> c;
        if (semi != std::string_view::npos && semi - amp <= 10) {
            const std::string_view ref = text.substr(amp + 1, semi - amp - 1);
            c = !ref.empty() && ref.front() == '#' ? numericReference(ref.substr(1)) : namedReference(ref);
        }
        if (!c) { // not a reference: the "&" stays as it is
            amp = find(text, '&', amp + 1);
            continue;
        }
        writeRun(amp);
        written += portable_text::encodeUtf8(*c, out + written);
        unwritten = semi + 1;
        amp = find(text, '&', unwritten);
    }
    writeRun(text.size());
    return written;
}

} // namespace

bool bookmarkFileIsUtf8(std::string_view bytes) { return startsWith(bytes, kBom) || declaresUtf8(bytes); }

std::string decodeHtmlCharacters(std::string_view text) {
    std::string out(text.size(), '\0');
    out.resize(decodeInto(out.data(), text));
    return out;
}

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

std::string_view LinkDescription(std::string_view u) {
    const std::size_t end = findEndTag(u);
    if (end == std::string_view::npos || end == 0) return {};
    const std::size_t gt = u.rfind('>', end - 1);
    if (gt == std::string_view::npos) return {};
    return u.substr(gt + 1, end - gt - 1);
}

NetscapeLinks LoadNSBookmarks(std::string fileBytes) {
    // The text in UTF-8: the bytes themselves when they are UTF-8 (read after any byte-order mark),
    // else converted. The links view it, and references are decoded where they stand.
    NetscapeLinks links;
    links.reserve(fileBytes.size() / 512); // a guess that spares most of the regrowth of large files
    std::string& text = bookmarkFileIsUtf8(fileBytes) ? links.keepText(std::move(fileBytes))
                                                      : links.keepText(systemCodePageToUtf8(fileBytes));
    const bool nested = std::string_view(text).find(kListStart) != std::string_view::npos;
    const auto decoded = [&](std::string_view raw) {
        char* const at = text.data() + (raw.data() - text.data());
        return std::string_view(at, decodeInto(at, raw));
    };
    std::vector<std::string_view> open; // the group of each list that has started and not ended
    std::string_view lastFolder;        // the folder line read last: the group of its list to come
    bool folderPending = false;
    const auto currentGroup = [&]() -> std::string_view {
        if (!nested) return lastFolder;
        return open.empty() ? std::string_view() : open.back();
    };

    Lines lines(startsWith(text, kBom) ? std::string_view(text).substr(kBom.size()) : std::string_view(text));
    std::string_view line;
    while (lines.next(line)) {
        const std::string_view t = withoutSeparators(trimmed(line));
        if (t.size() < 4 || t[0] != '<') continue;
        if (startsWith(t, kLinkTag)) {
            const std::string_view u = linkRest(t);
            if (startsWith(u, "file:")) continue;
            const std::optional<std::string_view> address = linkAddress(u);
            if (!address) continue;
            // Both found before either is decoded: a decoded "&lt;" must not be taken for a tag.
            const std::string_view description = LinkDescription(u);
            links.add({decoded(*address), currentGroup(), decoded(description)});
        } else if (startsWith(t, kFolderTag)) {
            // A name that runs into the next line leaves the group as it was.
            if (const std::optional<std::string_view> name = folderName(t))
                lastFolder = decoded(*name);
            else
                lastFolder = currentGroup();
            folderPending = true;
        } else if (startsWith(t, kListStart)) {
            // A list without a folder line before it (the outermost one) adds no folder.
            open.push_back(folderPending ? lastFolder : currentGroup());
            folderPending = false;
        } else if (startsWith(t, kListEnd)) {
            if (!open.empty()) open.pop_back();
        }
    }
    return links;
}

std::optional<std::string> removeLinkLines(std::string_view fileBytes, const std::vector<std::string>& addresses) {
    const std::unordered_set<std::string> gone(addresses.begin(), addresses.end());
    const bool bom = startsWith(fileBytes, kBom);
    const std::string_view body = bom ? fileBytes.substr(kBom.size()) : fileBytes;
    const bool utf8 = bookmarkFileIsUtf8(fileBytes);

    std::string out;
    out.reserve(fileBytes.size() + fileBytes.size() / 32);
    if (bom) out += kBom;
    bool removed = false;
    Lines lines(body);
    std::string_view line;
    while (lines.next(line)) {
        const std::string_view t = withoutSeparators(trimmed(line));
        if (startsWith(t, kLinkTag)) {
            if (const std::optional<std::string_view> raw = linkAddress(linkRest(t))) {
                const std::string address = decodeHtmlCharacters(utf8 ? std::string(*raw) : systemCodePageToUtf8(*raw));
                if (gone.count(address)) {
                    removed = true;
                    // A separator that stood before the link stays, with its indent.
                    std::string_view before = line.substr(0, static_cast<std::size_t>(t.data() - line.data()));
                    while (!before.empty() && static_cast<unsigned char>(before.back()) <= 32) before.remove_suffix(1);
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

} // namespace ql
