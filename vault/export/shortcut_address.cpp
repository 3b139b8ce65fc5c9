/*
 * Cleans an address into one line and turns such a line into ASCII. asciiAddress leaves control
 * characters in place, so shortcutAddress has to come first. It goes through the address from the
 * left: the scheme, then user, host and port, then the rest; only the host is tried as IDNA.
 * Percent-encoding works byte by byte, which suffices because every byte of a non-ASCII UTF-8
 * character is 0x80 or higher.
 */
#include "shortcut_address.h"

#include <platform/idna.h>

namespace ql {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void appendPercentEncoded(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

std::string percentEncodedAboveAscii(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            appendPercentEncoded(out, c);
        else
            out += ch;
    }
    return out;
}

// The length of "scheme" in "scheme:" (RFC 3986: a letter, then letters, digits, "+", "-" and "."),
// 0 when the address does not begin with one.
std::size_t schemeLength(std::string_view address) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (address.empty() || !letter(address[0])) return 0;
    std::size_t i = 1;
    while (i < address.size() && (letter(address[i]) || (address[i] >= '0' && address[i] <= '9') || address[i] == '+' ||
                                  address[i] == '-' || address[i] == '.'))
        ++i;
    return i < address.size() && address[i] == ':' ? i : 0;
}

} // namespace

std::string shortcutAddress(std::string_view address) {
    const auto dropped = [](unsigned char c) { return isControl(c) || c == ' '; };
    while (!address.empty() && dropped(static_cast<unsigned char>(address.front()))) address.remove_prefix(1);
    while (!address.empty() && dropped(static_cast<unsigned char>(address.back()))) address.remove_suffix(1);
    std::string out;
    out.reserve(address.size());
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t' || c == '\r' || c == '\n') continue;
        if (isControl(c))
            appendPercentEncoded(out, c);
        else
            out += ch;
    }
    return out;
}

std::string asciiAddress(std::string_view address) {
    std::string out;
    std::size_t pos = schemeLength(address);
    const bool scheme = pos > 0;
    if (scheme) out.append(address.substr(0, ++pos)); // with its ":"
    const bool slashes = address.substr(pos).starts_with("//");
    if (slashes) {
        out += "//";
        pos += 2;
    }
    // A scheme without "//", as in "mailto:", brings no host to convert, so all after the colon is
    // only percent-encoded.
    if (slashes || !scheme) {
        std::size_t end = address.find_first_of("/?#\\", pos);
        if (end == std::string_view::npos) end = address.size();
        std::string_view authority = address.substr(pos, end - pos);
        // User and password are split off first, since their ":" would otherwise end the host:
        // "u:p@h:80" would give "u".
        if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            out += percentEncodedAboveAscii(authority.substr(0, at + 1));
            authority.remove_prefix(at + 1);
        }
        std::size_t hostEnd = authority.starts_with('[') ? authority.find(']') : authority.find(':');
        // In "[::1]:80" the bracket is at 4; moving on to 5 makes the host "[::1]" and leaves
        // ":80".
        if (hostEnd != std::string_view::npos && authority[hostEnd] == ']') ++hostEnd; // [IPv6]
        const std::string_view host = authority.substr(0, hostEnd);
        const std::optional<std::string> idna = hostToAscii(host);
        out += idna ? *idna : percentEncodedAboveAscii(host);
        // Without a port hostEnd can be npos, for which substr would throw; the host's length is
        // right in both cases.
        out += percentEncodedAboveAscii(authority.substr(host.size()));
        pos = end;
    }
    out += percentEncodedAboveAscii(address.substr(pos));
    return out;
}

} // namespace ql
