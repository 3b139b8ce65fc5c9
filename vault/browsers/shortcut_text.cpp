#include "shortcut_text.h"

#include <algorithm>
#include <cctype>

namespace ql {
namespace {

constexpr std::pair<std::uint8_t, const char*> kFixedNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"}, {0x21, "PgUp"},
    {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"}, {0x26, "Up"},    {0x27, "Right"},
    {0x28, "Down"}, {0x2D, "Ins"},   {0x2E, "Del"},
};

std::string keyName(std::uint8_t key, const KeyNames& names) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= 0x60 && key <= 0x69) return std::string(1, static_cast<char>('0' + key - 0x60)); // numeric pad
    if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
    for (const auto& [vk, name] : kFixedNames)
        if (vk == key) return name;
    return names.nameOf(key);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool startsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

std::string shortcutText(const Shortcut& s, const KeyNames& names) {
    if (!s.key) return {};
    std::string text;
    if (s.shift) text += "Shift+";
    if (s.ctrl) text += "Ctrl+";
    if (s.alt) text += "Alt+";
    return text + keyName(s.key, names);
}

Shortcut parseShortcut(std::string_view text, const KeyNames& names) {
    Shortcut s;
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] : {std::pair{"Shift+", &s.shift}, std::pair{"Ctrl+", &s.ctrl}, std::pair{"Alt+", &s.alt},
                                    std::pair{"^", &s.ctrl}}) {
            std::string_view p(prefix);
            if (startsIgnoringCase(text, p)) {
                *flag = true;
                text.remove_prefix(p.size());
                more = true;
            }
        }
    }
    if (text.empty()) return {};
    // The lowest virtual-key code whose name matches: "5" is the main keyboard's 5, not the pad's.
    for (int key = 1; key < 256; ++key) {
        const std::string name = keyName(static_cast<std::uint8_t>(key), names);
        if (!name.empty() && equalsIgnoringCase(name, text)) {
            s.key = static_cast<std::uint8_t>(key);
            return s;
        }
    }
    return {};
}

} // namespace ql
