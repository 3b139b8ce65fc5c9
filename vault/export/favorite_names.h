// The names of Internet Explorer favorites: one shortcut file ("<name>.URL") per bookmark, in the
// favorites folder or in a folder named after the bookmark's group.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ql {

// A name Windows accepts for a file or folder: the characters \ / : * ? " < > | and control
// characters removed, blanks and dots trimmed at both ends, cut to 120 UTF-16 units, and a
// reserved device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9, COM and
// LPT also with a superscript 1, 2 or 3; in any letter case, with or without an extension)
// followed by "_". Empty when nothing is left.
[[nodiscard]] std::string safeFileName(std::string_view text);

// The host name of an address ("https://user@www.example.org:8080/a" gives "www.example.org").
[[nodiscard]] std::string hostOf(std::string_view address);

// The name of a bookmark's favorite without ".URL": its description made safe, or else the host
// name of its address, or else "Favorite".
[[nodiscard]] std::string favoriteName(std::string_view description, std::string_view address);

// The folder inside the favorites folder that a bookmark's group goes to: the group made safe, or
// "" (the favorites folder itself) for no group: a text that does not sort after five blanks,
// "<Default>", or one with nothing left once made safe.
[[nodiscard]] std::string favoriteFolder(std::string_view group);

// The first of "<name>.URL", "<name> (2).URL", "<name> (3).URL" ... that is not taken (a favorite
// of another address in the folder, or one written by this export); nullopt after " (999)".
[[nodiscard]] std::optional<std::string> freeFavoriteFileName(std::string_view name,
                                                              const std::function<bool(const std::string&)>& taken);

} // namespace ql
