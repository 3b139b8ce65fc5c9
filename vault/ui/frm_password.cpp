#include "frm_password.h"

namespace ql {

TfrmPassword::TfrmPassword(ui::Dialogs& dialogs) : ui::Form("frmPassword"), dialogs_(dialogs) {
    makeDialog("Enter Password Information", 450, 262);

    memWelcome.readOnly = true;
    memWelcome.multiline = true;
    memWelcome.align = ui::Align::Center;
    memWelcome.setTabStop(false);
    memWelcome.setText("Welcome to Quillory!\r\n\r\nPlease enter a unique password to access Quillory. \r\n"
                       "This password is used to encrypt your Quillory for complete security.\r\n"
                       "(Note: The password must be at least 5 characters.)");
    memWelcome.setBounds({12, 12, 426, 96});
    lblPassword.setText("&Enter Password:");
    lblPassword.mnemonic = true;
    lblPassword.setBounds({48, 126, 130, 18});
    edtPassword.passwordChar = '*';
    edtPassword.setBounds({184, 122, 210, 23});
    lblPassConfirm.setText("&Re-Enter Password:");
    lblPassConfirm.mnemonic = true;
    lblPassConfirm.setBounds({48, 160, 130, 18});
    edtPassConfirm.passwordChar = '*';
    edtPassConfirm.setBounds({184, 156, 210, 23});
    btnOK.setCaption("OK");
    btnOK.isDefault = true;
    btnOK.setBounds({188, 208, 80, 27});
    btnOK.onClick = [this] { btnOKClick(); };

    for (ui::Control* c : std::initializer_list<ui::Control*>{&memWelcome, &lblPassword, &edtPassword, &lblPassConfirm,
                                                               &edtPassConfirm, &btnOK})
        add(*c);
    onShow = [this] { setFocus(edtPassword); };
    // It has no close box, and Alt+F4 does not close it either: only valid entries do.
    onCloseQuery = [](bool& canClose) { canClose = false; };
}

void TfrmPassword::btnOKClick() {
    if (edtPassword.text() != edtPassConfirm.text()) {
        ui::showError(dialogs_, "The passwords that you entered do not match.  Please try again.");
        return;
    }
    if (edtPassword.text().size() < 5) {
        ui::showError(dialogs_, "The passwords that you entered must be at least 5 characters.  Please try again.");
        return;
    }
    modalResult = ui::ModalResult::Ok;
}

std::optional<std::string> askNewPassword(ui::Dialogs& dialogs) {
    TfrmPassword dialog(dialogs);
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    return dialog.edtPassword.text();
}

} // namespace ql
