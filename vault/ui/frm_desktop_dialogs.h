// The chooser of pages to add and the credential reminder.
#pragma once

#include <platform/timers.h>
#include <widgets/widgets.h>

namespace ql {

// Lists the pages of two or more browsers; the capture fills it and reads the ticks.
class TfrmBoth : public ui::Form {
public:
    TfrmBoth();
    ui::Edit memNote{"memNote"};
    ui::CheckBox CheckBox1{"CheckBox1"}, CheckBox2{"CheckBox2"}, CheckBox3{"CheckBox3"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};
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
