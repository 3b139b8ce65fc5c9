#include "input_idle_win32.h"

#include <windows.h>

namespace ql {

std::uint64_t Win32InputIdle::idleMs() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return 0;
    // Both are tick counts of 32 bits: the unsigned difference stays right across their wrap at 49.7 days.
    const DWORD now = GetTickCount();
    return static_cast<DWORD>(now - info.dwTime);
}

} // namespace ql
