// The import dialog's Netscape page: the profile search, the grid, the drives and the bookmark list.
#include "frm_import.h"

#include <vault/import/netscape_bookmarks.h>

#include <algorithm>

namespace ql {

// The search of whole drives: the panel counts the folders, the dialog keeps painting, Esc stops it.
ProfileSearch TfrmImport::seekProfiles(NetscapeProfiles& profiles) {
    setOneMoment(true);
    FileSearchControl control;
    control.progress = [this](std::size_t folders) {
        if (folders % 100 == 0)
            lblOneMoment.setText(std::string(kOneMoment) + " " + std::to_string(folders) + " folders searched");
    };
    control.stopRequested = [this] { return svc_.app.keepPainting(); };
    struct Restore {
        TfrmImport& f;
        ~Restore() {
            f.lblOneMoment.setText(kOneMoment);
            f.setOneMoment(false);
        }
    } restore{*this};
    return SeekNetscapeBookmarkFiles(
        svc_.registry, svc_.subkeys, svc_.folders, profiles,
        [this](const std::string& question) {
            return svc_.dialogs.message(ui::MessageKind::Information, question, ui::MessageButtons::YesNo) ==
                   ui::MessageResult::Yes;
        },
        control);
}

void TfrmImport::fillGrid(const NetscapeProfiles& profiles) {
    std::vector<ui::ListView::Row> rows;
    for (std::size_t i = 0; i < profiles.names.size() && i < profiles.files.size(); ++i)
        rows.push_back({profiles.names[i], profiles.files[i]});
    for (const std::string& file : chosenFiles_) rows.push_back({file.substr(file.rfind('\\') + 1), file});
    gridNSUserProfiles.setRows(std::move(rows));
    if (gridNSUserProfiles.rowCount() > 0) gridNSUserProfiles.selectOnly(0);
}

void TfrmImport::LoadNetscapePage() {
    NetscapeProfiles profiles;
    if (std::optional<NetscapeProfiles> cached = LoadCachedProfiles(svc_.registry)) {
        profiles = std::move(*cached);
    } else if (seekProfiles(profiles) != ProfileSearch::Done) {
        return; // not loaded: the next visit searches again
    }
    profiles_ = profiles;
    if (!profiles.names.empty() || !chosenFiles_.empty()) fillGrid(profiles);
    std::vector<std::string> drives = profiles.drives;
    std::sort(drives.begin(), drives.end());
    cbxDrives.setItems(drives);
    if (!drives.empty()) cbxDrives.setItemIndex(0);
    selectRememberedProfile();

    // The buttons come back, and the panel goes, also when the file cannot be read.
    btnCancel.setEnabled(false);
    btnImportNow.setEnabled(false);
    setOneMoment(true);
    struct Restore {
        TfrmImport& f;
        ~Restore() {
            f.btnCancel.setEnabled(true);
            f.btnImportNow.setEnabled(true);
            f.setOneMoment(false);
        }
    } restore{*this};
    LoadNSBookmarks();
    netscapeLoaded = true;
}

void TfrmImport::btnNSFindClick() {
    cbxDrivesExit();
    netscapeLoaded = false;
    lvwNSBookmarks.clear();
    NetscapeProfiles profiles;
    profiles.drives = cbxDrives.items();
    if (seekProfiles(profiles) == ProfileSearch::Stopped) profiles = profiles_;
    std::vector<std::string> drives = profiles.drives;
    std::sort(drives.begin(), drives.end());
    cbxDrives.setItems(drives);
    profiles_ = profiles;
    if (profiles.names.empty() && chosenFiles_.empty()) {
        gridNSUserProfiles.clear();
        edtSelectedProfile.setText("");
    } else {
        fillGrid(profiles);
        selectRememberedProfile();
    }
    LoadNSBookmarks();
    netscapeLoaded = true;
}

void TfrmImport::btnNSChooseFileClick() {
    const std::optional<std::string> chosen =
        svc_.dialogs.chooseFile("Bookmark Files|*.htm;*.html|All Files|*.*", folderLuNS.text());
    if (!chosen || chosen->empty()) return;
    const int profileRows = static_cast<int>(profiles_.names.size());
    auto at = std::find(chosenFiles_.begin(), chosenFiles_.end(), *chosen);
    if (at == chosenFiles_.end()) at = chosenFiles_.insert(chosenFiles_.end(), *chosen);
    fillGrid(profiles_);
    gridNSUserProfiles.selectOnly(profileRows + static_cast<int>(at - chosenFiles_.begin()));
    edtSelectedProfile.setText(*chosen);
    const bool read = LoadNSBookmarks();
    netscapeLoaded = true;
    // A file without a link line in the form of a bookmark file (a page saved from a browser, say).
    if (read && lvwNSBookmarks.rowCount() == 0)
        ui::inform(svc_.dialogs, "The file " + *chosen + " holds no bookmarks.");
}

std::string TfrmImport::selectedBookmarkFile() const {
    const int row = gridNSUserProfiles.firstSelected();
    return row < 0 ? std::string() : std::string(gridNSUserProfiles.row(row)[1]);
}

// After the grid is filled: the profile row clicked last (in this or an earlier run) is selected
// quietly. Only then: a row clicked since, or a file chosen, is the one the list shows.
void TfrmImport::selectRememberedProfile() {
    const int remembered = readNSUserNum(svc_.registry);
    if (remembered < 1 || remembered > static_cast<int>(profiles_.names.size()) ||
        remembered > gridNSUserProfiles.rowCount())
        return;
    settingGridRow_ = true;
    gridNSUserProfiles.selectOnly(remembered - 1);
    settingGridRow_ = false;
}

// The selected row's file read into the list.
bool TfrmImport::LoadNSBookmarks() {
    // The rows are replaced in one step: a virtual list's new count is its costly part.
    // Each row is tagged with its link's place in nsLinks_, read from nsFile_.
    const std::string file = selectedBookmarkFile();
    if (file.empty()) {
        lvwNSBookmarks.clear();
        nsLinks_ = {};
        return true;
    }
    const ui::BusyCursor busy(svc_.app);
    std::optional<std::string> bytes = svc_.folders.readFile(file);
    if (!bytes) {
        lvwNSBookmarks.clear();
        nsLinks_ = {};
        ui::showError(svc_.dialogs, "The bookmark file " + file + " cannot be read.");
        return false;
    }
    nsLinks_ = ql::LoadNSBookmarks(std::move(*bytes));
    nsFile_ = file;
    std::vector<ui::ListView::Row> rows;
    rows.reserve(nsLinks_.size());
    for (std::size_t i = 0; i < nsLinks_.size(); ++i) {
        const NetscapeLinks::Link& l = nsLinks_[i];
        ui::ListView::Row r{l.address, l.group, l.description};
        r.tag = i;
        rows.push_back(std::move(r));
    }
    lvwNSBookmarks.setRows(std::move(rows));
    return true;
}

// A click on a profile row selects it for this and later runs and lists its bookmarks.
void TfrmImport::gridNSUserProfilesDblClick() {
    if (settingGridRow_) return;
    const int row = gridNSUserProfiles.firstSelected();
    if (row < 0) return;
    // A file picked with "Choose File..." is not one of the remembered profiles.
    if (row < static_cast<int>(profiles_.names.size())) {
        try {
            writeNSUserNum(svc_.registry, row + 1);
        } catch (const RegistryError&) {
            // Without the remembered row the next run selects the first profile; the list still fills.
        }
    }
    LoadNSBookmarks();
    if (gridNSUserProfiles.firstSelected() >= 0)
        edtSelectedProfile.setText(std::string(gridNSUserProfiles.row(gridNSUserProfiles.firstSelected())[0]));
}

// A drive letter typed alone becomes "X:", and a drive from D: to Z: joins the sorted list.
void TfrmImport::cbxDrivesExit() {
    std::string text = cbxDrives.text();
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (text.size() == 1) text += ':';
    if (text != cbxDrives.text()) cbxDrives.setText(text);
    if (text.empty() || text[0] < 'D' || text[0] > 'Z') return;
    const std::string drive = std::string(1, text[0]) + ":";
    std::vector<std::string> items = cbxDrives.items();
    if (std::find(items.begin(), items.end(), drive) != items.end()) return;
    items.push_back(drive);
    std::sort(items.begin(), items.end());
    cbxDrives.setItems(std::move(items));
    cbxDrives.setText(text);
}

void TfrmImport::folderLuNSAfterLookup(const std::string& folder) {
    folderLuNS.setText(folder);
    if (onNetscapeFolderPicked) onNetscapeFolderPicked(folder);
    btnNSFindClick();
}

void TfrmImport::tickedNetscapeLinks(std::vector<ImportCandidate>& out) const {
    for (int i = 0; i < lvwNSBookmarks.rowCount(); ++i) {
        if (!lvwNSBookmarks.isChecked(i)) continue;
        const std::size_t at = lvwNSBookmarks.row(i).tag;
        out.push_back(netscapeCandidate(nsLinks_[at], at, nsFile_));
    }
}

} // namespace ql
