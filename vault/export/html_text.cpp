#include "html_text.h"

#include <platform/text.h>

#include <array>
#include <charconv>

namespace ql {

namespace {

constexpr std::array<bool, 256> kMarkup = [] {
    std::array<bool, 256> markup{};
    for (unsigned char c : {'&', '<', '>', '"', '\r', '\n'}) markup[c] = true;
    return markup;
}();

} // namespace

void appendHtmlEscaped(std::string& out, std::string_view text) {
    while (!text.empty()) {
        std::size_t plain = 0;
        while (plain < text.size() && !kMarkup[static_cast<unsigned char>(text[plain])]) ++plain;
        out.append(text.substr(0, plain));
        if (plain == text.size()) break;
        switch (text[plain]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        default: out += "&#10;"; break;
        }
        text.remove_prefix(plain + 1);
    }
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendHtmlEscaped(out, text);
    return out;
}

namespace {

// Appends the character of the entity that starts at text[0] ("&...;") and returns its length; 0 when none.
std::size_t decodeEntity(std::string_view text, std::string& out) {
    std::size_t end = text.find(';');
    if (end == std::string_view::npos || end > 10) return 0;
    std::string_view name = text.substr(1, end - 1);
    static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed{
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
    for (auto [entity, c] : kNamed)
        if (name == entity) {
            out += c;
            return end + 1;
        }
    if (name.size() < 2 || name[0] != '#') return 0;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    portable_text::appendUtf8(out, static_cast<char32_t>(code));
    return end + 1;
}

} // namespace

std::string htmlUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&')
            if (std::size_t used = decodeEntity(text.substr(i), out)) {
                i += used;
                continue;
            }
        out += text[i++];
    }
    return out;
}

} // namespace ql
