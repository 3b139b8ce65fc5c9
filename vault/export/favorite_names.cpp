#include "favorite_names.h"

#include "netscape_writer.h"
#include <platform/text.h>

#include <array>

namespace ql {

namespace {

constexpr std::size_t kMaxUtf16Units = 120;

bool isForbidden(unsigned char c) {
    return c < 0x20 || c == 0x7F ||
           std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string_view trimmedBlanksAndDots(std::string_view s) {
    auto trim = [](char c) { return c == ' ' || c == '.'; };
    while (!s.empty() && trim(s.front())) s.remove_prefix(1);
    while (!s.empty() && trim(s.back())) s.remove_suffix(1);
    return s;
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM and LPT with a digit (0 to 9, or the superscripts 1
// to 3, which Windows counts as digits here) name devices, in any letter case and also with an
// extension ("nul.txt").
bool isDeviceName(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : kDevices)
        if (equalIgnoringCase(base, device)) return true;
    if (base.size() < 4 ||
        !(equalIgnoringCase(base.substr(0, 3), "COM") || equalIgnoringCase(base.substr(0, 3), "LPT")))
        return false;
    std::size_t pos = 3;
    const char32_t digit = portable_text::nextCodePoint(base, pos);
    const bool isDigit =
        (digit >= '0' && digit <= '9') || digit == U'\u00B9' || digit == U'\u00B2' || digit == U'\u00B3';
    return isDigit && pos == base.size();
}

} // namespace

std::string safeFileName(std::string_view text) {
    std::string kept;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        char32_t c = portable_text::nextCodePoint(text, i);
        if (c < 0x80 && isForbidden(static_cast<unsigned char>(c))) continue;
        units += c > 0xFFFF ? 2 : 1;
        if (units > kMaxUtf16Units) break;
        kept.append(text.substr(start, i - start));
    }
    std::string name(trimmedBlanksAndDots(kept));
    if (name.empty()) return name;
    if (isDeviceName(name)) name.insert(name.find('.') == std::string::npos ? name.size() : name.find('.'), "_");
    return name;
}

std::string hostOf(std::string_view address) {
    std::size_t scheme = address.find("://");
    std::string_view rest = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1)); // [IPv6]
    return std::string(rest.substr(0, rest.find(':')));
}

std::string favoriteName(std::string_view description, std::string_view address) {
    std::string name = safeFileName(description);
    if (name.empty()) name = safeFileName(hostOf(address));
    return name.empty() ? "Favorite" : name;
}

std::string favoriteFolder(std::string_view group) { return isExportGroup(group, 5) ? safeFileName(group) : ""; }

std::optional<std::string> freeFavoriteFileName(std::string_view name,
                                                const std::function<bool(const std::string&)>& taken) {
    std::string file = std::string(name) + ".URL";
    for (int n = 2; taken(file); ++n) {
        if (n > 999) return std::nullopt;
        file = std::string(name) + " (" + std::to_string(n) + ").URL";
    }
    return file;
}

} // namespace ql
