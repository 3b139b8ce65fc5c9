/*
 * Turns border styles into window styles, measures windows around their client areas, finds work
 * areas and places anchored controls. setFrame puts the result of frameStyle on a window, and
 * outerSize reads the styles back from that window, so a new frame must be set before its size is
 * measured. anchored works on the model's bounds instead, and asks the form's view how its rows
 * are pressed or scrolled.
 */
#include "win32_layout.h"

#include "win32_error.h"
#include "win32_form.h"

#include <algorithm>

namespace ql::ui {

FrameStyle frameStyle(BorderStyle border) {
    switch (border) {
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case BorderStyle::Sizeable: break;
    case BorderStyle::Single: return {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0};
    // A fixed frame with a caption and no title-bar buttons.
    case BorderStyle::Dialog: return {WS_POPUP | WS_CAPTION | WS_DLGFRAME, WS_EX_DLGMODALFRAME};
    case BorderStyle::DialogWithClose: return {WS_POPUP | WS_CAPTION | WS_DLGFRAME | WS_SYSMENU, WS_EX_DLGMODALFRAME};
    }
    return {WS_OVERLAPPEDWINDOW, 0};
}

namespace {
void setWindowLong(HWND window, int index, DWORD value) {
    // The old value may be 0: only the last error tells a failure.
    SetLastError(0);
    if (!SetWindowLongA(window, index, static_cast<LONG>(value)) && GetLastError())
        throwLastError("A window's frame cannot be changed");
}
} // namespace

void setFrame(HWND window, FrameStyle frame) {
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    // The old frame's bits go first, or a change from sizeable to dialog would keep WS_THICKFRAME.
    // Bits outside the mask, such as WS_VISIBLE, stay.
    setWindowLong(window, GWL_STYLE, (style & ~kFrameStyles) | frame.style);
    setWindowLong(window, GWL_EXSTYLE, (exStyle & ~kFrameExStyles) | frame.exStyle);
    // Windows keeps the old frame's measurements until SWP_FRAMECHANGED has it work them out
    // again.
    check(SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
          "A window's frame cannot be drawn");
}

SIZE outerSize(HWND window, SIZE client, bool hasMenu) {
    RECT r{0, 0, client.cx, client.cy};
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    // The frame as the system draws it for the window's monitor, whose scale may differ from the system's
    // (Windows 10 1607 and later; before, there is one scale).
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    using DpiOfWindow = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    // Looked up at run time, once, so that the program still starts on a Windows without these
    // functions.
    static const auto adjustForDpi =
        reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    static const auto dpiOfWindow =
        reinterpret_cast<DpiOfWindow>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    // 0 when either function is missing or the call fails; the system-wide calculation then
    // serves.
    const UINT dpi = adjustForDpi && dpiOfWindow ? dpiOfWindow(window) : 0;
    const BOOL done =
        dpi ? adjustForDpi(&r, style, hasMenu, exStyle, dpi) : AdjustWindowRectEx(&r, style, hasMenu, exStyle);
    check(done, "The size of a window's frame cannot be worked out");
    // The frame grows outwards from the origin: a 400 by 300 client area may become (-8, -31, 408,
    // 308), which is 416 by 339.
    return {r.right - r.left, r.bottom - r.top};
}

RECT workAreaAt(const RECT& place) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0); // without it, the whole screen
    return work;
}

Rect anchored(const Control& c, int dx, int dy) {
    Rect r = c.bounds();
    if (c.parent() && c.parent()->kind() == ControlKind::Form)
        if (const auto* form = static_cast<const FormView*>(View::of(*c.parent()))) {
            const RowSqueeze& rows = form->rows();
            const int top = rows.map(r.top);
            // Both edges are mapped, not the height, so controls that touched still touch. If 40
            // maps to 30 and 60 to 45, the height is 15; scrolled by 10, the top is 20.
            r.height = rows.map(r.top + r.height) - top;
            r.top = top - form->scrollTop();
        }
    const bool left = c.anchors & Control::AnchorLeft, right = c.anchors & Control::AnchorRight;
    const bool top = c.anchors & Control::AnchorTop, bottom = c.anchors & Control::AnchorBottom;
    // With dx 50, a control at 10 and 100 wide becomes 150 wide with both anchors, or moves to 60
    // with the right one alone; otherwise it stays.
    if (left && right)
        r.width = std::max(0, r.width + dx);
    else if (right)
        r.left += dx;
    if (top && bottom)
        r.height = std::max(0, r.height + dy);
    else if (bottom)
        r.top += dy;
    return r;
}

} // namespace ql::ui
