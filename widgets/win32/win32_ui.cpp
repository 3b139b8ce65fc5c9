#include "win32_ui.h"

#include "win32_application.h"
#include "win32_context.h"
#include "win32_dialogs.h"
#include "win32_error.h"
#include "win32_form.h"
#include "win32_message_loop.h"
#include "win32_printer.h"
#include "win32_tray_icon.h"

#include <platform/win32/win32_owners.h>
#include <platform/win32/win32_platform.h>

#include <windows.h>

#include <commctrl.h>

namespace ql::ui {

namespace {
// The common controls of the views, loaded before any is made.
struct CommonControls {
    CommonControls() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_HOTKEY_CLASS};
        check(InitCommonControlsEx(&icc), "The common controls cannot be loaded");
    }
};

// The program's icon (resource 1) at the small size, or none when the program has no icon.
HICON smallIcon(HINSTANCE instance) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), 0));
}
} // namespace

// Declared in the order they are needed, so that they go in the reverse order: COM and the classes last.
struct Win32Ui::Impl {
    Impl(HINSTANCE instance, std::string messageCaption)
        : formIcon(smallIcon(instance)),
          formClass(instance, kFormClass, LoadIconA(instance, MAKEINTRESOURCEA(1)), formIcon.get()),
          panelClass(instance, kPanelClass), trayClass(instance, kTrayIconClass),
          ui(instance, std::move(messageCaption), screenDpi()), dialogs(ui), app(ui) {
        ui.setDialogs(dialogs);
    }

    win32::ComInit com; // the folder picker needs it
    CommonControls commonControls;
    win32::IconOwner formIcon;
    WindowClass formClass, panelClass, trayClass;
    UiContext ui;
    Win32Dialogs dialogs;
    Win32Printer printer{dialogs};
    Win32Application app;
    std::vector<std::unique_ptr<TrayIconView>> trayIcons;
};

Win32Ui::Win32Ui(HINSTANCE__* instance, std::string messageCaption)
    : impl_(std::make_unique<Impl>(instance, std::move(messageCaption))) {}

Win32Ui::~Win32Ui() { shutdown(); }

void Win32Ui::shutdown() {
    impl_->trayIcons.clear();
    impl_->app.releaseWindows();
    impl_->ui.destroyForms();
}

void Win32Ui::createView(Form& form, bool mainForm) { impl_->ui.createForm(form, mainForm); }

void Win32Ui::destroyView(Form& form) { impl_->ui.destroyForm(form); }

HWND Win32Ui::windowOf(Form& form) {
    FormView* v = impl_->ui.formView(form);
    return v ? v->hwnd() : nullptr;
}

void Win32Ui::attachTray(TrayIcon& icon) {
    impl_->trayIcons.push_back(std::make_unique<TrayIconView>(impl_->ui, icon));
}

int Win32Ui::run() { return runMessageLoop(); }

Dialogs& Win32Ui::dialogs() { return impl_->dialogs; }
Application& Win32Ui::application() { return impl_->app; }
Printer& Win32Ui::printer() { return impl_->printer; }

} // namespace ql::ui
