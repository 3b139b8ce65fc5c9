// The password dialog: a first password, or a new one from the Options dialog. No cancel: it closes
// only with two equal entries of at least five characters.
#pragma once

#include <widgets/widgets.h>

namespace ql {

class TfrmPassword : public ui::Form {
public:
    explicit TfrmPassword(ui::Dialogs& dialogs);

    ui::Edit memWelcome{"memWelcome"};
    ui::Label lblPassword{"lblPassword"};
    ui::Label lblPassConfirm{"lblPassConfirm"};
    ui::Edit edtPassword{"edtPassword"};
    ui::Edit edtPassConfirm{"edtPassConfirm"};
    ui::Button btnOK{"btnOK"};

    void btnOKClick();

private:
    ui::Dialogs& dialogs_;
};

// Shows a new password dialog modally; the password when it closed with OK.
std::optional<std::string> askNewPassword(ui::Dialogs& dialogs);

} // namespace ql
