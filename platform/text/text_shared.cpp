#include <platform/text.h>

namespace ql {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // Compared code point by code point over the prefix's length in code points.
    std::size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= text.size()) return false;
        const std::size_t si = i, sj = j;
        (void)portable_text::nextCodePoint(text, i);
        (void)portable_text::nextCodePoint(prefix, j);
        if (!equalIgnoringCase(text.substr(si, i - si), prefix.substr(sj, j - sj))) return false;
    }
    return true;
}

std::optional<std::string> utf8ToSystemCodePageExactly(std::string_view text) {
    std::string bytes = utf8ToSystemCodePage(text);
    if (systemCodePageToUtf8(bytes) != text) return std::nullopt;
    return bytes;
}

} // namespace ql
