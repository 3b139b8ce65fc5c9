// The message loops: the program's, and the modal runs' (in win32_dialogs.cpp), with the keys that
// every form handles as a dialog does.
#pragma once

#include <windows.h>

namespace ql::ui {

// The next message of the thread; false at WM_QUIT. A failure of GetMessage is an exception.
bool nextMessage(MSG& msg);
// Runs the program's message loop until WM_QUIT; returns its exit code.
int runMessageLoop();

} // namespace ql::ui
