#include "frm_add_web_site.h"

#include <cmath>

namespace ql {

TfrmAddWebSite::TfrmAddWebSite() : ui::Form("frmAddWebSite") {
    makeDialog("New Bookmark", 514, 272);

    lblFormCaption.setFont({"", 12, true, true});
    lblFormCaption.align = ui::Align::Center;
    lblFormCaption.setBounds({0, 12, 360, 24});
    struct Row {
        ui::Label& label;
        const char* text;
        ui::Edit& edit;
        ui::Label* note;
        const char* noteText;
    };
    const Row rows[] = {
        {lblSiteAddress, "Web Site &Address:", edtSiteAddress, nullptr, ""},
        {lblSiteDesc, "Site &Description:", edtSiteDesc, &lblDescNote, "(optional)"},
        {lblUserName, "&User Name:", edtUserName, &lblUserNote, "(optional - if site requires a user name)"},
        {lblPassword, "&Password:", edtPassword, &lblPasswordNote, "(optional - if site requires a password)"},
    };
    add(lblFormCaption);
    int top = 52;
    for (const Row& r : rows) {
        r.label.setText(r.text);
        r.label.mnemonic = true;
        r.label.setBounds({16, top + 4, 120, 18});
        r.edit.setBounds({140, top, 356, 23});
        add(r.label);
        add(r.edit);
        if (r.note) {
            r.note->setText(r.noteText);
            r.note->setBounds({140, top + 25, 356, 16});
            add(*r.note);
        }
        top += 46;
    }
    addOkCancel(btnOK, btnCancel, 334, 234);
    onShow = [this] { FormShow(); };
}

void TfrmAddWebSite::FormShow() {
    lblFormCaption.setText(caption());
    const ui::Rect& r = lblFormCaption.bounds();
    const int left = static_cast<int>(std::lround((designClientWidth - r.width) / 2.0));
    lblFormCaption.setBounds({left, r.top, r.width, r.height});
    setFocus(edtSiteAddress);
}

Bookmark TfrmAddWebSite::entered(const std::string& inGroup) const {
    return {edtSiteAddress.text(), edtSiteDesc.text(), edtUserName.text(), edtPassword.text(), inGroup};
}

void TfrmAddWebSite::prepare(const std::string& title, const std::string& site, const std::string& description,
                             const std::string& userName, const std::string& password) {
    setCaption(title);
    edtSiteAddress.setText(site);
    edtSiteDesc.setText(description);
    edtUserName.setText(userName);
    edtPassword.setText(password);
}

} // namespace ql
