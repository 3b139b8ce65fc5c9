// Rules for handing a bookmark's address to the shell or to a browser program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ql {

// An address that begins with a web scheme (http:, https:, ftp:, the AOL client's aol:) or with "www.",
// in any letter case. Anything else (a program, a file, another scheme) may do more than show a page.
[[nodiscard]] bool isWebAddress(std::string_view address);

// The address as it is handed on. One that begins with "www." (any letter case) gets "http://" in front:
// bare, the shell would take it for a file name and could start a program of that name.
[[nodiscard]] std::string addressToOpen(std::string_view address);

// A command line holds at most 32,767 characters, its terminating zero included (CreateProcess).
inline constexpr std::size_t kCommandLineLimit = 32767;
// The longest program path that the shell's handler of an address may have (MAX_PATH).
inline constexpr std::size_t kHandlerPathLimit = 260;

// Whether a program, quoted, and its arguments fit on one command line. Lengths in bytes of UTF-8,
// never fewer than the UTF-16 characters that Windows counts, so the test errs on the safe side.
[[nodiscard]] bool fitsCommandLine(std::size_t programLength, std::size_t argumentsLength);

// Whether an address can be handed over whole: to the browser program as one quoted argument, or,
// with no browser program, to the shell's handler, whose command line quotes it beside a path of at
// most kHandlerPathLimit characters.
[[nodiscard]] bool addressFits(std::string_view browserProgram, std::string_view address);

// One command-line argument that a Windows program reads back exactly (CommandLineToArgv rules):
// quoted, with quotes escaped and the backslashes before them doubled.
[[nodiscard]] std::string quoteArgument(std::string_view argument);

} // namespace ql
