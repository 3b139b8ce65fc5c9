/*
 * Offers a list of bookmark files and hands back the path picked in it. setFiles fills the list,
 * and selectedFile reads the path back from the selected row's single cell, so no separate list of
 * files is kept.
 */
#include "frm_export_netscape.h"

namespace ql {

TfrmExportNetscape::TfrmExportNetscape() : ui::Form("frmExportNetscape") {
    makeDialog("Export to Netscape", 460, 212);
    lblSelect.setText("Select the bookmark file then click OK:");
    lblSelect.setBounds({12, 10, 436, 18});
    // One column as wide as the list, in the order the search found the files.
    lbxBookmarkFiles.columns = {{"Bookmark file", 414}};
    lbxBookmarkFiles.multiSelect = false;
    lbxBookmarkFiles.sorted = false;
    lbxBookmarkFiles.setBounds({12, 32, 436, 130});
    lbxBookmarkFiles.onDoubleClick = [this] {
        // A double click with nothing selected, as in an empty list, does nothing; otherwise it
        // counts as OK.
        if (lbxBookmarkFiles.firstSelected() >= 0) btnOK.click();
    };
    add(lblSelect);
    add(lbxBookmarkFiles);
    addOkCancel(btnOK, btnCancel, 286, 174);
}

void TfrmExportNetscape::setFiles(const std::vector<std::string>& files) {
    std::vector<ui::ListView::Row> rows;
    rows.reserve(files.size());
    for (const std::string& f : files) rows.push_back({f});
    lbxBookmarkFiles.setRows(std::move(rows));
    if (!files.empty()) lbxBookmarkFiles.selectOnly(0);
    setFocus(lbxBookmarkFiles);
}

std::string TfrmExportNetscape::selectedFile() const {
    const int row = lbxBookmarkFiles.firstSelected();
    // A negative row means no selection, and there is no cell to read then.
    return row < 0 ? std::string() : std::string(lbxBookmarkFiles.row(row)[0]);
}

} // namespace ql
