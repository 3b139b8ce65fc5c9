#include "programs_win32.h"
#include "win32_owners.h"
#include "win32_text.h"

#include <windows.h>

#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace ql {
namespace {

// A BSTR freed once.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : b_(SysAllocString(text.c_str())) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    [[nodiscard]] BSTR get() const { return b_; }

private:
    BSTR b_;
};

// True unless the process's token says it runs without raised rights; a token that cannot be asked
// counts as raised, so that nothing is started with rights that were not meant.
bool runsRaised() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    win32::HandleOwner owner(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return true;
    return elevation.TokenIsElevated != 0;
}

// The same user's token without the raised rights (the linked token of an elevated one), as a primary
// token that a process can start with; none when the system gives no such token (Windows gives an
// elevated process only an identification token, which cannot start a program; Wine gives a whole one).
win32::HandleOwner unraisedToken() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return win32::HandleOwner();
    win32::HandleOwner ownOwner(own);
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size) || !linked.LinkedToken)
        return win32::HandleOwner();
    win32::HandleOwner linkedOwner(linked.LinkedToken);
    TOKEN_ELEVATION elevation{};
    if (!GetTokenInformation(linked.LinkedToken, TokenElevation, &elevation, sizeof elevation, &size) ||
        elevation.TokenIsElevated)
        return win32::HandleOwner();
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary))
        return win32::HandleOwner();
    return win32::HandleOwner(primary);
}

// The desktop's shell (Explorer, with the user's own rights) starts the program: its desktop window's
// folder view leads to the shell's automation object, whose ShellExecute runs in the shell's process.
bool startThroughShell(const std::wstring& program, const std::wstring& arguments) {
    win32::ComInit com;
    if (!com.ok()) return false;
    win32::ComPtr<IShellWindows> windows;
    if (FAILED(
            CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.outVoid())))
        return false;
    VARIANT location{};
    VARIANT root{};
    VariantInit(&location);
    VariantInit(&root);
    long desktopWindow = 0;
    win32::ComPtr<IDispatch> desktop;
    if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.out()) !=
            S_OK ||
        !desktop)
        return false;
    win32::ComPtr<IServiceProvider> services;
    win32::ComPtr<IShellBrowser> browser;
    win32::ComPtr<IShellView> view;
    win32::ComPtr<IDispatch> background;
    win32::ComPtr<IShellFolderViewDual> folderView;
    win32::ComPtr<IDispatch> application;
    win32::ComPtr<IShellDispatch2> shell;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.outVoid())) ||
        FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.outVoid())) ||
        FAILED(browser->QueryActiveShellView(view.out())) ||
        FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.outVoid())) ||
        FAILED(background->QueryInterface(IID_IShellFolderViewDual, folderView.outVoid())) ||
        FAILED(folderView->get_Application(application.out())) ||
        FAILED(application->QueryInterface(IID_IShellDispatch2, shell.outVoid())))
        return false;
    const Bstr file(program), args(arguments), operation(L"open");
    VARIANT argsArg{}, folderArg{}, operationArg{}, showArg{};
    argsArg.vt = VT_BSTR;
    argsArg.bstrVal = args.get();
    VariantInit(&folderArg);
    operationArg.vt = VT_BSTR;
    operationArg.bstrVal = operation.get();
    showArg.vt = VT_I4;
    showArg.lVal = SW_SHOWNORMAL;
    return SUCCEEDED(shell->ShellExecute(file.get(), argsArg, folderArg, operationArg, showArg));
}

} // namespace

bool Win32Programs::start(const std::string& program, const std::optional<std::string>& argument) {
    // The program is named on its own as well as quoted on the command line, so that a path with
    // blanks ("C:\Program Files\...") can never start a program named by its first word.
    std::wstring commandLine = L"\"" + win32::widen(program) + L"\"";
    if (argument) commandLine += L" \"" + win32::widen(*argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(win32::widen(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool Win32Programs::startAsUser(const std::string& program, const std::optional<std::string>& argument) {
    if (!runsRaised()) return start(program, argument);
    const std::wstring arguments = argument ? L"\"" + win32::widen(*argument) + L"\"" : L"";
    if (win32::HandleOwner token = unraisedToken()) {
        std::wstring commandLine = L"\"" + win32::widen(program) + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process{};
        if (CreateProcessAsUserW(token.get(), win32::widen(program).c_str(), commandLine.data(), nullptr, nullptr,
                                 FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return true;
        }
    }
    return startThroughShell(win32::widen(program), arguments);
}

bool Win32Programs::windowExists(const std::string& caption) {
    return FindWindowW(nullptr, win32::widen(caption).c_str()) != nullptr;
}

bool Win32Programs::mutexExists(const std::string& name) {
    win32::HandleOwner mutex(OpenMutexW(SYNCHRONIZE, FALSE, win32::widen(name).c_str()));
    // A mutex that exists but may not be opened by us still exists.
    return mutex || GetLastError() == ERROR_ACCESS_DENIED;
}

} // namespace ql
