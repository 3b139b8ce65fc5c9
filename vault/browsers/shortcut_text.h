// The text form of a hot key, as the settings store it: prefixes "Shift+", "Ctrl+", "Alt+" (read in
// any order and case, "^" for "Ctrl+") and a key name ("P", "F5", "PgUp", or the name Windows gives).
#pragma once

#include <platform/keys.h>

#include <string>
#include <string_view>

namespace ql {

// "Shift+Ctrl+Alt+P": the prefixes in that order, then the key's name. The numeric pad's digits are written
// as the plain digit. Key 0, or a key that has no name, gives empty text.
[[nodiscard]] std::string shortcutText(const Shortcut& shortcut, const KeyNames& names);
// Prefixes in any order, any letter case (ASCII), then a key name; when several keys share a name the lowest
// virtual-key code wins. Text that names no key gives Shortcut{}.
[[nodiscard]] Shortcut parseShortcut(std::string_view text, const KeyNames& names);
// Whether a global hot key leaves other programs and typing the keys they need: two or more of Ctrl, Alt and
// Shift with a key that is not itself a modifier, or a function key (F1 to F24) with at least one of them.
// Key 0 (no hot key) is not one.
[[nodiscard]] bool leavesKeysFree(const Shortcut& shortcut);
// The message that a second copy of the program shows, naming the unhide key ("Ctrl+Alt+P" reads
// "Control-Alt-P").
[[nodiscard]] std::string alreadyRunningMessage(std::string_view unhideKey);

} // namespace ql
