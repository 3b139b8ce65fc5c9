// The widget models. Every control's state lives here; a backend view (Win32, or none in tests)
// draws it and reports the user's actions back through the models' methods.
#pragma once

#include "controls.h"
#include "list_view.h"
#include "page_control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql::ui {

class MenuItem {
public:
    explicit MenuItem(std::string caption = {}, std::string name = {})
        : caption(std::move(caption)), name(std::move(name)) {}
    std::string caption; // "-" is a separator
    std::string name;
    std::string shortcut; // shown at the right, for example "Ctrl+A"
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::function<void()> onClick;
    std::function<void()> onPopup; // before a submenu opens
    std::vector<std::unique_ptr<MenuItem>> items;

    MenuItem& add(std::string caption, std::string name = {}, std::function<void()> onClick = {});
    MenuItem& separator() { return add("-"); }
    [[nodiscard]] MenuItem* find(const std::string& itemName);
    void click() {
        if (enabled && onClick) onClick();
    }
};

// An icon in the notification area. The tooltip keeps its first 62 characters.
class TrayIcon {
public:
    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    [[nodiscard]] bool active() const { return active_; }
    void setActive(bool a);
    [[nodiscard]] const std::string& toolTip() const { return toolTip_; }
    void setToolTip(const std::string& t);
    MenuItem* popupMenu = nullptr;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onRightClick;
    void attach(ControlView* view) { view_ = view; }

private:
    bool active_ = false;
    std::string toolTip_;
    ControlView* view_ = nullptr;
};

enum class WindowState { Normal, Minimized, Maximized };
// Dialog: a fixed frame and no title-bar buttons; DialogWithClose: a fixed frame with the close box;
// Single: a fixed frame with the minimise and close boxes, never maximised.
enum class BorderStyle { Sizeable, Dialog, DialogWithClose, Single };

class Form : public Panel {
public:
    // A form starts hidden; show() brings it up and runs onShow.
    explicit Form(std::string name) : Panel(std::move(name)) { setVisible(false); }
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Form; }

    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    // A dialog's frame: fixed, centred on every show, laid out for a client area of the given size.
    void makeDialog(std::string caption, int clientWidth, int clientHeight, BorderStyle style = BorderStyle::Dialog);
    // OK (the default button) and Cancel (Esc), side by side from left, each ending the modal run.
    void addOkCancel(Button& ok, Button& cancel, int left, int top);
    [[nodiscard]] BorderStyle border() const { return border_; }
    void setBorder(BorderStyle b);
    // With a client size the window is exactly that big inside its frame, whatever the system's frame
    // measures; bounds() then holds the outer size that results. Without, bounds() is the outer size.
    [[nodiscard]] const std::optional<Size>& clientSize() const { return clientSize_; }
    void setClientSize(std::optional<Size> s);
    // The smallest client area that the user can size the window to (none when empty).
    Size minClientSize;
    bool centerOnShow = false; // every show puts the form in the middle of the screen
    bool showInTaskbar = true;
    Property<bool> topMost{*this, Change::TopMost};
    // The client area that the controls' bounds and anchors were laid out for.
    int designClientWidth = 0, designClientHeight = 0;
    unsigned backgroundColor = 0xFFFFFFFFu; // 0x00BBGGRR, or the system colour

    // The menu bar; its top-level items. The view redraws it after menuChanged().
    MenuItem menu;
    void menuChanged() { notify(Change::Menu); }

    [[nodiscard]] WindowState windowState() const { return state_; }
    void setWindowState(WindowState s);
    void windowStateFromView(WindowState s);

    // Shows and hides the form, running onShow and onHide.
    void show();
    void hide();
    // A close request (close box, Alt+F4, a menu): asks onCloseQuery, then hides and runs onClose.
    void close();
    // The view reports the window's new place after the user moved or sized it.
    void boundsFromView(Rect r);

    void setFocus(Control& c);
    [[nodiscard]] Control* focused() const { return focused_; }
    // What Alt and a letter reach: the first visible, enabled tab stop after the shown label whose
    // mnemonic the letter is (in the order the controls were added), or nullptr.
    [[nodiscard]] Control* mnemonicTarget(char letter) const;

    // Enter and Esc: the visible, enabled default or cancel button.
    void pressDefault();
    void pressCancel();

    ModalResult modalResult = ModalResult::None;
    bool modal = false;

    std::function<void()> onShow;
    std::function<void()> onHide;
    std::function<void(bool& canClose)> onCloseQuery;
    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void(int id)> onHotKey;
    // Esc, before the cancel button is looked for: true when the form took it.
    std::function<bool()> onEscape;
    // The main form only: Windows locked the session, switched user (the console or remote session
    // disconnected), logged off, or is about to sleep.
    std::function<void()> onSessionLock;

private:
    std::string caption_;
    BorderStyle border_ = BorderStyle::Sizeable;
    std::optional<Size> clientSize_;
    WindowState state_ = WindowState::Normal;
    Control* focused_ = nullptr;
};

// A timer of the window thread: while enabled it fires every interval.
class Timer {
public:
    Timer(Timers& timers, unsigned intervalMs) : timers_(timers), interval_(intervalMs) {}
    ~Timer() { setEnabled(false); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    [[nodiscard]] bool enabled() const { return id_.has_value(); }
    void setEnabled(bool on);
    [[nodiscard]] unsigned interval() const { return interval_; }
    std::function<void()> onTimer;

private:
    Timers& timers_;
    unsigned interval_;
    std::optional<TimerId> id_;
};

} // namespace ql::ui
