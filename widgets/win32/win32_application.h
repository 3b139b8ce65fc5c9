// The application: the main window's place on screen, its global hot keys, the program's arguments.
#pragma once

#include "win32_context.h"

#include <widgets/host.h>

namespace ql::ui {

class Win32Application final : public Application {
public:
    explicit Win32Application(UiContext& ui) : ui_(ui) {}
    void bringToFront() override;
    void restore() override;
    void terminate() override { PostQuitMessage(0); }
    void hideTaskbarWindow() override {} // the main window is the application's only top-level window
    std::vector<std::string> arguments() override;
    std::string programPath() override;
    void lockDrawing(Form* form) override;
    bool keepPainting() override;
    void setBusyCursor(bool busy) override { SetCursor(LoadCursor(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }
    void beep() override { MessageBeep(MB_OK); }
    void bringFormToFront(Form& form) override;
    CaptureShield shieldFromCapture(Form& form) override;
    bool registerHotKey(int id, std::uint8_t key, unsigned modifiers) override;
    void unregisterHotKey(int id) override;
    // Lets go of the windows made for the main window, before it goes.
    void releaseWindows() { hotKeyField_.reset(); }

private:
    HWND mainWindow() const;
    UiContext& ui_;
    win32::WindowOwner hotKeyField_; // the hidden hot-key control through which shortcuts are converted
    ULONGLONG lastPaint_ = 0;        // when keepPainting last looked at the queue
};

} // namespace ql::ui
