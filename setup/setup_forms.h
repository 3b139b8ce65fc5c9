// The installer's windows: the backdrop TForm5, the agreement TForm4, the installation window
// TForm1 with its processing and completion panels, and the folder chooser TForm3.
//
// Start: TForm5 shows maximised; 100 ms later TForm1's Timer1 shows the agreement modally. "Agree"
// starts Timer4, which 300 ms later shows TForm1 modally; "Cancel" ends the installer. "Install"
// runs btnOKClick; the completion panel's "OK" starts the vault and the readme and ends it.
#pragma once

#include "installer.h"

#include <platform/services.h>
#include <widgets/widgets.h>

namespace ql::setup {

struct SetupServices {
    InstallerServices installer;
    Folders& chooserFolders; // what the folder chooser lists
    Timers& timers;
    Screen& screen;
    ui::Application& application;
};

// Shown over the whole screen. (The Win32 view does not maximise a window from its model yet, so the
// backdrop is given the screen's size instead.)
class TForm5 final : public ui::Form {
public:
    explicit TForm5(Screen& screen);
    ui::Picture Image2{"Image2"}; // the logo
    ui::Label Label1{"Label1"};   // the title
};

class TForm4 final : public ui::Form {
public:
    TForm4();
    ui::Label Label1{"Label1"};
    ui::Edit Memo1{"Memo1"};
    ui::Button Button1{"Button1"}; // Agree
    ui::Button Button2{"Button2"}; // Cancel
};

class TForm3 final : public ui::Form {
public:
    explicit TForm3(Folders& folders);
    ui::ComboBox DriveComboBox1{"DriveComboBox1"};
    ui::ListView DirectoryListBox1{"DirectoryListBox1"};
    ui::Label Label1{"Label1"};
    ui::Edit Edit1{"Edit1"};
    ui::Button BitBtn1{"BitBtn1"}; // OK
    ui::Button BitBtn2{"BitBtn2"}; // Cancel

    // The path the chooser opens on: the list shows it, or the nearest folder above it that exists,
    // and the path field holds it as it was typed.
    std::string startPath;
    // True when the chooser was left with OK, false after Cancel, Esc or the close box.
    [[nodiscard]] bool accepted() const { return accepted_; }
    // The folder the list shows, e.g. "C:\" or "C:\Program Files".
    [[nodiscard]] const std::string& folder() const { return folder_; }
    // Moves the list to a folder and sets the path field (DirectoryListBox1Change).
    void openFolder(const std::string& folder);
    void FormShow();
    void DirectoryListBox1Click();
    void DriveComboBox1Change();

private:
    [[nodiscard]] std::string existingFolderFor(const std::string& path);
    Folders& folders_;
    std::string folder_;
    bool accepted_ = false;
};

class TForm1 final : public ui::Form {
public:
    TForm1(SetupServices services, TForm3& form3, TForm4& form4, TForm5& form5);

    ui::Picture Image1{"Image1"};
    ui::Label Label1{"Label1"}; // "Install to:"
    ui::Edit Edit1{"Edit1"};
    ui::Button BitBtn1{"BitBtn1"}; // Browse
    ui::CheckBox CheckBox1{"CheckBox1"};
    ui::CheckBox CheckBox2{"CheckBox2"};
    ui::Button BitBtn3{"BitBtn3"}; // Install
    ui::Button BitBtn2{"BitBtn2"}; // Quit
    ui::Panel pnlProcessing{"pnlProcessing"};
    ui::Label Label2{"Label2"};
    ui::Label Label3{"Label3"};
    ui::Panel pnlComplete{"pnlComplete"};
    ui::Label Label4{"Label4"};
    ui::Label Label5{"Label5"};
    ui::Label Label6{"Label6"};
    ui::Button Button1{"Button1"}; // OK
    ui::Timer Timer1;
    ui::Timer Timer4;

    void FormCreate();
    void btnOKClick();
    void Button1Click();
    // The completion panel in place of the installation's controls, its OK the default and focused.
    void showCompletion();
    [[nodiscard]] bool agreementAccepted() const { return accepted_; }

private:
    void Form4Agree();
    void Form4Cancel();
    SetupServices s_;
    Installer installer_;
    TForm3& form3_;
    TForm4& form4_;
    TForm5& form5_;
    InstallChoices choices_;
    bool accepted_ = false;
    bool installing_ = false; // keeps an installation from starting while one runs
    bool closing_ = false;    // the other windows' closing comes back here
};

// The four windows, made in the order of the original program.
struct SetupForms {
    explicit SetupForms(SetupServices services)
        : form5(services.screen), form3(services.chooserFolders), form1(services, form3, form4, form5) {}
    TForm5 form5;
    TForm4 form4;
    TForm3 form3;
    TForm1 form1;
};

} // namespace ql::setup
