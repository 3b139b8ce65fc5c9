// qlsetup.exe: the installer's windows over the real platform services. It carries the files it
// installs as resources, which the installation writes straight to their places.
#include <setup/installer.h>
#include <setup/setup_forms.h>

#include <platform/win32/install_files_win32.h>
#include <platform/win32/programs_win32.h>
#include <platform/win32/resources_win32.h>
#include <platform/win32/shell_links_win32.h>
#include <platform/win32/system_folders_win32.h>
#include <platform/win32/win32_folders.h>
#include <platform/win32/win32_platform.h>
#include <widgets/win32/win32_ui.h>

#include <windows.h>

namespace {

int runSetup(HINSTANCE instance) {
    ql::Win32Registry registry;
    ql::Win32RegistrySubkeys subkeys;
    ql::Win32Folders folders;
    ql::Win32InstallFiles files;
    ql::Win32ShellLinks links;
    ql::Win32Programs programs;
    ql::Win32SystemFolders system;
    ql::Win32Resources resources;
    ql::Win32Screen screen;
    ql::Win32Timers timers;
    ql::ui::Win32Ui ui(instance, "Setup"); // the application's title, the message boxes' caption
    timers.guard = [&ui](const std::function<void()>& fn) { ql::ui::runGuarded(ui.dialogs(), fn); };

    ql::setup::SetupForms forms(
        ql::setup::SetupServices{ql::setup::InstallerServices{registry, subkeys, folders, files, links, programs,
                                                              system, resources, ui.dialogs()},
                                 folders, timers, screen, ui.application()});
    ui.createView(forms.form5, true);
    for (ql::ui::Form* form : std::initializer_list<ql::ui::Form*>{&forms.form4, &forms.form1, &forms.form3})
        ui.createView(*form);
    forms.form5.show();
    forms.form1.FormCreate();
    const int exitCode = ui.run();
    ui.shutdown();
    return exitCode;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ql::loadLibrariesFromSystemFolderOnly(); // before anything loads a library: none from this folder
    try {
        return runSetup(instance);
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), "Quillory Setup", MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
    } catch (...) {
        MessageBoxA(nullptr, "Quillory Setup stopped because of an unexpected error.", "Quillory Setup",
                    MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
    }
    return 1;
}
