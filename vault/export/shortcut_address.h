// The address that an Internet Explorer favorite holds, and its ASCII form.
#pragma once

#include <string>
#include <string_view>

namespace ql {

// The address as a favorite file can hold it on one line and a browser still opens it: TAB, CR and
// LF left out (as browsers leave them out of an address they are given), control characters and
// blanks at both ends dropped, and every other control character (and DEL) percent-encoded.
[[nodiscard]] std::string shortcutAddress(std::string_view address);

// The address in ASCII, as Windows writes it beside the exact text: the host in its IDNA form
// (percent-encoded when it has none), everything else's bytes above 127 percent-encoded from UTF-8.
// Without "scheme://" an address that begins with a host ("www.example.org/a") is read as one.
[[nodiscard]] std::string asciiAddress(std::string_view address);

} // namespace ql
