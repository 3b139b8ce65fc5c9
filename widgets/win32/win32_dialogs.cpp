#include "win32_dialogs.h"

#include "win32_error.h"
#include "win32_form.h"
#include "win32_message_loop.h"
#include "win32_view.h"

#include <platform/win32/win32_text.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

namespace ql::ui {
namespace {

// The first page control of a form, depth first; nullptr when it has none.
PageControl* pageControlOf(const Panel& panel) {
    for (Control* c : panel.children()) {
        if (c->kind() == ControlKind::PageControl) return static_cast<PageControl*>(c);
        if (c->kind() == ControlKind::Panel || c->kind() == ControlKind::Form)
            if (PageControl* inner = pageControlOf(static_cast<Panel&>(*c))) return inner;
    }
    return nullptr;
}

// Ctrl+Tab and Ctrl+Page Down go to the next page of the dialog's page control, Ctrl+Shift+Tab and
// Ctrl+Page Up to the one before, as in the system's property sheets. The tab control itself knows
// none of these keys. A focus left on the page that went moves to the tabs.
bool pageKey(UiContext& ui, Form& form, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
    int direction = 0;
    if (msg.wParam == VK_TAB) direction = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    if (msg.wParam == VK_NEXT) direction = 1;
    if (msg.wParam == VK_PRIOR) direction = -1;
    PageControl* pages = direction ? pageControlOf(form) : nullptr;
    if (!pages) return false;
    ui.guarded([&] { pages->stepFromView(direction); });
    HWND focus = GetFocus();
    if (View* view = View::of(*pages); view && (!focus || !IsWindowVisible(focus)))
        if (HWND tabs = FindWindowExA(view->hwnd(), nullptr, WC_TABCONTROLA, nullptr)) SetFocus(tabs);
    return true;
}

} // namespace

MessageResult Win32Dialogs::message(MessageKind kind, const std::string& text, MessageButtons buttons) {
    ModalScope scope(*this);
    UINT flags = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    switch (kind) {
    case MessageKind::Information: flags |= MB_ICONINFORMATION; break;
    case MessageKind::Warning: flags |= MB_ICONWARNING; break;
    case MessageKind::Error: flags |= MB_ICONERROR; break;
    case MessageKind::Confirmation: flags |= MB_ICONQUESTION; break;
    case MessageKind::Plain: break;
    }
    HWND owner = ui_.ownerWindow();
    // With no window of ours on screen the box must still come to the front.
    if (!owner) flags |= MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
    // A box that cannot be shown (0) is not an error of its own: this is where errors are shown. No
    // answer counts as No.
    const int r = MessageBoxA(owner, crlf(text).c_str(), ui_.messageCaption().c_str(), flags);
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    return r == IDYES ? MessageResult::Yes : MessageResult::No;
}

ModalResult Win32Dialogs::showModal(Form& form) {
    ModalScope scope(*this);
    FormView* view = ui_.formView(form);
    const bool temporary = view == nullptr;
    if (temporary) view = &ui_.createForm(form, false, true);
    HWND hwnd = view->hwnd();
    HWND owner = ui_.ownerWindow(view);
    // A hidden main window is disabled too, so that nothing reaches it while the dialog runs.
    if (!owner && ui_.mainForm() && ui_.mainForm() != view) owner = ui_.mainForm()->hwnd();
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    ui_.modalForms.push_back(view);
    form.modal = true;
    form.modalResult = ModalResult::None;
    form.show();
    SetForegroundWindow(hwnd);
    MSG msg{};
    bool quit = false;
    while (form.modalResult == ModalResult::None) {
        if (!nextMessage(msg)) {
            quit = true;
            break;
        }
        if (msg.hwnd && GetAncestor(msg.hwnd, GA_ROOT) == hwnd && (pageKey(ui_, form, msg) || view->mnemonic(msg)))
            continue;
        if (IsDialogMessageA(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    const ModalResult result = form.modalResult == ModalResult::None ? ModalResult::Cancel : form.modalResult;
    form.modal = false;
    ui_.modalForms.pop_back();
    // The owner is enabled before the dialog goes, so that Windows gives it the activation back.
    const bool wasActive = GetForegroundWindow() == hwnd;
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    form.hide();
    if (owner && wasActive && IsWindowVisible(owner)) SetForegroundWindow(owner);
    if (temporary) ui_.destroyForm(form);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

std::optional<std::string> Win32Dialogs::chooseFile(const std::string& filter, const std::string& initial) {
    ModalScope scope(*this);
    std::string pairs = filter + '|'; // "Name|*.ext" becomes "Name\0*.ext\0\0"
    std::replace(pairs.begin(), pairs.end(), '|', '\0');
    pairs += '\0';
    char path[MAX_PATH];
    lstrcpynA(path, initial.c_str(), MAX_PATH);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ui_.ownerWindow();
    ofn.lpstrFilter = pairs.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameA(&ofn)) return std::string(path);
    // Cancelled, or a failure of the dialog itself.
    if (const DWORD error = CommDlgExtendedError()) throw Win32Error("The file dialog cannot be shown", error);
    return std::nullopt;
}

std::optional<std::string> Win32Dialogs::saveFile(const SaveFileRequest& request) {
    ModalScope scope(*this);
    std::wstring pairs = win32::widen(request.filter + '|'); // "Name|*.ext" becomes "Name\0*.ext\0\0"
    std::replace(pairs.begin(), pairs.end(), L'|', L'\0');
    pairs += L'\0';
    const std::wstring extension = win32::widen(request.defaultExtension);
    // The preset name, with room behind it for a long path.
    std::wstring path = win32::widen(request.fileName);
    path.resize(std::max<std::size_t>(path.size() + 1, 32768), L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ui_.ownerWindow();
    ofn.lpstrFilter = pairs.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // A name without a folder (none at all before the first save) is proposed in the user's documents;
    // otherwise the dialog would open in whatever folder is current.
    wchar_t documents[MAX_PATH] = L"";
    if (request.fileName.find_first_of("\\/:") == std::string::npos &&
        SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
        ofn.lpstrInitialDir = documents;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (GetSaveFileNameW(&ofn)) return win32::narrow(path.c_str());
    // Cancelled, or a failure of the dialog itself.
    if (const DWORD error = CommDlgExtendedError()) throw Win32Error("The save dialog cannot be shown", error);
    return std::nullopt;
}

void Win32Dialogs::popUpMenu(MenuItem& menu, const Control& below) {
    View* view = View::of(below);
    if (!view) return; // the control has no window: nothing to show the menu at
    ModalScope scope(*this);
    RECT client{};
    GetClientRect(view->hwnd(), &client);
    POINT at{0, client.bottom};
    ClientToScreen(view->hwnd(), &at);
    ui_.menus().popUp(menu, view->form().hwnd(), at);
}

namespace {
// The folder picker opens at the folder given as its data.
int CALLBACK openAtFolder(HWND picker, UINT msg, LPARAM, LPARAM folder) {
    if (msg == BFFM_INITIALIZED && folder) SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, folder);
    return 0;
}
} // namespace

std::optional<std::string> Win32Dialogs::chooseFolder(const std::string& title, const std::string& initial) {
    std::string start = initial;
    if (start.size() > 3 && start.back() == '\\') start.pop_back(); // a drive's root keeps its backslash
    ModalScope scope(*this);
    BROWSEINFOA bi{};
    bi.hwndOwner = ui_.ownerWindow();
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = openAtFolder;
    bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
    if (!pidl) return std::nullopt;
    char path[MAX_PATH] = "";
    const BOOL ok = SHGetPathFromIDListA(pidl, path);
    CoTaskMemFree(pidl);
    // A choice that is no folder of the file system (BIF_RETURNONLYFSDIRS keeps OK off for those).
    if (!ok) return std::nullopt;
    return std::string(path);
}

namespace {
BOOL CALLBACK findModalWindow(HWND hwnd, LPARAM found) {
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    char cls[16] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    View* v = View::of(hwnd);
    const bool modalForm = v && &v->form() == v && v->form().formModel().modal;
    if (!modalForm && lstrcmpA(cls, "#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
} // namespace

// The innermost modal window is the one of ours that is shown and still enabled, from the top of the
// z-order: a modal form, or a message box or common dialog (class #32770). Each modal run disables
// the window it belongs to.
void Win32Dialogs::bringModalToFront() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findModalWindow, reinterpret_cast<LPARAM>(&found));
    if (found) SetForegroundWindow(found);
}

} // namespace ql::ui
