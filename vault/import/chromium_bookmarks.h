// The bookmarks of the Chromium browsers (Chrome, Edge, Brave, Vivaldi, Opera, Chromium), read from
// their profiles. Their stores are only ever read: the browsers rewrite and sync them.
//
// A browser keeps its profiles in its user data folder. The folder's "Local State" (JSON) names them:
//     { "profile": { "info_cache": { "Default": { "name": "Person 1", ... },
//                                    "Profile 1": { "name": "Work", ... } } } }
// Each key is the name of a profile's folder inside the user data folder; "name" is the name the user
// gave it. Opera keeps its one profile in the user data folder itself.
//
// A profile's "Bookmarks" (and "AccountBookmarks", where the signed-in account's bookmarks are kept
// apart) is JSON of this shape; other keys are passed over:
//     { "roots": { "bookmark_bar": NODE, "other": NODE, "synced": NODE }, "version": 1, ... }
//     NODE: { "type": "folder", "name": "...", "children": [ NODE, ... ] }
//         | { "type": "url", "name": "...", "url": "https://..." }
// A link's group is the name of the innermost folder that holds it; the three roots are no groups.
// Folders nest to any depth: the reader keeps its own stack, so no depth costs the call stack.
#pragma once

#include "import_candidate.h"

#include <platform/folders.h>
#include <platform/system_folders.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

struct ChromiumBrowser {
    const char* name;     // as the import lists it
    bool roaming;         // under %APPDATA% (else %LOCALAPPDATA%)
    const char* userData; // the user data folder, relative to that one
};

// Every Chromium browser the import looks for, in the order it lists them.
[[nodiscard]] const std::vector<ChromiumBrowser>& chromiumBrowsers();

struct ChromiumLink {
    std::string address, description, group;
    friend bool operator==(const ChromiumLink&, const ChromiumLink&) = default;
};

struct ChromiumParse {
    bool ok = false;
    std::string error;               // when not ok: what is wrong and at which byte
    std::vector<ChromiumLink> links; // in file order; when not ok, the links before the fault
    std::size_t notText = 0;         // names read as empty and links passed over because a value was not text
};

// The links of a Bookmarks file's text.
[[nodiscard]] ChromiumParse parseChromiumBookmarks(std::string_view json);

struct LocalStateProfile {
    std::string folder, name;
    friend bool operator==(const LocalStateProfile&, const LocalStateProfile&) = default;
};

// The profiles that a "Local State" text names, in its order. Only keys that are a plain folder name
// (no path separators, not "." or "..") count; a profile without a name as text takes its folder's.
// Empty when the text is not JSON.
[[nodiscard]] std::vector<LocalStateProfile> parseLocalState(std::string_view json);

// The profiles of every Chromium browser found: those of "Local State" whose folder exists, and the
// user data folder itself when it holds "Bookmarks" (Opera; or a browser whose "Local State" cannot
// be read and whose "Default" profile is there).
[[nodiscard]] std::vector<BrowserProfile> findChromiumProfiles(Folders& folders, SystemFolders& system);

// The bookmarks of a profile: "Bookmarks", then "AccountBookmarks". A file that is not whole JSON (a
// browser may be rewriting it) is read once more; when it still is not, it is reported and nothing
// of it is taken. A missing file is no fault.
[[nodiscard]] BrowserReading readChromiumProfile(Folders& folders, const BrowserProfile& profile);

} // namespace ql
