// Layout: frames of forms, and the anchors that stretch or move a control with its parent.
#pragma once

#include <widgets/widgets.h>

#include <windows.h>

namespace ql::ui {

// The window styles of each kind of frame.
struct FrameStyle {
    DWORD style, exStyle;
};
FrameStyle frameStyle(BorderStyle border);
// The styles that frameStyle sets, for taking a frame's off again.
constexpr DWORD kFrameStyles = WS_OVERLAPPEDWINDOW | WS_POPUP | WS_DLGFRAME;
constexpr DWORD kFrameExStyles = WS_EX_DLGMODALFRAME;

// Gives a window the styles of another frame, keeping its other styles, and has the frame drawn again.
void setFrame(HWND window, FrameStyle frame);

// The outer size, in pixels, of the window around a client area of that size, with the frame that the
// system draws for the window's styles (and a menu bar, if it has one).
SIZE outerSize(HWND window, SIZE client, bool hasMenu);

// The work area (the screen without the task bar) of the monitor that holds most of the rectangle.
RECT workAreaAt(const RECT& place);

// A control's design bounds after its parent grew by dx and dy: the anchored edges keep their distance.
// A control of a form whose rows are pressed together or scrolled (FormView) takes its place there.
Rect anchored(const Control& control, int dx, int dy);

} // namespace ql::ui
