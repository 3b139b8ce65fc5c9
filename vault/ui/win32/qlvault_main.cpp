// The vault program: the real platform services and windows around the main window's model.
#include <platform/win32/input_idle_win32.h>
#include <platform/win32/system_folders_win32.h>
#include <platform/win32/win32_folders.h>
#include <platform/win32/win32_key_names.h>
#include <platform/win32/win32_pipe.h>
#include <vault/browsers/shortcut_text.h>
#include <vault/core/settings.h>
#include <vault/ui/frm_main.h>

#include <platform/win32/win32_platform.h>
#include <widgets/win32/win32_ui.h>

#include <windows.h>

#include <string>

namespace {

// Every window is made once, the main window first; the message loop runs until the vault closes.
int runVault(HINSTANCE instance) {
    ql::cryptoInit();
    ql::Win32Registry registry;
    ql::Win32FileSystem files;
    ql::Win32Shell shell;
    ql::Win32Screen screen;
    ql::Win32Clipboard clipboard;
    ql::Win32DdeClient dde;
    ql::Win32WindowTexts windows;
    ql::Win32KeyNames keyNames;
    ql::Win32Timers timers;
    ql::Win32Folders folders;
    ql::Win32RegistrySubkeys subkeys;
    ql::Win32SystemFolders system;
    ql::Win32InputIdle inputIdle;
    ql::ui::Win32Ui ui(instance, "Quillory");
    timers.guard = [&ui](const std::function<void()>& fn) { ql::ui::runGuarded(ui.dialogs(), fn); };

    ql::VaultServices services{registry, files,  shell,        screen,           clipboard, dde,     windows,
                               keyNames, timers, ui.dialogs(), ui.application(), folders,   subkeys, ui.printer()};
    services.system = &system;
    services.calibrateKdf = true;
    services.inputIdle = &inputIdle;
    ql::TfrmMain frmMain(services);
    ui.createView(frmMain, true);
    // The browsers' extensions reach this vault through the session pipe, one per user session.
    ql::Win32PipeServer pipe(ql::currentSessionPipeName());
    frmMain.attachPipe(pipe);
    shell.setOwner(ui.windowOf(frmMain));
    for (ql::ui::Form* dialog : std::initializer_list<ql::ui::Form*>{
             &frmMain.frmAddWebSite, &frmMain.frmOptions, &frmMain.frmBoth, &frmMain.frmGroup, &frmMain.frmRename,
             &frmMain.frmReminder, &frmMain.frmExportNetscape, &frmMain.frmAddWebSite.frmGenerate})
        ui.createView(*dialog);
    if (frmMain.frmImport) {
        ui.createView(*frmMain.frmImport);
        ui.createView(frmMain.frmImport->frmShowAgain);
    }
    ui.attachTray(frmMain.KVTrayIcon);
    const int exitCode = ui.run();
    ui.shutdown(); // the windows go before the forms that they show
    return exitCode;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ql::loadLibrariesFromSystemFolderOnly(); // before anything loads a library: none from this folder
    // A failure that no handler caught (start-up, the windows' creation) is shown, not swallowed.
    try {
        // Two copies would each rewrite the whole store and lose the other's changes.
        ql::SingleInstance guard("Local\\KorvathQuilloryVault");
        if (guard.outcome() == ql::SingleInstance::Outcome::Failed) {
            const std::string text = "Quillory cannot start: it could not check whether another copy of it is "
                                     "running (error " +
                                     std::to_string(guard.error()) + ").";
            MessageBoxA(nullptr, text.c_str(), "Quillory", MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
            return 1;
        }
        if (guard.outcome() == ql::SingleInstance::Outcome::AlreadyRunning) {
            ql::Win32Registry registry;
            ql::Win32FileSystem files;
            const std::string unhideKey = ql::SettingsStore(registry, files).readAll().activateKey;
            MessageBoxA(nullptr, ql::alreadyRunningMessage(unhideKey).c_str(), "Quillory",
                        MB_ICONINFORMATION | MB_OK | MB_SETFOREGROUND);
            return 0;
        }
        return runVault(instance);
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), "Quillory", MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
    } catch (...) {
        MessageBoxA(nullptr, "Quillory stopped because of an unexpected error.", "Quillory",
                    MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
    }
    return 1;
}
