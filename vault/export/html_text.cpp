#include "html_text.h"

#include <array>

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

} // namespace ql
