// The import dialog's AOL page: the version, the screen names, the two filter boxes and the favorites
// of the chosen screen name. The favorites file and its mirror stay open from a reading until the
// import command removes from them or closes them.
#include "frm_import.h"

namespace ql {

AolFilter TfrmImport::aolFilter() const { return {cbxHttpType.checked(), cbxAOLType.checked()}; }

// Each row is tagged with its favorite's place in aolRows_, which keeps what names it for the removal.
void TfrmImport::setAolRows(const std::vector<AolRow>& rows) {
    aolRows_ = rows;
    std::vector<ui::ListView::Row> cells;
    cells.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ui::ListView::Row r{rows[i].name, rows[i].url, rows[i].group};
        r.tag = i;
        cells.push_back(std::move(r));
    }
    lvwAOLBookmarks.setRows(std::move(cells));
}

void TfrmImport::showAolReport(const AolReadReport& report) {
    if (!report.error.empty()) ui::showError(svc_.dialogs, report.error);
    for (const std::string& m : report.messages)
        (void)svc_.dialogs.message(ui::MessageKind::Plain, m, ui::MessageButtons::Ok);
    if (!report.warning.empty())
        (void)svc_.dialogs.message(ui::MessageKind::Warning, report.warning, ui::MessageButtons::Ok);
}

// Read afresh at every use of the dialog. A page whose favorites could not be read shows no rows, so
// that no row of an earlier reading is left to be imported.
void TfrmImport::LoadAolPage() {
    AolPage page = aolFavorites.LoadAolPage(aolFilter());
    lblAOLVersion.setText(page.versionLabel);
    comboAOLMemberFolders.setItems(page.screenNames);
    if (page.selected) comboAOLMemberFolders.setItemIndex(static_cast<int>(*page.selected));
    showAolReport(page.read);
    setAolRows(page.filled ? page.rows : std::vector<AolRow>{});
    aolLoaded = page.loaded;
}

void TfrmImport::FillAolList() { setAolRows(aolFavorites.FillAolList(aolFilter())); }

// The choice is remembered before the file is read; a registry that refuses it is shown and nothing is read.
void TfrmImport::comboAOLMemberFoldersClick() {
    if (comboAOLMemberFolders.itemIndex() < 0) return;
    ui::runGuarded(svc_.dialogs, [this] {
        std::vector<AolRow> rows;
        const AolReadReport report = aolFavorites.ScreenNameChosen(comboAOLMemberFolders.text(), aolFilter(), rows);
        showAolReport(report);
        setAolRows(rows);
    });
}

// Both filter boxes: the favorites held are shown again without reading the file.
void TfrmImport::cbxAOLTypeClick() {
    if (aolFavorites.hasFavoritesList())
        FillAolList();
    else
        ui::runGuarded(svc_.dialogs, [this] { LoadAolPage(); });
}

void TfrmImport::tickedAolFavorites(std::vector<ImportCandidate>& out) const {
    for (int i = 0; i < lvwAOLBookmarks.rowCount(); ++i) {
        if (!lvwAOLBookmarks.isChecked(i)) continue;
        const std::size_t at = lvwAOLBookmarks.row(i).tag;
        out.push_back(aolCandidate(aolRows_.at(at), at, comboAOLMemberFolders.text()));
    }
}

} // namespace ql
