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

std::optional<Bookmark> askBookmark(ui::Dialogs& dialogs, TfrmAddWebSite& dialog, const std::string& caption,
                                    const Bookmark& initial) {
    dialog.setCaption(caption);
    dialog.edtSiteAddress.setText(initial.site);
    dialog.edtSiteDesc.setText(initial.description);
    dialog.edtUserName.setText(initial.userName);
    dialog.edtPassword.setText(initial.password);
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    return Bookmark{dialog.edtSiteAddress.text(), dialog.edtSiteDesc.text(), dialog.edtUserName.text(),
                    dialog.edtPassword.text(), initial.group};
}

} // namespace ql
