// Keys of global hot keys and hot-key fields: a virtual-key code with its modifiers, and the names
// that Windows gives keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ql {

enum KeyModifier : unsigned { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct Shortcut {
    std::uint8_t key = 0;   // a virtual-key code; 0 is no shortcut
    unsigned modifiers = 0; // KeyModifier flags
    [[nodiscard]] bool has(KeyModifier m) const { return (modifiers & m) != 0; }
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The names that Windows gives keys (GetKeyNameText), for the keys without a fixed name.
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

} // namespace ql
