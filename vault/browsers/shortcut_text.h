// The text form of a hot key, as the settings store it: prefixes "Shift+", "Ctrl+", "Alt+" (read in
// any order and case, "^" for "Ctrl+") and a key name ("P", "F5", "PgUp", or the name Windows gives).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ql {

struct Shortcut {
    std::uint8_t key = 0; // a virtual-key code; 0 is no shortcut
    bool shift = false, ctrl = false, alt = false;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The names that Windows gives keys (GetKeyNameText), for the keys without a fixed name here.
class KeyNames {
public:
    virtual ~KeyNames() = default;
    [[nodiscard]] virtual std::string nameOf(std::uint8_t virtualKey) const = 0;
};

// Key names from a table, for tests.
class TableKeyNames final : public KeyNames {
public:
    std::string nameOf(std::uint8_t virtualKey) const override {
        auto it = names.find(virtualKey);
        return it == names.end() ? std::string() : it->second;
    }
    std::map<std::uint8_t, std::string> names;
};

[[nodiscard]] std::string shortcutText(const Shortcut& shortcut, const KeyNames& names);
// Text that names no key gives Shortcut{}.
[[nodiscard]] Shortcut parseShortcut(std::string_view text, const KeyNames& names);

} // namespace ql
