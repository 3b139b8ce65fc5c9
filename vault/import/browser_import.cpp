/*
 * Joins the Chromium and Firefox readers into one list by finding each family's profiles and
 * reading them in turn.
 */
#include "browser_import.h"

#include "chromium_bookmarks.h"
#include "firefox_places.h"

namespace ql {

std::vector<ProfileReading> readTodaysBrowsers(Folders& folders, SystemFolders& system, ScratchFolders& scratch) {
    std::vector<ProfileReading> found;
    for (BrowserProfile& p : findChromiumProfiles(folders, system)) {
        // The profile is read before the next statement moves it into the result, as the reader
        // still needs its folder and names.
        BrowserReading r = readChromiumProfile(folders, p);
        found.push_back({std::move(p), std::move(r)});
    }
    for (BrowserProfile& p : findFirefoxProfiles(folders, system)) {
        BrowserReading r = readFirefoxProfile(folders, scratch, p);
        found.push_back({std::move(p), std::move(r)});
    }
    return found;
}

std::string profileTitle(const BrowserProfile& profile) { return profile.browser + " (" + profile.name + ")"; }

} // namespace ql
