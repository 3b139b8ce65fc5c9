/*
 * Asks modally for the password of one backup and returns the text as typed, an empty one
 * included, without checking it; any result other than OK gives nullopt.
 */
#include "frm_restore.h"

namespace ql {

TfrmRestore::TfrmRestore(const std::string& fileName) : ui::Form("frmRestore") {
    makeDialog("Restore Vault", 384, 132);
    lblFile.setText("Backup: " + fileName);
    lblFile.setBounds({14, 14, 356, 18});
    lblPassword.setText("Backup's &password:");
    lblPassword.mnemonic = true;
    lblPassword.setBounds({14, 52, 126, 18});
    edtPassword.passwordChar = '*';
    edtPassword.setBounds({144, 48, 226, 23});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lblFile, &lblPassword, &edtPassword}) add(*c);
    addOkCancel(btnOK, btnCancel, 204, 92);
    onShow = [this] {
        // Clearing on show means a dialog shown again does not start with the password typed
        // before.
        edtPassword.setText("");
        setFocus(edtPassword);
    };
}

std::optional<std::string> askBackupPassword(ui::Dialogs& dialogs, const std::string& fileName) {
    TfrmRestore dialog(fileName);
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    return dialog.edtPassword.text();
}

} // namespace ql
