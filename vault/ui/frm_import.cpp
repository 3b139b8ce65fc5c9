/*
 * Gathers bookmarks from old and current browsers into one list of ticked candidates for import.
 * The constructor lays out the pages and picks the remembered one; prepare sets the folders and
 * scans the favorites, while the other sources load when their page is shown. FormShow and
 * ImportPagesChange do that loading, guided by the loaded flags, which FormClose and merged clear
 * to force a fresh read. Import Now and Cancel set the result that ends the dialog, and tickedRows
 * collects the ticks of all the sources.
 */
#include "frm_import.h"

#include <vault/import/favorites.h>
#include <vault/import/import_settings.h>
#include <vault/import/netscape_bookmarks.h>

#include <algorithm>

namespace ql {
namespace {

// Value names in the registry: the first holds the name of the remembered page, the second "no"
// once the user has turned the AOL notice off.
const char* const kBrowserValue = "Browser";
const char* const kAolCheckValue = "AolCheck";

constexpr int kClientWidth = 640, kClientHeight = 476;
constexpr int kPagesHeight = 430;
// The pages' inner size.
constexpr int kPageWidth = kClientWidth - 2 * ui::PageControl::kMargin;
constexpr int kPageHeight = kPagesHeight - ui::PageControl::kTabHeight - 2 * ui::PageControl::kMargin;
constexpr int kListWidth = kPageWidth - 16;
// The lists end 8 above these buttons: the AOL list, for one, starts at 62 and is
// kSelectButtonsTop - 70 high. Moving a list's top means changing that number by the same amount.
constexpr int kSelectButtonsTop = kPageHeight - 36;

void place(ui::Panel& page, ui::Control& c, ui::Rect r) {
    c.setBounds(r);
    page.add(c);
}

void placeLabel(ui::Panel& page, ui::Label& l, const char* text, ui::Rect r) {
    l.setText(text);
    place(page, l, r);
}

void placeButton(ui::Panel& page, ui::Button& b, const char* caption, ui::Rect r, std::function<void()> onClick) {
    b.setCaption(caption);
    b.handCursor = true;
    b.onClick = std::move(onClick);
    place(page, b, r);
}

// The list sorts its rows, so a row's position says nothing about the order they were given in; a
// page that needs its source record must tag the row, as btnIEReloadClick does.
ui::ListView& checkList(ui::ListView& l, std::vector<ui::Column> columns) {
    l.columns = std::move(columns);
    l.checkBoxes = true;
    l.sorted = true;
    l.boldHeader = true;
    return l;
}

} // namespace

TfrmShowAgain::TfrmShowAgain() : ui::Form("frmShowAgain") {
    makeDialog("Quillory", 300, 118);
    Memo1.setText(std::string(kAolRunningFirstLine) + "\r" + kAolRunningSecondLine);
    Memo1.align = ui::Align::Center;
    Memo1.setFont({"", 0, true, false});
    Memo1.setBounds({10, 10, 280, 36});
    cbxShowAgain.setCaption("Show me this message next time...");
    cbxShowAgain.setBounds({10, 54, 280, 20});
    btnAOLOK.setCaption("OK");
    btnAOLOK.isDefault = true;
    btnAOLOK.setBounds({111, 82, 78, 27});
    btnAOLOK.onClick = [this] { btnAOLOKClick(); };
    add(Memo1);
    add(cbxShowAgain);
    add(btnAOLOK);
}

void TfrmShowAgain::btnAOLOKClick() { modalResult = ui::ModalResult::Ok; }

TfrmImport::TfrmImport(ImportServices services)
    : ui::Form("frmImport"), aolFavorites(services.registry, services.folders), svc_(services) {
    makeDialog("Import", kClientWidth, kClientHeight, ui::BorderStyle::DialogWithClose);
    showInTaskbar = false;

    ImportPages.setBounds({0, 0, kClientWidth, kPagesHeight});
    MSN.tabVisible = false;
    for (ui::TabSheet* page : {&AOL, &IE, &MSN, &Netscape, &Browsers}) ImportPages.addPage(*page);
    ImportPages.setActivePage(IE); // the page active when the dialog is first built
    // Attached after the first page is chosen, so that choice cannot start a load before the pages
    // are laid out.
    ImportPages.onChange = [this] { ImportPagesChange(); };
    add(ImportPages);

    buildAolPage();
    buildIEPage();
    buildNetscapePage();
    buildBrowsersPage();
    buildButtonBar();

    onShow = [this] { FormShow(); };
    onHide = [this] { FormClose(); };
    // Comes last because it looks the remembered page up among those added above.
    FormCreate();
}

// The layout of the AOL page; what it does is in frm_import_aol.cpp.
void TfrmImport::buildAolPage() {
    placeLabel(AOL, lblAOLVersionCaption, "AOL Version", {8, 10, 70, 16});
    lblAOLVersion.setFont({"", 0, true, false});
    lblAOLVersion.hint = "This is your most recently-used version of AOL";
    placeLabel(AOL, lblAOLVersion, "", {80, 10, 60, 16});
    placeLabel(AOL, lblAOLMember, "AOL Screen Name", {160, 10, 100, 16});
    comboAOLMemberFolders.editable = false;
    comboAOLMemberFolders.onChange = [this] { comboAOLMemberFoldersClick(); };
    place(AOL, comboAOLMemberFolders, {262, 6, 200, 23});
    cbxHttpType.setCaption("Show http-type Bookmarks");
    cbxHttpType.setChecked(true);
    cbxAOLType.setCaption("Show AOL-type Bookmarks");
    // Both boxes share one handler, attached after the http box is ticked so that the tick does
    // not run it while the page is being built.
    for (ui::CheckBox* box : {&cbxHttpType, &cbxAOLType}) box->onClick = [this] { cbxAOLTypeClick(); };
    place(AOL, cbxHttpType, {8, 36, 200, 20});
    place(AOL, cbxAOLType, {216, 36, 200, 20});
    checkList(lvwAOLBookmarks, {{"Favorite", 200}, {"URL", 290}, {"Group", 110}});
    place(AOL, lvwAOLBookmarks, {8, 62, kListWidth, kSelectButtonsTop - 70});
    placeButton(AOL, btnAOLSelectAll, "Select All", {8, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwAOLBookmarks, true); });
    placeButton(AOL, btnAOLDeselectAll, "Deselect All", {112, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwAOLBookmarks, false); });
    lblAOLVersion.setText(GetAolVersion(svc_.registry).version);
    if (lblAOLVersion.text().empty()) lblAOLVersion.setText(kAolNoVersionLabel);
}

void TfrmImport::buildIEPage() {
    placeLabel(IE, lblIEFolder, "Current Favorites Folder:", {8, 8, 300, 16});
    place(IE, folderluIE, {8, 26, 462, 23});
    // A cancelled chooser leaves the folder as it was. A chosen one goes through
    // folderluIEAfterLookup, which sets the box but does not rescan by itself.
    placeButton(IE, btnIEFolder, "...", {474, 25, 32, 25}, [this] {
        if (std::optional<std::string> chosen =
                svc_.dialogs.chooseFolder("Current Favorites Folder", folderluIE.text()))
            folderluIEAfterLookup(*chosen);
    });
    placeButton(IE, btnIEReload, "Reload", {kListWidth - 96 + 8, 25, 96, 25}, [this] { btnIEReloadClick(); });
    btnIEReload.hint = "Click here to reload your favorites";
    checkList(lvwIEBookmarks, {{"Favorite", 200}, {"Filename", 290}, {"Group", 110}});
    place(IE, lvwIEBookmarks, {8, 58, kListWidth, kSelectButtonsTop - 66});
    placeButton(IE, btnIESelectAll, "Select All", {8, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwIEBookmarks, true); });
    placeButton(IE, btnIEDeselectAll, "Deselect All", {112, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwIEBookmarks, false); });
}

void TfrmImport::buildNetscapePage() {
    placeLabel(Netscape, lblNSFolder, "Netscape User Folder:", {8, 4, 200, 16});
    folderLuNS.setText("C:\\Program Files\\Netscape\\Users");
    place(Netscape, folderLuNS, {8, 21, 290, 23});
    placeButton(Netscape, btnNSFolder, "...", {302, 20, 32, 25}, [this] {
        if (std::optional<std::string> chosen = svc_.dialogs.chooseFolder("Netscape User Folder", folderLuNS.text()))
            folderLuNSAfterLookup(*chosen);
    });
    placeLabel(Netscape, lblDrives, "Drives with Profiles:", {346, 4, 120, 16});
    cbxDrives.setItems({"C:"});
    // Room for a drive letter and its colon, as in C:.
    cbxDrives.maxLength = 2;
    cbxDrives.onExit = [this] { cbxDrivesExit(); };
    place(Netscape, cbxDrives, {346, 21, 60, 23});
    placeButton(Netscape, btnNSFind, "Redetect", {414, 20, 96, 25}, [this] { btnNSFindClick(); });
    btnNSFind.hint = "Click here after changing the folder, to refind the bookmark.htm files.";
    placeButton(Netscape, btnNSChooseFile, "Choose File...", {kListWidth - 104 + 8, 20, 104, 25},
                [this] { btnNSChooseFileClick(); });
    btnNSChooseFile.hint = "Click here to read a bookmark file that a browser exported";

    gridNSUserProfiles.columns = {{"User Profile", 111},
                                  {"Directory containing bookmarks (Select User Profile to see its bookmarks)", 484}};
    gridNSUserProfiles.multiSelect = false;
    gridNSUserProfiles.gridLines = true;
    gridNSUserProfiles.rowHeight = 18;
    gridNSUserProfiles.hint = "Click on a User Profile (in column 1) to select its associated bookmarks";
    // A new row (by the mouse or the keys) is the grid's click; the cell clicked is the one shown.
    gridNSUserProfiles.onSelectionChanged = [this] { gridNSUserProfilesDblClick(); };
    gridNSUserProfiles.onClick = [this] {
        const int row = gridNSUserProfiles.firstSelected();
        if (row >= 0)
            edtSelectedProfile.setText(
                std::string(gridNSUserProfiles.row(row)[static_cast<std::size_t>(gridNSUserProfiles.clickedColumn())]));
    };
    place(Netscape, gridNSUserProfiles, {8, 52, kListWidth, 92});

    placeLabel(Netscape, lblSelectedProfile, "Selected User Profile: ", {8, 155, 130, 16});
    edtSelectedProfile.readOnly = true;
    place(Netscape, edtSelectedProfile, {140, 152, kListWidth - 132, 23});
    placeLabel(Netscape, lblNSBookmarks, "Select the Netscape User bookmarks to be added:", {8, 182, 400, 16});
    checkList(lvwNSBookmarks, {{"Bookmarks", 260}, {"Group", 130}, {"Description", 210}});
    place(Netscape, lvwNSBookmarks, {8, 200, kListWidth, kSelectButtonsTop - 208});
    placeButton(Netscape, btnNSSelectAll, "Select All", {8, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwNSBookmarks, true); });
    placeButton(Netscape, btnNSDeselectAll, "Deselect All", {112, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwNSBookmarks, false); });
}

// The layout of the page of today's browsers; what it does is in frm_import_browsers.cpp.
void TfrmImport::buildBrowsersPage() {
    placeLabel(Browsers, lblBrowserProfiles,
               "Browser profiles found (click one to see its bookmarks):", {8, 8, kListWidth - 112, 16});
    // Reload reads again whether or not browsersLoaded is set; runGuarded shows a failure instead
    // of letting it leave the click.
    placeButton(Browsers, btnBrowserReload, "Reload", {kListWidth - 96 + 8, 4, 96, 25},
                [this] { ui::runGuarded(svc_.dialogs, [this] { LoadBrowsersPage(); }); });
    btnBrowserReload.hint = "Click here to read your browsers' bookmarks again";
    lvwBrowserProfiles.columns = {{"Browser", 160}, {"Profile", 320}, {"Bookmarks", 120}};
    lvwBrowserProfiles.multiSelect = false;
    lvwBrowserProfiles.boldHeader = true;
    lvwBrowserProfiles.onSelectionChanged = [this] { lvwBrowserProfilesClick(); };
    place(Browsers, lvwBrowserProfiles, {8, 34, kListWidth, 96});
    place(Browsers, lblBrowserNote, {8, 136, kListWidth, 32});
    placeLabel(Browsers, lblBrowserBookmarks, "Select the bookmarks to be added:", {8, 172, 400, 16});
    checkList(lvwBrowserBookmarks, {{"Bookmark", 220}, {"Address", 270}, {"Group", 110}});
    place(Browsers, lvwBrowserBookmarks, {8, 190, kListWidth, kSelectButtonsTop - 198});
    placeButton(Browsers, btnBrowserSelectAll, "Select All", {8, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwBrowserBookmarks, true); });
    placeButton(Browsers, btnBrowserDeselectAll, "Deselect All", {112, kSelectButtonsTop, 96, 27},
                [this] { selectAll(lvwBrowserBookmarks, false); });
}

void TfrmImport::buildButtonBar() {
    // The bar starts 10 below the pages, at 440; its buttons end at 467 in a dialog 476 high.
    const int top = kPagesHeight + 10;
    cbxRemoveFromBrowser.setCaption("Remove bookmarks from browser after importing");
    cbxRemoveFromBrowser.hint = kRemovalDisabledHint;
    cbxRemoveFromBrowser.setBounds({8, top + 4, 340, 20});
    cbxRemoveFromBrowser.onClick = [this] { cbxRemoveFromBrowserClick(); };
    add(cbxRemoveFromBrowser);
    btnImportNow.handCursor = btnCancel.handCursor = true;
    btnImportNow.setCaption("Import Now");
    btnImportNow.isDefault = true;
    btnImportNow.setBounds({kClientWidth - 180, top, 84, 27});
    btnImportNow.onClick = [this] { btnImportNowClick(); };
    btnCancel.setCaption("Cancel");
    btnCancel.isCancel = true;
    btnCancel.hint = "This closes this window.";
    btnCancel.setBounds({kClientWidth - 90, top, 84, 27});
    btnCancel.onClick = [this] { btnCancelClick(); };
    add(btnImportNow);
    add(btnCancel);

    // In front of the pages, in the middle of the dialog.
    pnlOneMoment.setBounds({kClientWidth / 2 - 180, kPagesHeight / 2 - 30, 360, 60});
    pnlOneMoment.setVisible(false);
    lblOneMoment.setText(kOneMoment);
    lblOneMoment.align = ui::Align::Center;
    lblOneMoment.textColor = 0x00FFFFFFu;
    lblOneMoment.setFont({"", 10, true, false});
    lblOneMoment.setBounds({0, 20, 360, 20});
    pnlOneMoment.add(lblOneMoment);
    add(pnlOneMoment);
}

// The remembered page. A value that names no page leaves the Internet Explorer page active.
void TfrmImport::FormCreate() {
    const std::optional<std::string> page = readImportSetting(svc_.registry, kBrowserValue);
    if (!page) return;
    for (ui::TabSheet* p : ImportPages.tabPages()) {
        if (p->name() != *page) continue;
        ImportPages.setActivePage(*p);
        // Set only on a match, so a stored name that fits no page counts as nothing remembered,
        // and FormShow may still choose the browsers' page.
        pageRemembered_ = true;
    }
}

// Any sign of the old browsers: favorites in the folder scanned, a Netscape profile in the cache, or
// an AOL version in the registry.
bool TfrmImport::oldBrowserFound() {
    // prepare fills this list, so it has to run before the first show for favorites to count here.
    if (lvwIEBookmarks.rowCount() > 0) return true;
    try {
        if (LoadCachedProfiles(svc_.registry)) return true;
        return !GetAolVersion(svc_.registry).version.empty();
    } catch (const RegistryError&) {
        return true; // unknown: the page of the design stays
    }
}

// Off on this page: today's browsers rewrite and sync their stores, so a removal would be undone.
void TfrmImport::barRemovalFromBrowsers() {
    // Unticked as well as disabled, because tickedRows reads the tick without asking whether the
    // box is enabled.
    cbxRemoveFromBrowser.setChecked(false);
    cbxRemoveFromBrowser.setEnabled(false);
    cbxRemoveFromBrowser.hint = kBrowsersRemovalHint;
}

// It runs while the dialog comes up, before its modal run: a failure (the registry refusing the profile
// cache) is shown here and leaves the page unloaded, and the dialog comes up all the same.
void TfrmImport::FormShow() {
    // showing_ stays set through the notice and any error message below, so a show that arrives
    // meanwhile returns at once and loads nothing twice.
    if (showing_) return;
    showing_ = true;
    // With nothing remembered and no old browser on this machine, today's browsers are what is left.
    if (firstShow_ && !pageRemembered_ && !oldBrowserFound()) ImportPages.setActivePage(Browsers);
    // Later shows keep whichever page was active, even if no old browser is found.
    firstShow_ = false;
    // Failures end inside runGuarded, which lets the line that clears showing_ run; if one got
    // past it, later shows would return at once.
    ui::runGuarded(svc_.dialogs, [this] {
        if (ImportPages.activePage() == &Browsers) {
            barRemovalFromBrowsers();
            if (!browsersLoaded) LoadBrowsersPage();
        }
        if (ImportPages.activePage() == &Netscape && !netscapeLoaded) LoadNetscapePage();
        if (ImportPages.activePage() == &AOL) {
            // The AOL page is read at each show without asking aolLoaded, and the notice follows
            // so that its disabling of the removal box comes last.
            LoadAolPage();
            ShowAolRunningNotice();
        }
    });
    showing_ = false;
}

// Whatever closed the dialog, the next use starts afresh.
void TfrmImport::FormClose() {
    // netscapeLoaded is not among these: the profiles stay loaded between uses, and merged clears
    // that flag when the file has changed.
    aolLoaded = false;
    browsersLoaded = false;
    importResult = ImportResult::None;
}

void TfrmImport::ImportPagesChange() {
    ui::TabSheet* page = ImportPages.activePage();
    if (page == &Netscape && !netscapeLoaded) LoadNetscapePage();
    if (page == &AOL && !aolLoaded) ui::runGuarded(svc_.dialogs, [this] { LoadAolPage(); });
    if (page == &Browsers && !browsersLoaded) ui::runGuarded(svc_.dialogs, [this] { LoadBrowsersPage(); });
    // A tick meant for one page's browser must not carry over to the next page.
    cbxRemoveFromBrowser.setChecked(false);
    if (page == &AOL) {
        cbxRemoveFromBrowser.hint = kRemovalDisabledHint;
    } else if (page == &Browsers) {
        barRemovalFromBrowsers();
    } else {
        cbxRemoveFromBrowser.setEnabled(true);
        cbxRemoveFromBrowser.hint.clear();
    }
}

void TfrmImport::cbxRemoveFromBrowserClick() {
    // Unticking does nothing, so the untick made by ShowAolRunningNotice cannot start the notice
    // again even if it is reported as a click.
    if (cbxRemoveFromBrowser.checked() && ImportPages.activePage() == &AOL && IsAolRunning(svc_.windows))
        ShowAolRunningNotice();
}

// The message can be turned off but its effect cannot: while AOL runs, the removal box is unticked
// and disabled whether or not the notice is shown.
void TfrmImport::ShowAolRunningNotice() {
    if (!IsAolRunning(svc_.windows)) return;
    if (AolNoticeWanted()) {
        svc_.dialogs.showModal(frmShowAgain);
        if (!frmShowAgain.cbxShowAgain.checked()) SetAolNoticeWanted(false);
    }
    cbxRemoveFromBrowser.setChecked(false);
    cbxRemoveFromBrowser.setEnabled(false);
}

bool TfrmImport::AolNoticeWanted() {
    try {
        auto key = svc_.registry.openKey(RootKey::CurrentUser, kSettingsKey, false);
        // Anything but a stored "no" means yes: a missing key, a missing value or other text. A
        // registry that fails to answer counts as yes too, so in doubt the user sees the notice.
        return !key || key->readString(kAolCheckValue) != std::optional<std::string>("no");
    } catch (const RegistryError&) {
        return true;
    }
}

// Only into a key that exists; a failure is not reported.
void TfrmImport::SetAolNoticeWanted(bool wanted) {
    // Asking for the notice writes nothing, so a stored "no" is not undone here.
    if (wanted) return;
    try {
        if (auto key = svc_.registry.openKey(RootKey::CurrentUser, kSettingsKey, false))
            key->writeString(kAolCheckValue, "no");
    } catch (const RegistryError&) {
    }
}

// The page's name() is stored and is what FormCreate compares with later, so renaming a page loses
// the remembered choice.
void TfrmImport::RememberImportPage() {
    if (!ImportPages.activePage()) return;
    // The remembered page is a convenience: a registry that refuses it costs nothing else.
    (void)writeImportSetting(svc_.registry, kBrowserValue, ImportPages.activePage()->name());
}

// The favorites below the folder box's folder, unticked, in the search's order (then sorted).
void TfrmImport::btnIEReloadClick() {
    // Held in a named local so that the busy cursor lasts until the method returns.
    const ui::BusyCursor busy(svc_.app);
    (void)svc_.app.keepPainting();
    folderluIE.setText(favoritesFolderText(folderluIE.text()));
    // Each row is tagged with its favorite's place in ieRows_.
    ieRows_ = scanFavoritesFolder(svc_.folders, folderluIE.text());
    std::vector<ui::ListView::Row> rows;
    rows.reserve(ieRows_.size());
    // Say ieRows_ holds Zoo at 0 and Apple at 1: the sorted list shows Apple first, but its tag is
    // still 1, and tickedFavorites finds the right record by it. ieRows_ and the list's rows must
    // be replaced together, or the tags point at other favorites.
    for (std::size_t i = 0; i < ieRows_.size(); ++i) {
        ui::ListView::Row r{ieRows_[i].caption, ieRows_[i].fileName, ieRows_[i].group};
        r.tag = i;
        rows.push_back(std::move(r));
    }
    lvwIEBookmarks.setRows(std::move(rows));
}

// Scans the favorites at once but just sets the Netscape folder, whose profiles are left to the
// loading of that page.
void TfrmImport::prepare(const std::string& ieFolder, const std::string& netscapeFolder) {
    folderluIE.setText(ieFolder);
    btnIEReloadClick();
    folderLuNS.setText(netscapeFolder);
}

// Clearing the flag makes the next visit to the Netscape page load it again; an unchanged file
// leaves the loaded rows in use.
void TfrmImport::merged(bool netscapeFileChanged) {
    if (netscapeFileChanged) netscapeLoaded = false;
}

void TfrmImport::folderluIEAfterLookup(const std::string& folder) {
    folderluIE.setText(favoritesFolderText(folder));
    // The callback is optional and gets the text as the box now holds it, not the raw folder
    // passed in.
    if (onIEFolderPicked) onIEFolderPicked(folderluIE.text());
}

void TfrmImport::selectAll(ui::ListView& list, bool ticked) {
    // Drawing is locked while the rows change and freed with nullptr; a return added between the
    // two calls would leave it locked.
    svc_.app.lockDrawing(this);
    list.setAllChecked(ticked);
    svc_.app.lockDrawing(nullptr);
}

void TfrmImport::btnImportNowClick() {
    // The page is not remembered here as it is on Cancel. A caller that wants it stored after an
    // import has to call RememberImportPage itself.
    importResult = ImportResult::Import;
    modalResult = ui::ModalResult::Ok;
}

void TfrmImport::btnCancelClick() {
    RememberImportPage();
    importResult = ImportResult::Cancel;
    modalResult = ui::ModalResult::Cancel;
}

void TfrmImport::setOneMoment(bool shown) {
    pnlOneMoment.setVisible(shown);
    // The panel shares its place with the pages, so being visible is not enough.
    if (shown) pnlOneMoment.bringToFront();
}

// The favorites' addresses are read from their files now, so that the merge sees them as they are.
void TfrmImport::tickedFavorites(std::vector<ImportCandidate>& out) {
    for (int i = 0; i < lvwIEBookmarks.rowCount(); ++i) {
        if (!lvwIEBookmarks.isChecked(i)) continue;
        // The tag, not the row number i, leads to ieRows_; at() throws on a tag outside it instead
        // of reading past the end.
        const std::size_t at = lvwIEBookmarks.row(i).tag;
        out.push_back(favoriteCandidate(svc_.folders, ieRows_.at(at), at));
    }
}

ImportSources TfrmImport::tickedRows() {
    ImportSources sources;
    // The ticks of all the sources count, not just the active page's, and they land in one list in
    // this order: favorites, Netscape, AOL, today's browsers.
    tickedFavorites(sources.candidates);
    tickedNetscapeLinks(sources.candidates);
    tickedAolFavorites(sources.candidates);
    tickedBrowserBookmarks(sources.candidates);
    sources.removeFromBrowser = cbxRemoveFromBrowser.checked();
    sources.netscapeFile = selectedBookmarkFile();
    return sources;
}

} // namespace ql
