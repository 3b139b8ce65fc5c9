// The Win32 views of the widget models, the message loop, and the real message boxes, modal
// dialogs and application.
#pragma once

#include <widgets/printer.h>
#include <widgets/widgets.h>

#include <memory>
#include <string>

struct HINSTANCE__;
struct HWND__;

namespace ql::ui {

class Win32Ui {
public:
    // messageCaption: the caption of every message box, the program's name. One Win32Ui at a time:
    // it registers the window classes of the forms.
    Win32Ui(HINSTANCE__* instance, std::string messageCaption);
    ~Win32Ui();
    Win32Ui(const Win32Ui&) = delete;
    Win32Ui& operator=(const Win32Ui&) = delete;

    // Creates the windows of form and its controls and ties them to the models. The main form's
    // window owns every other form's window.
    void createView(Form& form, bool mainForm = false);
    void destroyView(Form& form);
    // The window of a form whose view exists, else nullptr.
    [[nodiscard]] HWND__* windowOf(Form& form);
    // Puts the icon's view (the notification-area component) in place; it lives as long as this UI.
    void attachTray(TrayIcon& icon);
    // Runs the message loop until the application terminates; returns the exit code.
    int run();
    // Destroys every window and lets go of every model, while the models still live. Called before
    // the forms are destroyed; the destructor does it too if it was not done.
    void shutdown();

    Dialogs& dialogs();
    Application& application();
    // The printer of the run and its dialogs.
    Printer& printer();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ql::ui
