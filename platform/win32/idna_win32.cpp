#include "win32_text.h"

#include <platform/idna.h>

#include <windows.h>

namespace ql {

std::optional<std::string> hostToAscii(std::string_view host) {
    bool ascii = true;
    for (char c : host) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(host);
    const std::wstring wide = win32::widen(host);
    // Flags 0: unassigned code points are refused, and so are no more than IDNA itself refuses.
    const int n = IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    if (IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), out.data(), n) != n) return std::nullopt;
    return win32::narrow(out);
}

} // namespace ql
