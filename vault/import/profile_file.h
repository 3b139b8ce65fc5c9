// Reading a value of a Windows profile (INI) file the way GetPrivateProfileString does, portably.
//
// The file is a list of lines (split at CR and at LF). Blanks and control characters of the kind
// the system counts as white space (TAB, LF, VT, FF, CR, blank and the DOS end-of-file mark 26) are
// dropped at both ends of every line. A line "[" name "]" starts a section: the name runs to the
// last "]" of the line, as it stands. Any other line is a key: the name is what stands before the
// first "=", the value what follows it, each without blanks at its ends; a line without "=" is a
// key without a value. Lines before the first section belong to a section without a name.
//
// A lookup takes the first section whose name equals the one asked for without regard to letter
// case, and in it the first key of that name; a missing file, section, key or value gives the
// default. The value loses one pair of enclosing quotation marks (double or single) and is cut to
// the buffer's size less one character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ql {

// The default buffer of the readers here, as large as the system's reader is commonly given.
inline constexpr std::size_t kProfileBufferSize = 2048;

// The text of a profile file's bytes: UTF-8 after a UTF-8 byte-order mark, UTF-16 after a UTF-16
// one, otherwise the system's code page.
[[nodiscard]] std::string profileFileText(std::string_view bytes);

// The value of key in section of a profile file's text (UTF-8); "at most bufferSize - 1"
// characters are counted as code points, so a cut never splits one.
[[nodiscard]] std::string ReadProfileString(std::string_view text, std::string_view section, std::string_view key,
                                            std::string_view defaultValue = {},
                                            std::size_t bufferSize = kProfileBufferSize);

} // namespace ql
