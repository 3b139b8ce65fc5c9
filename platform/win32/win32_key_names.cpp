/*
 * Finds a virtual key's scan code, then that key's name; empty when either step fails.
 */
#include "win32_key_names.h"

#include <windows.h>

namespace ql {

std::string Win32KeyNames::nameOf(std::uint8_t virtualKey) const {
    UINT scan = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    if (!scan) return {};
    char name[64];
    // GetKeyNameText expects the scan code from bit 16 up, as in a key message's lParam.
    int n = GetKeyNameTextA(static_cast<LONG>(scan << 16), name, sizeof name);
    return n > 0 ? std::string(name, static_cast<std::size_t>(n)) : std::string();
}

} // namespace ql
