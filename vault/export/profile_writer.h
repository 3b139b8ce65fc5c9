// Setting one value of a profile (INI) file's text, as WritePrivateProfileString does, so that
// favorites are written the same way everywhere and tested natively.
#pragma once

#include <string>
#include <string_view>

namespace ql {

// The file's text after setting `key` in `section` to `value` (leading blanks of the value dropped,
// as the system's writer drops them). Sections and keys are found without regard to letter case;
// the first key of that name in the first section of that name gets the new value, keeping the
// file's spelling of the name; a missing key goes after the last line of its section, a missing
// section at the end of the file. Every other line stays as it is (a byte-order mark too); every
// line ends with CR LF. An empty text gives "[section]\r\nkey=value\r\n".
[[nodiscard]] std::string setProfileString(std::string_view fileText, std::string_view section, std::string_view key,
                                           std::string_view value);

} // namespace ql
