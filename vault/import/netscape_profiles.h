// Finding the Netscape user profiles: Netscape 6's registry entries, a search of whole drives for
// the bookmark files, the profile name of each file, and the cache of what was found.
//
// Registry entries read (HKEY_LOCAL_MACHINE):
//     Software\Microsoft\Windows\CurrentVersion\App Paths\Netscp6.exe   (default) = ...\Netscp6.exe
//     Software\Netscape\Netscape 6\<version>\Main   "Install Directory" = folder ending in "\"
// The cache (HKEY_CURRENT_USER "Software\Korvath\Netscape"), one string value per profile and
// nothing else: the name is the position from 1, ". " and the profile name; the data the full path
// of the profile's bookmark file.
// The profile grid's remembered row: "NSUserNum" under HKEY_LOCAL_MACHINE "Software\zov", decimal text.
#pragma once

#include <platform/folders.h>
#include <platform/registry.h>
#include <platform/registry_subkeys.h>

#include "file_search.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ql {

inline constexpr const char* kNetscapeBookmarkFileNames = "Bookmark.htm;Bookmarks.html;Bookmarks.htm;Bookmark.html";
inline constexpr const char* kNetscapeNotRegisteredQuestion =
    "Netscape 6 has not registered itself.\rAre you sure it is present on your system ?";
inline constexpr const char* kProfileCacheKey = "\\Software\\Korvath\\Netscape";
inline constexpr const char* kSettingsKey = "Software\\zov";

// The three lists that travel together: drives ("C:"), and the parallel names and files.
struct NetscapeProfiles {
    std::vector<std::string> drives, names, files;
};

// The profile name of a bookmark file: the name of the folder that holds it (of the folder above a
// ".slt" folder), in lower case; nullopt for a file that is no profile's ("desktop",
// "program files\opera" or "en-" in its path).
[[nodiscard]] std::optional<std::string> profileNameOfPath(std::string_view path);

struct Netscape6Install {
    std::vector<std::string> drives, installFolders;
};

// Netscape 6's install folders from the registry and their drives, each drive once (the letter in
// upper case). The version subkeys are tried in turn, each under "Netscape 6", until a path has been
// read: the first "Install Directory" that is not empty ends the walk, and a path read from
// "App Paths" lets only the first version be looked at. A folder counts only when its program exists.
[[nodiscard]] Netscape6Install FindNetscape6Drives(Registry& registry, RegistrySubkeys& subkeys, Folders& folders);

enum class ProfileSearch {
    Done,     // the profiles found are in names and files and the cache
    Declined, // the user said No: names, files and the cache are emptied
    Stopped,  // stopped by the user: names, files and the cache are as they were
};

// Finds the profiles on the found drives and then the caller's (profiles.drives becomes the merged
// list), walking each drive once for the four file names; asks ask (Yes: true) when Netscape 6 is
// not registered. Writes the cache unless stopped; a registry write that fails throws RegistryError.
[[nodiscard]] ProfileSearch SeekNetscapeBookmarkFiles(Registry& registry, RegistrySubkeys& subkeys, Folders& folders,
                                                      NetscapeProfiles& profiles,
                                                      const std::function<bool(const std::string&)>& ask,
                                                      const FileSearchControl& control = {});

// Rewrites the cache (only when names and files have the same length).
void SaveCachedProfiles(Registry& registry, const std::vector<std::string>& names,
                        const std::vector<std::string>& files);
// The cached profiles, with the drives of their files; nullopt when the cache is missing, empty or
// uneven. The position in front of each cached name is taken off, so the names read as they were found.
[[nodiscard]] std::optional<NetscapeProfiles> LoadCachedProfiles(Registry& registry);

// The remembered grid row, 0 when missing or not a number.
[[nodiscard]] int readNSUserNum(Registry& registry);
void writeNSUserNum(Registry& registry, int row);

} // namespace ql
