// The vault program: the real platform services and windows around the main window's model.
#include "frm_main.h"

#include <win32_platform.h>
#include <win32_ui.h>

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    try {
        ql::cryptoInit();
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), "Quillory", MB_ICONERROR | MB_OK);
        return 1;
    }
    ql::Win32Registry registry;
    ql::Win32FileSystem files;
    ql::Win32Shell shell;
    ql::Win32Screen screen;
    ql::Win32Clipboard clipboard;
    ql::Win32Timers timers;
    ql::ui::Win32Ui ui(instance);
    timers.guard = [&ui](const std::function<void()>& fn) { ql::ui::runGuarded(ui.dialogs(), fn); };

    ql::TfrmMain frmMain(ql::VaultServices{registry, files, shell, screen, clipboard, timers, ui.dialogs(), ui.application()});
    ui.createView(frmMain, true);
    for (ql::ui::Form* dialog : std::initializer_list<ql::ui::Form*>{&frmMain.frmAddWebSite, &frmMain.frmGroup, &frmMain.frmRename})
        ui.createView(*dialog);
    return ui.run();
}
