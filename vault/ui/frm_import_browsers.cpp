// The import dialog's page of today's browsers: every profile of the Chromium browsers and of Firefox
// found for this user, with its bookmark count, and the bookmarks of the chosen profile with their
// ticks. The browsers' stores are read, never written: the removal box is off on this page.
#include "frm_import.h"

#include <algorithm>

namespace ql {

namespace {

// "12", or "12 (not all read)" when one of the profile's files could not be read whole.
std::string countText(const BrowserReading& r) {
    std::string text = std::to_string(r.candidates.size());
    if (!r.messages.empty()) text += " (not all read)";
    return text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\r") + l;
    return text;
}

} // namespace

// Every profile is read when the page is filled, so that its count is right; a reading of a large
// profile is a matter of milliseconds. Firefox's databases are copied into scratch folders that are
// gone again when the reading returns.
void TfrmImport::LoadBrowsersPage() {
    const ui::BusyCursor busy(svc_.app);
    setOneMoment(true);
    (void)svc_.app.keepPainting();
    browserReadings_.clear();
    if (svc_.system) {
        if (!svc_.scratch && !ownScratch_)
            ownScratch_ = std::make_unique<DiskScratchFolders>(svc_.system->tempFolder());
        ScratchFolders& scratch = svc_.scratch ? *svc_.scratch : *ownScratch_;
        browserReadings_ = readTodaysBrowsers(svc_.folders, *svc_.system, scratch);
    }
    setOneMoment(false);
    browsersLoaded = true;

    std::vector<ui::ListView::Row> rows;
    rows.reserve(browserReadings_.size());
    for (std::size_t i = 0; i < browserReadings_.size(); ++i) {
        const ProfileReading& p = browserReadings_[i];
        ui::ListView::Row row{p.profile.browser, p.profile.name, countText(p.reading)};
        row.tag = i;
        rows.push_back(std::move(row));
    }
    lvwBrowserProfiles.setRows(std::move(rows));
    if (browserReadings_.empty()) {
        shownProfile_ = -1;
        lvwBrowserBookmarks.clear();
        lblBrowserNote.setText(kNoBrowserFound);
        return;
    }
    // The profile shown last, else the first listed.
    int row = 0;
    for (int i = 0; i < lvwBrowserProfiles.rowCount(); ++i)
        if (browserReadings_[lvwBrowserProfiles.row(i).tag].profile.folder == chosenProfile_) row = i;
    lvwBrowserProfiles.selectOnly(row);
    showBrowserProfile(row);
}

void TfrmImport::lvwBrowserProfilesClick() {
    const int row = lvwBrowserProfiles.firstSelected();
    if (row < 0) return;
    if (static_cast<int>(lvwBrowserProfiles.row(row).tag) == shownProfile_) return;
    showBrowserProfile(row);
}

// The bookmarks of the profile in that row of the profile list, unticked, and what went wrong reading it.
void TfrmImport::showBrowserProfile(int row) {
    const std::size_t index = lvwBrowserProfiles.row(row).tag;
    const ProfileReading& p = browserReadings_[index];
    shownProfile_ = static_cast<int>(index);
    chosenProfile_ = p.profile.folder;
    std::vector<ui::ListView::Row> rows;
    rows.reserve(p.reading.candidates.size());
    for (const ImportCandidate& c : p.reading.candidates) {
        ui::ListView::Row r{c.description, c.address, c.group};
        r.tag = c.id;
        rows.push_back(std::move(r));
    }
    lvwBrowserBookmarks.setRows(std::move(rows));
    if (!p.reading.messages.empty())
        lblBrowserNote.setText(joined(p.reading.messages));
    else if (p.reading.candidates.empty())
        lblBrowserNote.setText(profileTitle(p.profile) + " holds no bookmarks.");
    else
        lblBrowserNote.setText({});
}

void TfrmImport::tickedBrowserBookmarks(std::vector<ImportCandidate>& out) const {
    if (shownProfile_ < 0) return;
    const std::vector<ImportCandidate>& candidates =
        browserReadings_[static_cast<std::size_t>(shownProfile_)].reading.candidates;
    for (int i = 0; i < lvwBrowserBookmarks.rowCount(); ++i)
        if (lvwBrowserBookmarks.isChecked(i)) out.push_back(candidates.at(lvwBrowserBookmarks.row(i).tag));
}

} // namespace ql
