// The bookmark dialog, for a new bookmark and for editing one. No field is required.
#pragma once

#include "bookmark.h"

#include <widgets/widgets.h>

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
    // The group of the bookmark under edit, which the dialog does not change.
    std::string group;

    void FormShow();
    // Sets the caption and the four fields, ready to be shown.
    void prepare(const std::string& caption, const std::string& site, const std::string& description,
                 const std::string& userName, const std::string& password);
    // The bookmark that the four edits hold, in the given group.
    [[nodiscard]] Bookmark entered(const std::string& inGroup) const;
};

} // namespace ql
