#include "win32_message_loop.h"

#include "win32_error.h"
#include "win32_form.h"

#include <string>

namespace ql::ui {

bool nextMessage(MSG& msg) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) throwLastError("The program's messages cannot be read");
    return got != 0;
}

namespace {
// The keys that a form handles before the message is dispatched: Ctrl (or Ctrl and Shift) and a letter
// runs the menu item with that shortcut, except where an edit box wants the keys; Alt and a label's letter moves the
// focus; Tab, Enter and Esc work in every form as in a dialog.
bool formKeys(MSG& msg) {
    HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    View* view = View::of(top);
    if (!view || &view->form() != view) return false;
    FormView& form = view->form();
    if (msg.message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && msg.wParam >= 'A' && msg.wParam <= 'Z') {
        char cls[16] = "";
        GetClassNameA(GetFocus(), cls, sizeof cls);
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (lstrcmpiA(cls, "Edit") != 0 &&
            form.shortcut(std::string(shift ? "Ctrl+Shift+" : "Ctrl+") + static_cast<char>(msg.wParam)))
            return true;
    }
    if (form.mnemonic(msg)) return true;
    return IsDialogMessageA(top, &msg) != FALSE;
}
} // namespace

int runMessageLoop() {
    MSG msg{};
    while (nextMessage(msg)) {
        if (formKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace ql::ui
