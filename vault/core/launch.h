// Rules for handing a bookmark's address to the shell or to a browser program.
#pragma once

#include <string>
#include <string_view>

namespace ql {

// An address that begins with a web scheme (http:, https:, ftp:, the AOL client's aol:) or with "www.",
// in any letter case. Anything else (a program, a file, another scheme) may do more than show a page.
[[nodiscard]] bool isWebAddress(std::string_view address);

// One command-line argument that a Windows program reads back exactly (CommandLineToArgv rules):
// quoted, with quotes escaped and the backslashes before them doubled.
[[nodiscard]] std::string quoteArgument(std::string_view argument);

} // namespace ql
