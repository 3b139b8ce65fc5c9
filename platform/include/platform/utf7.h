// UTF-7 (RFC 2152): Unicode text in 7-bit ASCII, as Windows keeps the exact address of an Internet
// shortcut in its "[InternetShortcut.W]" section.
//
// Characters stand for themselves, except that "+" opens a run of modified base64 (A-Z a-z 0-9 + /,
// no padding) holding UTF-16 units, 16 bits each, high bit first; the run ends at the first character
// outside that alphabet, and a "-" ending it is dropped. "+-" stands for "+".
#pragma once

#include <string>
#include <string_view>

namespace ql {

// The UTF-7 form of UTF-8 text. Printable ASCII stands for itself except "+" ("+-"), "\" and "~"
// (which RFC 2152 leaves out of the direct characters); everything else goes into base64 runs, each
// ended by "-". A blank or quotation mark at either end goes into a run too, so that a reader that
// trims a value's blanks and enclosing quotes (the profile reader) leaves the text whole.
[[nodiscard]] std::string encodeUtf7(std::string_view utf8);

// The UTF-8 text of UTF-7, read as leniently as the system's decoder: characters outside a run stand
// for themselves (any "\", "~" or byte above 127 included), bits left over at the end of a run are
// dropped, and a half of a surrogate pair without its other half becomes U+FFFD.
[[nodiscard]] std::string decodeUtf7(std::string_view utf7);

} // namespace ql
