// unql.exe: the uninstaller's window over the real platform services.
#include <uninstall/unql_form.h>

#include <platform/win32/install_files_win32.h>
#include <platform/win32/programs_win32.h>
#include <platform/win32/win32_platform.h>
#include <widgets/win32/win32_ui.h>

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ql::loadLibrariesFromSystemFolderOnly(); // before anything loads a library: none from this folder
    try {
        ql::Win32Registry registry;
        ql::Win32InstallFiles files;
        ql::Win32Programs programs;
        ql::ui::Win32Ui ui(instance, "Uninstall"); // the application's title, the message boxes' caption
        ql::unql::TForm1 form(ql::unql::UninstallerServices{registry, files, programs, ui.dialogs()}, ui.application());
        ui.createView(form, true);
        form.show();
        const int exitCode = ui.run();
        ui.shutdown();
        return exitCode;
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), "Uninstall Quillory", MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
    }
    return 1;
}
