/*
 * Appends the code to the message: "A window cannot be placed" with 5 ends in "(error 5).".
 */
#include "win32_error.h"

namespace ql::ui {

Win32Error::Win32Error(const std::string& what, unsigned long code)
    : std::runtime_error(what + " (error " + std::to_string(code) + ")."), code_(code) {}

void throwLastError(const std::string& what) { throw Win32Error(what, GetLastError()); }

} // namespace ql::ui
