// Internet Explorer favorites: reading a ".URL" file, the group a favorite's path gives, and the
// scan of a favorites folder that fills the import's list.
//
// A favorite file is a profile (INI) file; only the key "URL" of the section "InternetShortcut"
// is read, in the system's code page, unless the section "InternetShortcut.W" holds a "URL" too:
// that is the exact address in UTF-7, which Windows writes beside an ASCII form of an address that
// the code page cannot hold, and which is then read instead. The exporter writes two lines
//     [InternetShortcut]
//     URL=http://www.example.com/
// and two more for such an address:
//     [InternetShortcut.W]
//     URL=http://b+APw-cher.example/
#pragma once

#include <platform/folders.h>

#include "file_search.h"
#include "import_candidate.h"

#include <string>
#include <vector>

namespace ql {

// The address of a favorite file, with the profile reader's rules and a buffer of 2,048
// characters; empty for a missing or unreadable file, section or key.
[[nodiscard]] std::string ReadInternetShortcut(Folders& folders, const std::string& path);
// The address that a favorite file's bytes hold, by the same rules.
[[nodiscard]] std::string internetShortcutAddress(std::string_view bytes);

// The name of the folder that holds the file when the path has more than two folder pieces (the
// drive counts as one), else empty; "Favorites" (in exactly this letter case) is no group either.
[[nodiscard]] std::string GroupOfFavoritePath(std::string_view path);

inline constexpr const char* kFolderNotFound = "Not Found";

// A favorites folder text as the scan uses it: a backslash appended unless it ends with one or is
// the marker "Not Found".
[[nodiscard]] std::string favoritesFolderText(std::string folder);

struct FavoriteRow {
    std::string caption;  // the file name without its folder and its last four characters
    std::string fileName; // the full path
    std::string group;    // GroupOfFavoritePath
};

// The rows of the favorites list: every "*.URL" file below folder (as favoritesFolderText gives
// it), in the file search's order.
[[nodiscard]] std::vector<FavoriteRow> scanFavoritesFolder(Folders& folders, const std::string& folder,
                                                           const FileSearchControl& control = {});

// A favorite of the list as the merge takes it, its address read from its file now: an exact
// duplicate of a bookmark is not imported, and with removal asked for its file is deleted.
[[nodiscard]] ImportCandidate favoriteCandidate(Folders& folders, const FavoriteRow& row, std::size_t id);

} // namespace ql
