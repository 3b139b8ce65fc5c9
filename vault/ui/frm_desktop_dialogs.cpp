/*
 * Lays out the two desktop dialogs and keeps the reminder in front while it is up. TfrmBoth holds
 * nine check box rows, of which six start hidden; after a change of visibility layoutRows has to
 * run again to close the gaps and resize the window. TfrmReminder's run goes from FormShow, which
 * shields and raises the window and starts Timer1, to btnCloseClick, which stops it. Its copy
 * buttons hand text to onCopy and touch no clipboard themselves.
 */
#include "frm_desktop_dialogs.h"

namespace ql {

TfrmBoth::TfrmBoth() : ui::Form("frmBoth") {
    makeDialog("Select Bookmark to Add", 464, 222);
    memNote.readOnly = true;
    memNote.multiline = true;
    memNote.align = ui::Align::Center;
    memNote.setTabStop(false);
    memNote.setText("You currently have multiple browsers active.\r\nSelect the bookmarks that you want to add.");
    memNote.setBounds({12, 12, 440, 40});
    add(memNote);
    int top = 64;
    for (ui::CheckBox* box : rows()) {
        box->setBounds({20, top, 424, 22});
        add(*box);
        top += 30;
    }
    for (ui::CheckBox* box : {&CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7, &CheckBox8, &CheckBox9})
        box->setVisible(false);
    addOkCancel(btnOK, btnCancel, 284, 182);
    layoutRows();
}

std::vector<ui::CheckBox*> TfrmBoth::rows() {
    return {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7, &CheckBox8, &CheckBox9};
}

void TfrmBoth::layoutRows() {
    // The visible rows stand one under another, so a source without a page leaves no gap.
    int top = 64;
    for (ui::CheckBox* box : rows()) {
        if (!box->visible()) continue;
        box->setPosition(20, top);
        top += 30;
    }
    // With three visible rows top ends at 154, so the buttons stand at 182 and the client height
    // is 222, the figures the constructor starts from.
    const int buttonsTop = top + 28;
    btnOK.setPosition(btnOK.bounds().left, buttonsTop);
    btnCancel.setPosition(btnCancel.bounds().left, buttonsTop);
    designClientHeight = buttonsTop + 40;
    setClientSize(ui::Size{464, designClientHeight});
}

TfrmReminder::TfrmReminder(Timers& timers, ui::Application& app)
    : ui::Form("frmReminder"), Timer1(timers, 3000), app_(app) {
    makeDialog("Quillory Reminder", 380, 132);
    topMost = true;
    showInTaskbar = false;
    // Colours are written blue, green, red from the high byte down: 0x80 here is the blue part,
    // and 0xFF in the labels' colour the red.
    backgroundColor = 0x00800000; // navy
    const ui::Font bold{"Times New Roman", 10, true, false};
    struct Line {
        ui::Label& label;
        const char* text;
        ui::Edit& edit;
        int top;
    };
    for (const Line& l :
         {Line{lblUserName, "User Name", edtUserName, 16}, Line{lblPassword, "Password", edtPassword, 50}}) {
        l.label.setText(l.text);
        l.label.align = ui::Align::Right;
        l.label.textColor = 0x000000FF; // red
        l.label.setFont(bold);
        l.label.setBounds({8, l.top + 3, 90, 20});
        l.edit.readOnly = true;
        l.edit.setTabStop(false);
        l.edit.setFont(bold);
        l.edit.setBounds({106, l.top, 258, 24});
        add(l.label);
        add(l.edit);
    }
    btnClose.setCaption("CLOSE");
    btnClose.setFont(bold);
    btnClose.isDefault = true;
    btnClose.isCancel = true;
    btnClose.setBounds({284, 92, 80, 28});
    btnClose.onClick = [this] { btnCloseClick(); };
    // The copies leave the clipboard again after a while (the main window's guard).
    btnCopyUserName.setCaption("Copy &User Name");
    btnCopyUserName.setBounds({16, 92, 128, 28});
    btnCopyUserName.onClick = [this] {
        // onCopy may be unset, and calling an empty std::function throws; empty text is not passed
        // on either.
        if (onCopy && !edtUserName.text().empty()) onCopy(edtUserName.text());
    };
    btnCopyPassword.setCaption("Copy &Password");
    btnCopyPassword.setBounds({150, 92, 128, 28});
    btnCopyPassword.onClick = [this] {
        if (onCopy && !edtPassword.text().empty()) onCopy(edtPassword.text());
    };
    for (ui::Button* b : {&btnCopyUserName, &btnCopyPassword}) {
        b->setFont(bold);
        add(*b);
    }
    add(btnClose);
    Timer1.onTimer = [this] { Timer1Timer(); };
    onShow = [this] { FormShow(); };
}

void TfrmReminder::FormShow() {
    // The user name and password on show stay out of screen captures and screen sharing.
    shield = app_.shieldFromCapture(*this);
    app_.bringFormToFront(*this);
    setFocus(btnClose);
    Timer1.setEnabled(true);
}

// Raises the window again at each tick, in case another window has come in front since the last
// one.
void TfrmReminder::Timer1Timer() { app_.bringFormToFront(*this); }

void TfrmReminder::btnCloseClick() {
    // The timer stops first, since a later tick would call bringFormToFront on a closed window.
    Timer1.setEnabled(false);
    hide();
    app_.hideTaskbarWindow();
}

} // namespace ql
