// UTF-8 to and from the UTF-16 of the W functions, and the system's ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::win32 {

[[nodiscard]] std::wstring widen(std::string_view utf8);
[[nodiscard]] std::string narrow(std::wstring_view utf16);
// The program's command line as CommandLineToArgvW splits it, the program's name first, in UTF-8;
// nullopt when the system cannot split it.
[[nodiscard]] std::optional<std::vector<std::string>> commandLine();
// The system's ANSI code page, from the system locale: GetACP reports 65001 in a program whose
// manifest declares UTF-8.
[[nodiscard]] unsigned systemAnsiCodePage();

} // namespace ql::win32
