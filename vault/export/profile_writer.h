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
//
// Unlike the system's writer, which writes a line break of the value as it stands (so that the rest
// becomes keys of their own), control characters of section, key and value are left out: each stays
// on its one line.
[[nodiscard]] std::string setProfileString(std::string_view fileText, std::string_view section, std::string_view key,
                                           std::string_view value);

// The text of a new Internet Explorer favorite of an address (as shortcutAddress gives it), which
// Windows and the favorites reader read back as that address:
//     [InternetShortcut]
//     URL=<the address in the system's ANSI code page>
// when every character of it is there; otherwise, as Windows writes such a favorite, the address in
// ASCII (asciiAddress) and its exact text in UTF-7 in a section of its own, which the readers prefer:
//     [InternetShortcut]
//     URL=http://xn--bcher-kva.example/%E6%97%A5
//     [InternetShortcut.W]
//     URL=http://b+APw-cher.example/+ZeU-
[[nodiscard]] std::string internetShortcutText(std::string_view address);

} // namespace ql
