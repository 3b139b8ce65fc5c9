// The chooser of pages to add and the credential reminder.
#pragma once

#include <platform/timers.h>
#include <widgets/widgets.h>

#include <vector>

namespace ql {

// Lists the pages of two or more browsers; the capture fills it and reads the ticks. The first three
// rows are Netscape's, Internet Explorer's and the AOL client's; a row follows for each browser
// connected through the extension.
class TfrmBoth : public ui::Form {
public:
    TfrmBoth();
    ui::Edit memNote{"memNote"};
    ui::CheckBox CheckBox1{"CheckBox1"}, CheckBox2{"CheckBox2"}, CheckBox3{"CheckBox3"};
    // The connected browsers' rows: as many as browsers the installer registers the extension with.
    static constexpr int kBrowserRows = 6;
    ui::CheckBox CheckBox4{"CheckBox4"}, CheckBox5{"CheckBox5"}, CheckBox6{"CheckBox6"}, CheckBox7{"CheckBox7"},
        CheckBox8{"CheckBox8"}, CheckBox9{"CheckBox9"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};

    // Every row in order, the three old sources first.
    [[nodiscard]] std::vector<ui::CheckBox*> rows();
    // Stacks the visible rows from the top and puts the buttons below them.
    void layoutRows();
};

// Shows a site's user name and password on top of the browser until it is closed.
class TfrmReminder : public ui::Form {
public:
    TfrmReminder(Timers& timers, ui::Application& app);
    ui::Label lblUserName{"lblUserName"}, lblPassword{"lblPassword"};
    ui::Edit edtUserName{"edtUserName"}, edtPassword{"edtPassword"};
    ui::Button btnClose{"btnClose"};
    ui::Button btnCopyUserName{"btnCopyUserName"}, btnCopyPassword{"btnCopyPassword"};
    ui::Timer Timer1;
    // Set by the main window: puts a secret on the clipboard for a while.
    std::function<void(const std::string& text)> onCopy;

    void FormShow();
    void btnCloseClick();
    // How far the last show kept the window out of screen captures.
    CaptureShield shield = CaptureShield::Unprotected;
    void Timer1Timer();

private:
    ui::Application& app_;
};

} // namespace ql
