/*
 * Ties each native window to its C++ object through the window's user data. For our own classes
 * the object travels as the creation parameter and is stored at WM_NCCREATE; for system controls
 * it is stored once creation has returned. The shared procedure then passes messages to handle()
 * and turns exceptions into failed(). Clearing the user data cuts the tie, which must happen
 * before the object goes away.
 */
#include "win32_window.h"

#include "win32_error.h"

#include <platform/win32/win32_test_names.h>

namespace ql::ui {

// The derived part is already gone here, so the tie is cut before the hwnd_ member gives up the
// window. After WM_NCDESTROY the handle is null and nothing is left to do.
Window::~Window() {
    if (!hwnd_) return;
    stopMessages();
    win32::clearTestName(hwnd_.get());
}

Window* Window::of(HWND hwnd) {
    if (!hwnd) return nullptr;
    // User data is read as a pointer only after this test, since other programs' windows may keep
    // anything there. A control inside a system control, such as a combo box's edit, fails it too.
    if (!ownClass(hwnd) && !ownClass(GetAncestor(hwnd, GA_PARENT))) return nullptr;
    return reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

bool Window::ownClass(HWND hwnd) {
    // The ANSI call matches the ANSI registration; the wide one could return a special handle in
    // place of the procedure's address.
    return hwnd && GetWindowLongPtrA(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Window::procedure);
}

HWND Window::createWindow(const CreateArgs& a, void* param) {
    HWND hwnd = CreateWindowExA(a.exStyle, a.className, a.text.c_str(), a.style, a.left, a.top, a.width, a.height,
                                a.parent, a.menuOrId, a.instance, param);
    if (!hwnd) throwLastError("The window \"" + a.name + "\" cannot be made");
    if (!a.name.empty() && !win32::setTestName(hwnd, a.name))
        throwLastError("The window \"" + a.name + "\" cannot be named");
    return hwnd;
}

void Window::createOwn(const CreateArgs& args) { createWindow(args, this); }

void Window::createSystem(const CreateArgs& args) { adopt(createWindow(args, nullptr)); }

void Window::adopt(HWND hwnd) {
    hwnd_.reset(hwnd);
    // SetWindowLongPtr returns the old value, 0 here: only the last error tells a failure.
    SetLastError(0);
    if (!SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)) && GetLastError())
        throwLastError("A window cannot be tied to its view");
}

void Window::stopMessages() {
    if (hwnd_) SetWindowLongPtrA(hwnd_.get(), GWLP_USERDATA, 0);
}

LRESULT Window::handle(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(hwnd(), msg, wParam, lParam); }

LRESULT CALLBACK Window::procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE && !self)
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // Reached by messages that come before WM_NCCREATE and by those after stopMessages().
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    try {
        if (msg == WM_NCCREATE) self->adopt(hwnd);
        if (msg == WM_NCDESTROY) {
            // Destroyed by the system (with its owner or parent): the handle is no longer ours to free.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            (void)self->hwnd_.release();
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        return self->handle(msg, wParam, lParam);
    } catch (const std::exception& e) {
        self->failed(e);
        // FALSE at WM_NCCREATE makes CreateWindowEx return null, so createWindow throws in turn.
        return msg == WM_NCCREATE ? FALSE : 0;
    }
}

// Only the pointer to the name is kept, so the string must outlive this object.
WindowClass::WindowClass(HINSTANCE instance, const char* name, HICON icon, HICON smallIcon)
    : instance_(instance), name_(name) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Window::procedure;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = name;
    check(RegisterClassExA(&wc) != 0, "The window class cannot be registered");
}

// Fails only while windows of the class remain, which the views' owners have destroyed by now.
WindowClass::~WindowClass() { UnregisterClassA(name_, instance_); }

} // namespace ql::ui
