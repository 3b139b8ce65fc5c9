// Bringing a browser's exported passwords into the vault.
//
// Each row is matched with the vault's bookmarks of the same address (letter case and one trailing "/"
// aside, so "https://Example.com/" matches "https://example.com"):
//   - a bookmark with the row's user name: nothing to do when its password is the row's; its password
//     is filled in when it has none; otherwise the two passwords are a conflict for the user to decide;
//   - else a bookmark of that address with no user name: filled with the row's user name and password
//     when it has no password either, otherwise a conflict;
//   - else the row becomes a bookmark of its own (another account of a known site included).
// A bookmark takes at most one row, so two rows never fill the same bookmark.
#pragma once

#include "password_csv.h"
#include <vault/core/bookmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ql {

struct PasswordFill {
    std::size_t bookmark; // index into the vault's bookmarks
    PasswordRow row;
};

struct PasswordConflict {
    std::size_t bookmark; // whose stored user name or password differs from the row's
    PasswordRow row;
};

struct PasswordPlan {
    std::vector<PasswordFill> fills;
    std::vector<PasswordConflict> conflicts;
    std::vector<PasswordRow> newBookmarks; // rows that match no bookmark
    std::size_t alreadyThere = 0;          // rows the vault holds as they are
};

[[nodiscard]] PasswordPlan planPasswordImport(const std::vector<Bookmark>& vault, const std::vector<PasswordRow>& rows);

// The bookmark a row without a match becomes: its name as description (else the address), in `group`.
[[nodiscard]] Bookmark bookmarkFromPasswordRow(const PasswordRow& row, const std::string& group);

// The row a bookmark is exported as, in Chrome's form: description as name.
[[nodiscard]] PasswordRow passwordRowOf(const Bookmark& bookmark);

} // namespace ql
