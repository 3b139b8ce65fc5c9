// Firefox's bookmarks, read from its profiles. Its store is only ever read: Firefox rewrites and syncs it.
//
// The profiles are named in %APPDATA%\Mozilla\Firefox\profiles.ini (UTF-8, a profile (INI) file):
//     [Profile0]                          one section per profile
//     Name=default-release
//     IsRelative=1                        Path is relative to the folder of profiles.ini ...
//     Path=Profiles/abcd1234.default-release
//     Default=1                           ... the default profile of old versions
//     [Install308046B0AF4A39CB]           one section per installed copy of Firefox: its default
//     Default=Profiles/abcd1234.default-release
// installs.ini beside it holds the same install sections ([308046B0AF4A39CB] Default=...).
//
// A profile's bookmarks are in places.sqlite (SQLite, in WAL mode: its newest changes are in
// places.sqlite-wal while Firefox runs). Both files are copied into a scratch folder of the vault's own
// and the copy is opened read-only, so that a running Firefox is never disturbed. The two files are not
// copied in one step: a copy that fails SQLite's quick check is made once more. The tables read:
//     moz_bookmarks (id, type, fk, parent, position, title, guid)   type 1 a bookmark, 2 a folder, 3 a separator
//     moz_places (id, url)                                           fk of a bookmark
// The tree hangs from the root (guid "root________", parent 0); its children are the roots menu,
// toolbar, tags, unfiled and mobile, which are no groups. A bookmark's group is the title of the folder
// that holds it. The entries under the tags root are tags, not bookmarks; "place:" addresses are saved
// searches; both are left out, as are separators.
#pragma once

#include "import_candidate.h"
#include "scratch_folder.h"

#include <platform/folders.h>
#include <platform/system_folders.h>

#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The profiles that profiles.ini and installs.ini name, the default first, then the others in the
// order of profiles.ini. firefoxFolder is the folder of profiles.ini (for the relative paths).
[[nodiscard]] std::vector<BrowserProfile>
parseFirefoxProfiles(std::string_view profilesIni, std::string_view installsIni, const std::string& firefoxFolder);

// The profiles of %APPDATA%\Mozilla\Firefox whose folder exists.
[[nodiscard]] std::vector<BrowserProfile> findFirefoxProfiles(Folders& folders, SystemFolders& system);

// The one query that reads the bookmarks: address, title, group (NULL for none), folder by folder and
// in each folder in Firefox's order.
[[nodiscard]] const char* firefoxBookmarksQuery();

// The bookmarks of a profile's places.sqlite, through a copy in a scratch folder. A profile without
// places.sqlite has none, with no message.
[[nodiscard]] BrowserReading readFirefoxProfile(Folders& folders, ScratchFolders& scratch,
                                                const BrowserProfile& profile);

} // namespace ql
