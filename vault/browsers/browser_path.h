// The command that opens web pages ("\"C:\\...\\browser.exe\" -nohome %1"), reduced to the program.
#pragma once

#include <string>

namespace ql {

// Drops the enclosing quotes and everything after the first ".EXE" (in any letter case). A command without
// ".EXE" keeps its text apart from a quote at either end.
[[nodiscard]] std::string browserProgramPath(std::string command);

} // namespace ql
