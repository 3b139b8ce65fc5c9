// libFuzzer target for the Chromium browsers' JSON: a Bookmarks file and a Local State file, each
// read from the same bytes. Any input must give links or a fault, never a crash or a hang.
#include "chromium_bookmarks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ql::ChromiumParse p = ql::parseChromiumBookmarks(text);
    if (p.ok != p.error.empty()) __builtin_trap(); // a fault always says what it is, and only a fault does
    (void)ql::parseLocalState(text);
    return 0;
}
