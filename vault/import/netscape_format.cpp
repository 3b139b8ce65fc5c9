#include "netscape_format.h"

#include <platform/text.h>

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define QL_SIMD_SEARCH 1
#endif

namespace ql::bookmark_file {
namespace {

#ifdef QL_SIMD_SEARCH
// 64 bytes a step (the compares joined, so one test a step), for one byte or either of two. Each
// variant is built for its instructions alone and chosen by what the processor has, so that the 32-bit
// program still starts on a processor without them.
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

// The same with 32-byte blocks; the last 63 bytes or fewer go to the SSE2 search.
template <bool kTwo>
__attribute__((target("avx2"))) const char* findAvx2(const char* p, const char* end, char c1, char c2) {
    const __m256i n1 = _mm256_set1_epi8(c1), n2 = _mm256_set1_epi8(c2);
    const auto matches = [&](const char* at) __attribute__((target("avx2"))) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i m1 = _mm256_cmpeq_epi8(block, n1);
        return kTwo ? _mm256_or_si256(m1, _mm256_cmpeq_epi8(block, n2)) : m1;
    };
    for (; end - p >= 64; p += 64) {
        const __m256i a = matches(p), b = matches(p + 32);
        if (!_mm256_movemask_epi8(_mm256_or_si256(a, b))) continue;
        if (const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(a))) return p + __builtin_ctz(mask);
        return p + 32 + __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(b)));
    }
    return findSse2<kTwo>(p, end, c1, c2);
}

const char* findEitherSse2(const char* p, const char* end, char c1, char c2) {
    return c1 == c2 ? findSse2<false>(p, end, c1, c2) : findSse2<true>(p, end, c1, c2);
}
const char* findEitherAvx2(const char* p, const char* end, char c1, char c2) {
    return c1 == c2 ? findAvx2<false>(p, end, c1, c2) : findAvx2<true>(p, end, c1, c2);
}
#endif

// The search the reader uses: on Windows the fastest SIMD one this processor runs, elsewhere (nullptr)
// the C runtime's memchr, which glibc already vectorises with wider loops than these.
detail::Search bestSearch() {
#if defined(QL_SIMD_SEARCH) && defined(_WIN32)
    __builtin_cpu_init(); // may run before the constructors that would do it
    if (__builtin_cpu_supports("avx2")) return findEitherAvx2;
    if (__builtin_cpu_supports("sse2")) return findEitherSse2;
#endif
    return nullptr;
}

bool equalAsciiLower(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first "charset" declaration of a line, when it has one: true when it names UTF-8.
std::optional<bool> declaration(std::string_view line) {
    for (std::size_t at = 0; at + 7 <= line.size(); ++at) {
        if (!equalAsciiLower(line.substr(at, 7), "charset")) continue;
        std::size_t p = at + 7;
        const auto skipBlanks = [&] {
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        };
        skipBlanks();
        if (p >= line.size() || line[p] != '=') continue;
        ++p;
        skipBlanks();
        if (p < line.size() && (line[p] == '"' || line[p] == '\'')) ++p;
        std::size_t end = p;
        while (end < line.size() && (isAsciiAlnum(line[end]) || line[end] == '-')) ++end;
        const std::string_view name = line.substr(p, end - p);
        return equalAsciiLower(name, "utf-8") || equalAsciiLower(name, "utf8");
    }
    return std::nullopt;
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

void appendHtmlEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
}

} // namespace

// ---- Byte search ----

namespace detail {

const Search kSearch = bestSearch();

const char* findEitherByteMemchr(const char* p, const char* end, char c1, char c2) {
    const auto* first = static_cast<const char*>(std::memchr(p, c1, static_cast<std::size_t>(end - p)));
    if (c2 == c1) return first;
    const char* const before = first ? first : end;
    const auto* second = static_cast<const char*>(std::memchr(p, c2, static_cast<std::size_t>(before - p)));
    return second ? second : first;
}

const char* findEitherByteScalar(const char* p, const char* end, char c1, char c2) {
    for (; p < end; ++p)
        if (*p == c1 || *p == c2) return p;
    return nullptr;
}

std::vector<std::pair<const char*, Search>> simdSearches() {
    std::vector<std::pair<const char*, Search>> out;
#ifdef QL_SIMD_SEARCH
    if (__builtin_cpu_supports("sse2")) out.emplace_back("SSE2", findEitherSse2);
    if (__builtin_cpu_supports("avx2")) out.emplace_back("AVX2", findEitherAvx2);
#endif
    return out;
}

} // namespace detail

// ---- Lines ----

bool isSeparatorLine(std::string_view line) { return startsWithTag(trimmed(line), "<HR>"); }

bool hasLists(std::string_view text) {
    Lines lines(withoutByteOrderMark(text));
    for (std::string_view line; lines.next(line);)
        if (kindOf(contentOf(line)) == LineKind::listStart) return true;
    return false;
}

// ---- Entries ----

std::optional<std::string_view> folderName(std::string_view content) {
    // u: the content after "<DT><H3" without its last character; the H3 tag ends at the first ">"
    // outside a quoted attribute value (a quotation mark opens one only right after "=").
    std::string_view u = content.substr(kFolderTag.size());
    if (u.empty()) return std::nullopt;
    u.remove_suffix(1);
    std::size_t gt = 0;
    char quote = 0, before = 0; // before: the last character outside a value that is no blank
    for (; gt < u.size(); ++gt) {
        const char c = u[gt];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '>') {
            break;
        } else if ((c == '"' || c == '\'') && before == '=') {
            quote = c;
            before = 0;
        } else if (c != ' ' && c != '\t') {
            before = c;
        }
    }
    if (gt >= u.size()) return std::nullopt;
    std::string_view v = u.substr(gt + 1);
    if (v.empty()) return std::nullopt;
    v.remove_suffix(1);
    const std::size_t lt = find(v, '<');
    if (lt == std::string_view::npos) return std::nullopt;
    return v.substr(0, lt);
}

// ---- Encoding and texts ----

bool isUtf8(std::string_view fileBytes) {
    if (startsWith(fileBytes, kByteOrderMark)) return true;
    Lines lines(fileBytes);
    for (std::string_view line; lines.next(line);) {
        const LineKind kind = kindOf(contentOf(line));
        if (kind == LineKind::folder || kind == LineKind::listStart) return false;
        if (kind == LineKind::link) continue;
        if (const std::optional<bool> utf8 = declaration(line)) return *utf8;
    }
    return false;
}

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

std::string decoded(std::string_view text) {
    std::string out(text.size(), '\0');
    out.resize(decodeInto(out.data(), text));
    return out;
}

void appendEscaped(std::string& out, std::string_view text, bool utf8File) {
    if (utf8File) {
        appendHtmlEscaped(out, text);
        return;
    }
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            appendHtmlEscaped(out, text.substr(i++, 1));
            continue;
        }
        const std::size_t start = i;
        const char32_t c = portable_text::nextCodePoint(text, i);
        const std::string_view character = text.substr(start, i - start);
        // A character goes in as a byte of the code page only when that byte reads back as the
        // character: the system's conversion may give '?' or a look-alike ("a" for "ā") for others.
        if (const std::optional<std::string> bytes = utf8ToSystemCodePageExactly(character); bytes && !bytes->empty())
            out += *bytes;
        else
            ((out += "&#") += std::to_string(static_cast<std::uint32_t>(c))) += ';';
    }
}

} // namespace ql::bookmark_file
