/*
 * Builds the bookmark dialog and the password generator it opens, and turns what is typed there
 * into values. The ask functions wrap one modal run each and return a result on OK or nullopt
 * otherwise. Generate runs TfrmGenerate on top of the bookmark dialog, and its password goes into
 * the password box. The dialogs can be shown again and again, so askBookmark, askGeneratedPassword
 * and FormShow reset what must not carry over.
 */
#include "frm_add_web_site.h"

#include <cmath>
#include <utility>

namespace ql {

TfrmGenerate::TfrmGenerate(ui::Dialogs& dialogs) : ui::Form("frmGenerate"), dialogs_(dialogs) {
    makeDialog("Generate Password", 320, 214);
    lblLength.setText("Len&gth:");
    lblLength.mnemonic = true;
    lblLength.setBounds({16, 19, 120, 18});
    edtLength.setText(std::to_string(PasswordRule{}.length));
    edtLength.setBounds({140, 16, 60, 23});
    add(lblLength);
    add(edtLength);
    int top = 52;
    for (auto [box, text] :
         {std::pair{&cbxLower, "Lo&wer case letters (a-z)"}, std::pair{&cbxUpper, "&Upper case letters (A-Z)"},
          std::pair{&cbxDigits, "&Digits (0-9)"}, std::pair{&cbxSymbols, "&Symbols (! # % & * ? and the others)"}}) {
        box->setCaption(text);
        box->setChecked(true);
        box->setBounds({16, top, 290, 22});
        add(*box);
        top += 26;
    }
    addOkCancel(btnOK, btnCancel, 140, 174);
    btnOK.onClick = [this] { btnOKClick(); };
    onShow = [this] { setFocus(edtLength); };
}

// Each refusal returns before modalResult is set, so the dialog stays up with the focus on the
// control to change.
void TfrmGenerate::btnOKClick() {
    PasswordRule rule;
    const std::string& text = edtLength.text();
    rule.length = 0;
    // Digits only and at most four of them, so std::stoul can neither throw nor overflow: 0020
    // gives 20, while -5, 12345 and an empty box are refused. Whether the length suits the rule is
    // left to generatePassword.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
        ui::showError(dialogs_, "Please type the length of the password as a number, such as 20.");
        setFocus(edtLength);
        return;
    }
    rule.length = std::stoul(text);
    rule.kinds = (cbxLower.checked() ? KindLower : 0U) | (cbxUpper.checked() ? KindUpper : 0U) |
                 (cbxDigits.checked() ? KindDigits : 0U) | (cbxSymbols.checked() ? KindSymbols : 0U);
    GeneratedPassword g = generatePassword(rule);
    if (!g.refusal.empty()) {
        ui::showError(dialogs_, g.refusal);
        // With no box ticked kinds is 0 and the focus goes to the first box. The cast gives both
        // arms the common type ui::Control&.
        setFocus(rule.kinds ? static_cast<ui::Control&>(edtLength) : cbxLower);
        return;
    }
    generated = std::move(g.password);
    modalResult = ui::ModalResult::Ok;
}

std::optional<std::string> askGeneratedPassword(ui::Dialogs& dialogs, TfrmGenerate& dialog) {
    dialog.generated.clear();
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    // Moves the password out and leaves the dialog's copy empty, since the dialog lives on after
    // this call.
    return std::exchange(dialog.generated, {});
}

TfrmAddWebSite::TfrmAddWebSite(ui::Dialogs& dialogs)
    : ui::Form("frmAddWebSite"), frmGenerate(dialogs), dialogs_(dialogs) {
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
    // Rows stand 46 apart, at 52, 98, 144 and 190, which leaves room for the note 25 below each
    // edit's top. The address has no note, hence the null pointer.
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
    // The password's edit makes room for its two buttons.
    const ui::Rect& pw = edtPassword.bounds();
    // The edit shrinks to end at 326; Show runs from 332 to 402 and Generate from 408 to 496, the
    // right edge of the other edits. pw may alias the control's own bounds, so just its top, which
    // stays the same, is read after this.
    edtPassword.setBounds({pw.left, pw.top, 186, pw.height});
    btnShowPassword.setCaption("S&how");
    btnShowPassword.setBounds({332, pw.top - 1, 70, 25});
    btnShowPassword.onClick = [this] { btnShowPasswordClick(); };
    btnGenerate.setCaption("&Generate...");
    btnGenerate.setBounds({408, pw.top - 1, 88, 25});
    btnGenerate.onClick = [this] { btnGenerateClick(); };
    add(btnShowPassword);
    add(btnGenerate);
    addOkCancel(btnOK, btnCancel, 334, 234);
    onShow = [this] { FormShow(); };
}

void TfrmAddWebSite::FormShow() {
    lblFormCaption.setText(caption());
    const ui::Rect& r = lblFormCaption.bounds();
    // A client width of 514 and a label 360 wide give a left of 77.
    const int left = static_cast<int>(std::lround((designClientWidth - r.width) / 2.0));
    lblFormCaption.setBounds({left, r.top, r.width, r.height});
    setFocus(edtSiteAddress);
    setMasked(maskPassword);
}

void TfrmAddWebSite::setMasked(bool masked) {
    // A NUL password character means the text is shown plainly. The caption names what the next
    // click does, so both must change together.
    edtPassword.passwordChar = masked ? '*' : '\0';
    btnShowPassword.setCaption(masked ? "S&how" : "&Hide");
}

void TfrmAddWebSite::btnShowPasswordClick() { setMasked(edtPassword.passwordChar == '\0'); }

void TfrmAddWebSite::btnGenerateClick() {
    if (std::optional<std::string> password = askGeneratedPassword(dialogs_, frmGenerate)) {
        edtPassword.setText(*password);
        setFocus(edtPassword);
    }
}

std::optional<Bookmark> askBookmark(ui::Dialogs& dialogs, TfrmAddWebSite& dialog, const std::string& caption,
                                    const Bookmark& initial) {
    dialog.setCaption(caption);
    // All four boxes are overwritten, with empty text too, so nothing of the previous bookmark
    // remains.
    dialog.edtSiteAddress.setText(initial.site);
    dialog.edtSiteDesc.setText(initial.description);
    dialog.edtUserName.setText(initial.userName);
    dialog.edtPassword.setText(initial.password);
    if (dialogs.showModal(dialog) != ui::ModalResult::Ok) return std::nullopt;
    return Bookmark{dialog.edtSiteAddress.text(), dialog.edtSiteDesc.text(), dialog.edtUserName.text(),
                    dialog.edtPassword.text(), initial.group};
}

} // namespace ql
