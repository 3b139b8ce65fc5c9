// The bookmark dialog, for a new bookmark and for editing one. No field is required.
#pragma once

#include <vault/core/bookmark.h>
#include <vault/core/password_generator.h>

#include <widgets/widgets.h>

#include <optional>

namespace ql {

// Asks for the length and the kinds of characters of a new password; it keeps them between uses.
class TfrmGenerate : public ui::Form {
public:
    explicit TfrmGenerate(ui::Dialogs& dialogs);
    ui::Label lblLength{"lblLength"};
    ui::Edit edtLength{"edtLength"};
    ui::CheckBox cbxLower{"cbxLower"}, cbxUpper{"cbxUpper"}, cbxDigits{"cbxDigits"}, cbxSymbols{"cbxSymbols"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
    // The password made by the last OK.
    std::string generated;
    void btnOKClick();

private:
    ui::Dialogs& dialogs_;
};

// A new password by the rule the user chooses, or nullopt on Cancel.
[[nodiscard]] std::optional<std::string> askGeneratedPassword(ui::Dialogs& dialogs, TfrmGenerate& dialog);

class TfrmAddWebSite : public ui::Form {
public:
    explicit TfrmAddWebSite(ui::Dialogs& dialogs);

    ui::Label lblFormCaption{"lblFormCaption"};
    ui::Label lblSiteAddress{"lblSiteAddress"}, lblSiteDesc{"lblSiteDesc"}, lblUserName{"lblUserName"},
        lblPassword{"lblPassword"};
    ui::Label lblDescNote{"lblDescNote"}, lblUserNote{"lblUserNote"}, lblPasswordNote{"lblPasswordNote"};
    ui::Edit edtSiteAddress{"edtSiteAddress"}, edtSiteDesc{"edtSiteDesc"}, edtUserName{"edtUserName"},
        edtPassword{"edtPassword"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
    // Beside the password: shows or masks it, and fills it with a generated one.
    ui::Button btnShowPassword{"btnShowPassword"}, btnGenerate{"btnGenerate"};
    TfrmGenerate frmGenerate;
    // The password starts masked at each show (when the list hides passwords too).
    bool maskPassword = false;
    void FormShow();
    void btnShowPasswordClick();
    void btnGenerateClick();

private:
    void setMasked(bool masked);
    ui::Dialogs& dialogs_;
};

// Shows the dialog with that caption and the bookmark's four fields; on OK the bookmark as entered,
// in the bookmark's own group, which the dialog does not change.
[[nodiscard]] std::optional<Bookmark> askBookmark(ui::Dialogs& dialogs, TfrmAddWebSite& dialog,
                                                  const std::string& caption, const Bookmark& initial);

} // namespace ql
