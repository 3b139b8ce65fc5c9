// The password dialog: a first password (no cancel: it closes only with two equal entries of at
// least five characters), or a change of password from the Options dialog, which asks for the
// current password first and can be cancelled.
#pragma once

#include <widgets/widgets.h>

#include <functional>

namespace ql {

enum class PasswordPurpose { First, Change };

class TfrmPassword : public ui::Form {
public:
    explicit TfrmPassword(ui::Dialogs& dialogs, PasswordPurpose purpose = PasswordPurpose::First);

    ui::Edit memWelcome{"memWelcome"};
    ui::Label lblCurrent{"lblCurrent"};
    ui::Label lblPassword{"lblPassword"};
    ui::Label lblPassConfirm{"lblPassConfirm"};
    ui::Edit edtCurrent{"edtCurrent"}; // a change only
    ui::Edit edtPassword{"edtPassword"};
    ui::Edit edtPassConfirm{"edtPassConfirm"};
    ui::Button btnOK{"btnOK"};
    ui::Button btnCancel{"btnCancel"}; // a change only

    // A change: whether the text is the password in force.
    std::function<bool(const std::string&)> isCurrentPassword;

    void btnOKClick();

private:
    ui::Dialogs& dialogs_;
    PasswordPurpose purpose_;
};

// Shows a first-password dialog modally; the password when it closed with OK.
std::optional<std::string> askNewPassword(ui::Dialogs& dialogs);

// Shows a change-of-password dialog modally; the new password when the current one was given and
// the dialog closed with OK, nullopt when it was cancelled.
std::optional<std::string> askChangedPassword(ui::Dialogs& dialogs,
                                              std::function<bool(const std::string&)> isCurrentPassword);

} // namespace ql
