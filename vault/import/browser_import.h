// Today's browsers as one import source: every profile of the Chromium browsers and of Firefox found
// for this user, each with the bookmarks read from it. Their stores are only read; the candidates
// carry no removal handle, since the browsers rewrite and sync their stores.
#pragma once

#include "import_candidate.h"
#include "scratch_folder.h"

#include <platform/folders.h>
#include <platform/system_folders.h>

#include <string>
#include <vector>

namespace ql {

struct ProfileReading {
    BrowserProfile profile;
    BrowserReading reading;
};

// The Chromium browsers' profiles first, in the order their readers list them, then Firefox's. Each
// profile is read whole: a profile whose files cannot be read is listed with its messages and the
// candidates it gave (often none), and the others are read all the same.
[[nodiscard]] std::vector<ProfileReading> readTodaysBrowsers(Folders& folders, SystemFolders& system,
                                                             ScratchFolders& scratch);

// "Chrome (Person 1)": how the page and its messages name a profile.
[[nodiscard]] std::string profileTitle(const BrowserProfile& profile);

} // namespace ql
