// The bookmark dialog, for a new bookmark and for editing one. No field is required.
#pragma once

#include <vault/core/bookmark.h>

#include <widgets/widgets.h>

#include <optional>

namespace ql {

class TfrmAddWebSite : public ui::Form {
public:
    TfrmAddWebSite();

    ui::Label lblFormCaption{"lblFormCaption"};
    ui::Label lblSiteAddress{"lblSiteAddress"}, lblSiteDesc{"lblSiteDesc"}, lblUserName{"lblUserName"},
        lblPassword{"lblPassword"};
    ui::Label lblDescNote{"lblDescNote"}, lblUserNote{"lblUserNote"}, lblPasswordNote{"lblPasswordNote"};
    ui::Edit edtSiteAddress{"edtSiteAddress"}, edtSiteDesc{"edtSiteDesc"}, edtUserName{"edtUserName"},
        edtPassword{"edtPassword"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
    void FormShow();
};

// Shows the dialog with that caption and the bookmark's four fields; on OK the bookmark as entered,
// in the bookmark's own group, which the dialog does not change.
[[nodiscard]] std::optional<Bookmark> askBookmark(ui::Dialogs& dialogs, TfrmAddWebSite& dialog,
                                                  const std::string& caption, const Bookmark& initial);

} // namespace ql
