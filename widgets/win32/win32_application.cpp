#include "win32_application.h"

#include "win32_error.h"
#include "win32_form.h"
#include "win32_hot_keys.h"

#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_text.h>

namespace ql::ui {

HWND Win32Application::mainWindow() const { return ui_.mainForm() ? ui_.mainForm()->hwnd() : nullptr; }

void Win32Application::bringToFront() {
    HWND main = mainWindow();
    if (main && IsWindowVisible(main)) SetForegroundWindow(main);
}

void Win32Application::bringFormToFront(Form& form) {
    FormView* v = ui_.formView(form);
    if (!v || !IsWindowVisible(v->hwnd())) return;
    SetForegroundWindow(v->hwnd());
    if (form.topMost)
        check(SetWindowPos(v->hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE),
              "A window cannot be put on top");
}

CaptureShield Win32Application::shieldFromCapture(Form& form) {
    FormView* v = ui_.formView(form);
    if (!v) return CaptureShield::Unprotected;
    HWND window = v->hwnd();
    return ql::shieldFromCapture([window](DisplayAffinity a) { return setWindowDisplayAffinity(window, a); });
}

void Win32Application::restore() {
    HWND main = mainWindow();
    if (main && IsIconic(main)) ShowWindow(main, SW_RESTORE);
}

std::vector<std::string> Win32Application::arguments() {
    std::optional<std::vector<std::string>> args = win32::commandLine();
    if (!args) throwLastError("The program's arguments cannot be read");
    if (!args->empty()) args->erase(args->begin()); // the program's own name
    return std::move(*args);
}

std::string Win32Application::programPath() {
    char path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n == sizeof path) throwLastError("The program's path cannot be read");
    return std::string(path, n);
}

void Win32Application::lockDrawing(Form* form) {
    FormView* v = form ? ui_.formView(*form) : nullptr;
    // Fails only while another window is locked: drawing is then merely not held.
    LockWindowUpdate(v ? v->hwnd() : nullptr);
}

bool Win32Application::keepPainting() {
    // A look at the queue costs a trip to the Wine server: a few times a second is enough.
    const ULONGLONG now = GetTickCount64();
    if (now - lastPaint_ < 50) return false;
    lastPaint_ = now;
    bool escape = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape = true;
    // Bounded, in case a window leaves itself invalid.
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) DispatchMessageA(&msg);
    return escape;
}

bool Win32Application::registerHotKey(int id, std::uint8_t key, unsigned modifiers) {
    HWND main = mainWindow();
    if (!main || !key) return false;
    if (!hotKeyField_)
        hotKeyField_.reset(
            checked(CreateWindowExA(0, HOTKEY_CLASSA, "", WS_CHILD, 0, 0, 0, 0, main, nullptr, ui_.instance(), nullptr),
                    "The hot-key field cannot be made"));
    // The shortcut goes through a hot-key control and is read back, as the user would have typed it.
    SendMessageA(hotKeyField_.get(), HKM_SETHOTKEY, MAKEWORD(key, toHotKeyFlags(modifiers)), 0);
    const auto value = static_cast<WORD>(SendMessageA(hotKeyField_.get(), HKM_GETHOTKEY, 0, 0));
    // Held down, a hot key would repeat: one press is one action.
    const UINT mods = MOD_NOREPEAT | toRegisterModifiers(fromHotKeyFlags(HIBYTE(value)));
    return RegisterHotKey(main, id, mods, LOBYTE(value)) != FALSE;
}

void Win32Application::unregisterHotKey(int id) {
    // Fails only for a key that was not registered, which leaves nothing to undo.
    if (HWND main = mainWindow()) UnregisterHotKey(main, id);
}

} // namespace ql::ui
