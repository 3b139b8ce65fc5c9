/*
 * Builds the two group name dialogs and runs them modally for a name. Each clears its input box as
 * it is shown, not as it closes, so the text is still there for the ask functions to read after
 * OK. The name comes back as typed, empty text included.
 */
#include "frm_group.h"

namespace ql {
TfrmGroup::TfrmGroup() : ui::Form("frmGroup") {
    makeDialog("Add New Group", 304, 102);
    lblGroupName.setText("Group &Name:");
    lblGroupName.mnemonic = true;
    lblGroupName.setBounds({14, 18, 86, 18});
    edtGroupName.setBounds({104, 14, 184, 23});
    add(lblGroupName);
    add(edtGroupName);
    addOkCancel(btnOK, btnCancel, 124, 60);
    onShow = [this] {
        edtGroupName.setText("");
        setFocus(edtGroupName);
    };
}

TfrmRename::TfrmRename() : ui::Form("frmRename") {
    makeDialog("Rename Group", 304, 132);
    lblOldName.setText("Old Name:");
    lblOldName.setBounds({14, 18, 86, 18});
    oldName.setBounds({104, 14, 184, 23});
    oldName.setEnabled(false);
    lblNewName.setText("&New Name:");
    lblNewName.mnemonic = true;
    lblNewName.setBounds({14, 52, 86, 18});
    NewName.setBounds({104, 48, 184, 23});
    // The list type is spelled out because labels and edits have different pointer types, from
    // which no common one would be deduced.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lblOldName, &oldName, &lblNewName, &NewName}) add(*c);
    addOkCancel(btnOK, btnCancel, 124, 92);
    onShow = [this] {
        NewName.setText("");
        setFocus(NewName);
    };
}

std::optional<std::string> askGroupName(ui::Dialogs& dialogs, TfrmGroup& dialog) {
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    return dialog.edtGroupName.text();
}

std::optional<std::string> askGroupRename(ui::Dialogs& dialogs, TfrmRename& dialog, const std::string& old) {
    // onShow leaves this box alone, so the old name must be set before each run.
    dialog.oldName.setText(old);
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    return dialog.NewName.text();
}

} // namespace ql
