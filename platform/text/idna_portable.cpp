/*
 * Turns a host name with non-ASCII letters into the ASCII form used in DNS, one label at a time. A
 * host already all ASCII comes back byte for byte, capitals included. Otherwise the host is
 * decoded and cut at its dots, and each label is lower-cased and, if non-ASCII characters remain,
 * written in Punycode behind "xn--". One label that can't be encoded or is too long makes the
 * whole conversion return nullopt.
 */
#include <platform/idna.h>
#include <platform/text.h>

#include <cstdint>
#include <limits>

namespace ql::portable_idna {
namespace {

// RFC 3492's parameters for IDNA.
constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72, kInitialN = 128;
constexpr std::size_t kMaxLabel = 63;

char digit(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

// The first delta is damped far more than later ones, being measured from code point 128. For
// "bücher", 745 / 700 gives 1, 1 / 6 adds nothing, and the new bias is 36 * 1 / 39 = 0.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// The lower-case letter of the capitals the portable text rules pair (Latin-1, Latin Extended-A,
// Greek, Cyrillic), as name preparation maps them.
char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These must leave before the parity rule, which would turn the even 0x130 into 0x131.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        return oddRun ? (c % 2 == 1 ? c + 1 : c) : (c % 2 == 0 ? c + 1 : c);
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c == 0x3C2) return 0x3C3; // the final sigma
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

bool isDot(char32_t c) { return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// A label of a host that is not all ASCII: name preparation maps every label, ASCII ones too.
std::optional<std::string> asciiLabel(const std::u32string& label) {
    std::u32string prepared;
    for (char32_t c : label) {
        if (c == 0xDF)
            prepared += U"ss";
        else
            prepared += lower(c);
    }
    // Tested after the mapping, since "straße" has become plain "strasse" and needs no prefix.
    bool stillAscii = true;
    for (char32_t c : prepared) stillAscii = stillAscii && c < 0x80;
    std::optional<std::string> out = std::string(prepared.begin(), prepared.end());
    if (!stillAscii) {
        out = punycode(prepared);
        if (out) out->insert(0, "xn--");
    }
    // The limit counts the "xn--" too, leaving 59 characters for the Punycode. An empty label
    // passes, so a trailing dot survives.
    if (!out || out->size() > kMaxLabel) return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> punycode(std::u32string_view label) {
    std::string out;
    for (char32_t c : label)
        if (c < 0x80) out += static_cast<char>(c);
    const auto basic = static_cast<std::uint32_t>(out.size());
    if (basic > 0) out += '-';
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias, handled = basic;
    while (handled < label.size()) {
        std::uint32_t m = kMax;
        // The smallest code point not yet written; one exists while handled is below the label's
        // length.
        for (char32_t c : label)
            if (c >= n && c < m) m = c;
        // Divides instead of multiplying, so that the check itself can't overflow.
        if ((m - n) > (kMax - delta) / (handled + 1)) return std::nullopt;
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : label) {
            if (c < n && ++delta == 0) return std::nullopt;
            if (c != n) continue;
            // Delta as a variable-length number, low digit first: "bücher" has (0xFC - 0x80) * 6 +
            // 1 = 745, written "kva" after "bcher-". A digit below its threshold t ends the
            // number.
            std::uint32_t q = delta;
            for (std::uint32_t k = kBase;; k += kBase) {
                const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
                if (q < t) break;
                out += digit(t + (q - t) % (kBase - t));
                q = (q - t) / (kBase - t);
            }
            out += digit(q);
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

std::optional<std::string> hostToAscii(std::string_view host) {
    bool ascii = true;
    for (char c : host) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(host);
    std::string out;
    std::u32string label;
    for (std::size_t pos = 0;;) {
        // The end counts as a dot, so the last label takes the same path, but no dot is written
        // after it.
        const bool end = pos == host.size();
        const char32_t c = end ? U'.' : portable_text::nextCodePoint(host, pos);
        if (!isDot(c)) {
            label += c;
            continue;
        }
        const std::optional<std::string> ascii = asciiLabel(label);
        if (!ascii) return std::nullopt;
        out += *ascii;
        if (end) break;
        out += '.';
        label.clear();
    }
    return out;
}

} // namespace ql::portable_idna
