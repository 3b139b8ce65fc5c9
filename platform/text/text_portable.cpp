#include <platform/text.h>

#include <algorithm>
#include <array>

namespace ql::portable_text {
namespace {

char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs capital and small letters; the runs start on an even or an odd code point.
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
        return oddRun ? (c % 2 == 0 ? c - 1 : c) : (c % 2 == 1 ? c - 1 : c);
    }
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20; // Greek, final sigma too
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20; // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// The letter without its accent, for the primary order of a sort.
char32_t base(char32_t c) {
    c = upper(c);
    struct Range {
        char32_t first, last, letter;
    };
    static constexpr Range kRanges[] = {
        {0xC0, 0xC5, 'A'},   {0xC7, 0xC7, 'C'},   {0xC8, 0xCB, 'E'},   {0xCC, 0xCF, 'I'},   {0xD0, 0xD0, 'D'},
        {0xD1, 0xD1, 'N'},   {0xD2, 0xD6, 'O'},   {0xD8, 0xD8, 'O'},   {0xD9, 0xDC, 'U'},   {0xDD, 0xDD, 'Y'},
        {0xDF, 0xDF, 'S'},   {0x100, 0x105, 'A'}, {0x106, 0x10D, 'C'}, {0x10E, 0x111, 'D'}, {0x112, 0x11B, 'E'},
        {0x11C, 0x123, 'G'}, {0x124, 0x127, 'H'}, {0x128, 0x133, 'I'}, {0x134, 0x135, 'J'}, {0x136, 0x138, 'K'},
        {0x139, 0x142, 'L'}, {0x143, 0x14B, 'N'}, {0x14C, 0x153, 'O'}, {0x154, 0x159, 'R'}, {0x15A, 0x161, 'S'},
        {0x162, 0x167, 'T'}, {0x168, 0x173, 'U'}, {0x174, 0x175, 'W'}, {0x176, 0x178, 'Y'}, {0x179, 0x17E, 'Z'},
        {0x17F, 0x17F, 'S'},
    };
    for (const Range& r : kRanges)
        if (c >= r.first && c <= r.last) return r.letter;
    return c;
}

// Windows-1252's bytes 0x80 to 0x9F; 0 marks the five it leaves undefined.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char32_t nextCodePoint(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    const std::size_t extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                              : lead >= 0xE0 && lead <= 0xEF ? 2
                              : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                             : 0;
    if (extra == 0 || pos + extra >= s.size()) {
        ++pos;
        return lead;
    }
    // The second byte's range: the others would make a longer form of a shorter character (which
    // Windows and every strict reader refuse: an "A" in three bytes is no "A"), a surrogate, or a code
    // point past U+10FFFF.
    const auto second = static_cast<unsigned char>(s[pos + 1]);
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) {
        ++pos;
        return lead;
    }
    char32_t c = lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        c = (c << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return c;
}

std::size_t encodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, encodeUtf8(c, bytes));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (upper(nextCodePoint(a, i)) != upper(nextCodePoint(b, j))) return false;
    return i == a.size() && j == b.size();
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
    // Letters first without their accents, then with them, as a linguistic sort orders them.
    for (auto key : {base, upper}) {
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const char32_t x = key(nextCodePoint(a, i)), y = key(nextCodePoint(b, j));
            if (x != y) return x < y ? -1 : 1;
        }
        if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    }
    return 0;
}

std::string upperCased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) appendUtf8(out, upper(nextCodePoint(text, i)));
    return out;
}

std::string foldedForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) { // the common case, without decoding
            out += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte);
            ++i;
            continue;
        }
        appendUtf8(out, base(nextCodePoint(text, i)));
    }
    return out;
}

void appendSortKeyIgnoringCase(std::string& out, std::string_view text) {
    // The code points of each pass, counted from one, in UTF-8's form (whose byte order is the code
    // points' order), and a pass ended by a zero byte, which a shorter text reaches first: byte order is
    // then compareIgnoringCase's order. A sort makes a key for every row: ASCII, where both passes give
    // the upper case, is taken without decoding and takes a byte.
    const std::size_t start = out.size();
    out.resize(start + text.size() * 4 + 2); // a code point's key takes at most two bytes per byte of it
    char* at = out.data() + start;
    for (auto pass : {base, upper}) {
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80) {
                *at++ = static_cast<char>((byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte) + 1);
                ++i;
            } else {
                at += encodeUtf8(pass(nextCodePoint(text, i)) + 1, at);
            }
        }
        *at++ = '\0';
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

std::string sortKeyIgnoringCase(std::string_view text) {
    std::string key;
    appendSortKeyIgnoringCase(key, text);
    return key;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const char32_t cp = c >= 0x80 && c < 0xA0 ? (k1252High[c - 0x80] ? k1252High[c - 0x80] : c) : c;
        appendUtf8(out, cp);
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        const bool undefinedIn1252 = c >= 0x80 && c < 0xA0 && k1252High[c - 0x80] == 0;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || undefinedIn1252) {
            out += static_cast<char>(c);
            continue;
        }
        const auto* hit = std::find(k1252High.begin(), k1252High.end(), static_cast<char16_t>(c));
        out += c <= 0xFFFF && hit != k1252High.end() ? static_cast<char>(0x80 + (hit - k1252High.begin())) : '?';
    }
    return out;
}

} // namespace ql::portable_text
