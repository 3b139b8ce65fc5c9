#include "win32_layout.h"

#include "win32_error.h"

#include <algorithm>

namespace ql::ui {

FrameStyle frameStyle(BorderStyle border) {
    switch (border) {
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
    setWindowLong(window, GWL_STYLE, (style & ~kFrameStyles) | frame.style);
    setWindowLong(window, GWL_EXSTYLE, (exStyle & ~kFrameExStyles) | frame.exStyle);
    check(SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
          "A window's frame cannot be drawn");
}

SIZE outerSize(HWND window, SIZE client, bool hasMenu) {
    RECT r{0, 0, client.cx, client.cy};
    check(AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), hasMenu,
                             static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE))),
          "The size of a window's frame cannot be worked out");
    return {r.right - r.left, r.bottom - r.top};
}

Rect anchored(const Control& c, int dx, int dy) {
    Rect r = c.bounds();
    const bool left = c.anchors & Control::AnchorLeft, right = c.anchors & Control::AnchorRight;
    const bool top = c.anchors & Control::AnchorTop, bottom = c.anchors & Control::AnchorBottom;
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
