/*
 * Builds the password dialog in one of two shapes and checks what was typed before it may close
 * with OK. The constructor sets up what both shapes share, then lays out either the first password
 * or the change. btnOKClick serves both; a refusal leaves modalResult untouched, so the dialog
 * stays open, and an accepted entry sets it to Ok. The two functions at the end own the dialog for
 * one modal run and hand the new password back as a string.
 */
#include "frm_password.h"

namespace ql {

TfrmPassword::TfrmPassword(ui::Dialogs& dialogs, PasswordPurpose purpose)
    : ui::Form("frmPassword"), dialogs_(dialogs), purpose_(purpose) {
    const bool change = purpose == PasswordPurpose::Change;
    memWelcome.readOnly = true;
    memWelcome.multiline = true;
    memWelcome.align = ui::Align::Center;
    // The read-only text is left out of the Tab order, so Tab moves between the entries and the
    // buttons.
    memWelcome.setTabStop(false);
    edtPassword.passwordChar = '*';
    lblPassword.mnemonic = true;
    lblPassConfirm.mnemonic = true;
    edtPassConfirm.passwordChar = '*';
    btnOK.onClick = [this] { btnOKClick(); };

    if (!change) {
        makeDialog("Enter Password Information", 450, 262);
        memWelcome.setText("Welcome to Quillory!\r\n\r\nPlease enter a unique password to access Quillory. \r\n"
                           "This password is used to encrypt your Quillory for complete security.\r\n"
                           "(Note: The password must be at least 5 characters.)");
        memWelcome.setBounds({12, 12, 426, 96});
        lblPassword.setText("&Enter Password:");
        lblPassword.setBounds({48, 126, 130, 18});
        edtPassword.setBounds({184, 122, 210, 23});
        lblPassConfirm.setText("&Re-Enter Password:");
        lblPassConfirm.setBounds({48, 160, 130, 18});
        edtPassConfirm.setBounds({184, 156, 210, 23});
        btnOK.setCaption("OK");
        btnOK.isDefault = true;
        btnOK.setBounds({188, 208, 80, 27});
        // The list names its type because the controls are of different classes, from whose
        // addresses no common pointer type would be deduced.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&memWelcome, &lblPassword, &edtPassword,
                                                                  &lblPassConfirm, &edtPassConfirm, &btnOK})
            add(*c);
        onShow = [this] { setFocus(edtPassword); };
        // It has no close box, and Alt+F4 does not close it either: only valid entries do.
        onCloseQuery = [](bool& canClose) { canClose = false; };
        // The first password ends here, so the field for the current password and Cancel are never
        // added to that dialog.
        return;
    }

    // A change: Cancel, Esc and the close box leave everything as it was.
    makeDialog("Change Password", 450, 250, ui::BorderStyle::DialogWithClose);
    memWelcome.setText("Please enter your current password, then the new password twice.\r\n"
                       "The new password is used to encrypt your Quillory.\r\n"
                       "(Note: The password must be at least 5 characters.)");
    memWelcome.setBounds({12, 12, 426, 62});
    edtCurrent.passwordChar = '*';
    int top = 92;
    // Lays the rows out 34 apart, at 92, 126 and 160. Each label sits 4 lower than its field
    // because it is 18 high against 23.
    for (auto [label, text, edit] : {std::tuple{&lblCurrent, "&Current Password:", &edtCurrent},
                                     std::tuple{&lblPassword, "&New Password:", &edtPassword},
                                     std::tuple{&lblPassConfirm, "&Re-Enter New Password:", &edtPassConfirm}}) {
        label->setText(text);
        label->mnemonic = true;
        label->setBounds({24, top + 4, 154, 18});
        edit->setBounds({184, top, 210, 23});
        add(*label);
        add(*edit);
        top += 34;
    }
    add(memWelcome);
    addOkCancel(btnOK, btnCancel, 142, 208);
    btnOK.onClick = [this] { btnOKClick(); };
    onShow = [this] { setFocus(edtCurrent); };
}

void TfrmPassword::btnOKClick() {
    // A change without a callback is refused like a wrong password, so forgetting to set
    // isCurrentPassword cannot skip the question.
    if (purpose_ == PasswordPurpose::Change && !(isCurrentPassword && isCurrentPassword(edtCurrent.text()))) {
        edtCurrent.setText("");
        ui::showError(dialogs_, "The current password that you entered is not correct.  Please try again.");
        setFocus(edtCurrent);
        return;
    }
    // Compared before the length: "abc" and "abd" are reported as different, "abc" twice as too
    // short.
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

std::optional<std::string> askChangedPassword(ui::Dialogs& dialogs,
                                              std::function<bool(const std::string&)> isCurrentPassword) {
    TfrmPassword dialog(dialogs, PasswordPurpose::Change);
    // Has to be set before showModal, during which the OK button calls it.
    dialog.isCurrentPassword = std::move(isCurrentPassword);
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    // The text is copied out before the local dialog is destroyed.
    return dialog.edtPassword.text();
}

} // namespace ql
