// The base of every window of the widget layer: it owns its HWND, and the HWND leads back to it
// (GWLP_USERDATA), so that no table of windows is needed.
#pragma once

#include <platform/win32/win32_owners.h>

#include <windows.h>

#include <exception>
#include <string>

namespace ql::ui {

class View;

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] HWND hwnd() const { return hwnd_.get(); }
    // The window of ours that hwnd is: one of our classes, or a system control that is a direct
    // child of one of them. nullptr for anyone else's (a message box, a common dialog).
    [[nodiscard]] static Window* of(HWND hwnd);
    // The control view this window is, if it is one.
    [[nodiscard]] virtual View* view() { return nullptr; }

    struct CreateArgs {
        const char* className = nullptr;
        std::string text;
        DWORD style = 0, exStyle = 0;
        int left = 0, top = 0, width = 0, height = 0;
        HWND parent = nullptr;
        HMENU menuOrId = nullptr;
        HINSTANCE instance = nullptr;
        std::string name; // the test drivers' name of the window; empty for none
    };

protected:
    // A window of one of our classes (WindowClass): `this` is stored at WM_NCCREATE, so that every
    // message from the first one on reaches handle().
    void createOwn(const CreateArgs& args);
    // A window of a system class (button, edit, list view). Its messages are the system's; what it
    // reports reaches the view reflected by its parent, which finds it through `this`, stored as soon as
    // CreateWindowEx returns (the system class has no WM_NCCREATE of ours).
    void createSystem(const CreateArgs& args);
    // The messages of a window of our class; DefWindowProc unless overridden.
    virtual LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    // An exception must not leave a window procedure (it cannot pass the system's frames): one that
    // handle() let through ends up here, to be shown.
    virtual void failed(const std::exception& e) = 0;
    // From here on the window's messages go to DefWindowProc: a derived class calls it first in its
    // destructor, so that no message reaches parts that are going away.
    void stopMessages();

private:
    friend class WindowClass;
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static bool ownClass(HWND hwnd);
    HWND createWindow(const CreateArgs& args, void* param);
    void adopt(HWND hwnd);
    win32::WindowOwner hwnd_;
};

// A window class of ours, handled by Window, registered for as long as this object lives.
class WindowClass {
public:
    WindowClass(HINSTANCE instance, const char* name, HICON icon = nullptr, HICON smallIcon = nullptr);
    ~WindowClass();
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

private:
    HINSTANCE instance_;
    const char* name_;
};

} // namespace ql::ui
