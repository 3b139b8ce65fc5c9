// Host names in their ASCII form for the wire (IDNA, RFC 3490), as the system's IdnToAscii gives it:
// in a host that holds a character outside ASCII every label goes through name preparation (letter
// case, compatibility characters, the other dots), and each that still holds such a character
// becomes "xn--" and its Punycode (RFC 3492). On Windows the system does it (and refuses what IDNA
// refuses); natively a portable twin that lower-cases the letters the portable text rules know, maps
// "ß" to "ss", the final sigma to sigma and the ideographic and full-width dots to ".", and leaves
// every other character as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ql {

// The ASCII form of a UTF-8 host name; a host that is ASCII already comes back as it is. nullopt when
// a label cannot be put in that form (longer than 63 characters, or refused by the system).
[[nodiscard]] std::optional<std::string> hostToAscii(std::string_view host);

namespace portable_idna {
// The portable twin, in every build so that both can be tested side by side.
[[nodiscard]] std::optional<std::string> hostToAscii(std::string_view host);
// The Punycode of a label (RFC 3492, without the "xn--"): its ASCII characters as they are, then "-"
// when there are any, then the rest encoded. nullopt on an overflow of the algorithm.
[[nodiscard]] std::optional<std::string> punycode(std::u32string_view label);
} // namespace portable_idna

} // namespace ql
