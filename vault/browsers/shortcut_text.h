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
    [[nodiscard]] std::string nameOf(std::uint8_t virtualKey) const override {
        auto it = names.find(virtualKey);
        return it == names.end() ? std::string() : it->second;
    }
    std::map<std::uint8_t, std::string> names;
};

// "Shift+Ctrl+Alt+P": the prefixes in that order, then the key's name. The numeric pad's digits are written
// as the plain digit. Key 0, or a key that has no name, gives empty text.
[[nodiscard]] std::string shortcutText(const Shortcut& shortcut, const KeyNames& names);
// Prefixes in any order, any letter case (ASCII), then a key name; when several keys share a name the lowest
// virtual-key code wins. Text that names no key gives Shortcut{}.
[[nodiscard]] Shortcut parseShortcut(std::string_view text, const KeyNames& names);
// The message that a second copy of the program shows, naming the unhide key ("Ctrl+Alt+P" reads
// "Control-Alt-P").
[[nodiscard]] std::string alreadyRunningMessage(std::string_view unhideKey);

} // namespace ql
