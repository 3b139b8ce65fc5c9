#include "shortcut_text.h"

#include <platform/text.h>

#include <algorithm>
#include <array>

namespace ql {
namespace {

constexpr std::pair<std::uint8_t, const char*> kFixedNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

// The name a key is written with: the fixed names first, then the one Windows gives.
std::string keyName(std::uint8_t key, const KeyNames& names) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= 0x60 && key <= 0x69) return std::string(1, static_cast<char>('0' + key - 0x60)); // numeric pad
    if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
    for (const auto& [vk, name] : kFixedNames)
        if (vk == key) return name;
    return names.nameOf(key);
}

} // namespace

std::string shortcutText(const Shortcut& s, const KeyNames& names) {
    // A key without a name could not be read back, so it is written as no shortcut rather than "Ctrl+".
    const std::string name = s.key ? keyName(s.key, names) : std::string();
    if (name.empty()) return {};
    std::string text;
    if (s.has(ModShift)) text += "Shift+";
    if (s.has(ModCtrl)) text += "Ctrl+";
    if (s.has(ModAlt)) text += "Alt+";
    return text + name;
}

Shortcut parseShortcut(std::string_view text, const KeyNames& names) {
    std::array<std::string, 256> keyNames;
    for (int key = 1; key < 256; ++key) keyNames[key] = keyName(static_cast<std::uint8_t>(key), names);
    // The lowest virtual-key code whose name matches: "5" is the main keyboard's 5, not the pad's.
    auto keyNamed = [&keyNames](std::string_view name) -> std::uint8_t {
        if (name.empty()) return 0;
        for (int key = 1; key < 256; ++key)
            if (equalIgnoringCase(keyNames[key], name)) return static_cast<std::uint8_t>(key);
        return 0;
    };
    const std::pair<std::string_view, KeyModifier> prefixes[] = {
        {"Shift+", ModShift}, {"Ctrl+", ModCtrl}, {"Alt+", ModAlt}, {"^", ModCtrl}};
    Shortcut s;
    // The rest is tried as a key name before a prefix is taken off, so that a key that Windows names "^"
    // or "+" reads as that key.
    while (!(s.key = keyNamed(text))) {
        auto prefix = std::find_if(std::begin(prefixes), std::end(prefixes),
                                   [text](const auto& p) { return startsWithIgnoringCase(text, p.first); });
        if (prefix == std::end(prefixes)) return {};
        s.modifiers |= prefix->second;
        text.remove_prefix(prefix->first.size());
    }
    return s;
}

bool leavesKeysFree(const Shortcut& s) {
    // Shift, Ctrl, Alt (also their left and right keys) and the Windows keys are no key of their own.
    const bool modifierKey =
        (s.key >= 0x10 && s.key <= 0x12) || s.key == 0x5B || s.key == 0x5C || (s.key >= 0xA0 && s.key <= 0xA5);
    if (s.key == 0 || modifierKey) return false;
    const int held = (s.has(ModShift) ? 1 : 0) + (s.has(ModCtrl) ? 1 : 0) + (s.has(ModAlt) ? 1 : 0);
    const bool functionKey = s.key >= 0x70 && s.key <= 0x87;
    return held >= 2 || (functionKey && held >= 1);
}

std::string alreadyRunningMessage(std::string_view unhideKey) {
    std::string key;
    for (std::size_t i = 0; i < unhideKey.size(); ++i) {
        if (unhideKey.substr(i, 5) == "Ctrl+") {
            key += "Control-";
            i += 4;
        } else {
            key += unhideKey[i] == '+' && i + 1 < unhideKey.size() ? '-' : unhideKey[i];
        }
    }
    return "Quillory is already running.  To access it, press your hot key (" + key + ").";
}

} // namespace ql
