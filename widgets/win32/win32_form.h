// A form's view: a top-level window of ours with its frame, menu bar and controls. It reflects its
// controls' notifications to their views and turns the window's messages into the model's events.
#pragma once

#include "win32_panel.h"

#include <widgets/row_squeeze.h>

namespace ql::ui {

// The window class of forms.
extern const char* const kFormClass;

class FormView final : public PanelView {
public:
    // owner: the window that owns this one, if any; extraExStyle: added to the frame's.
    FormView(UiContext& ui, Form& model, HWND owner, DWORD extraExStyle);
    ~FormView() override;

    [[nodiscard]] Form& formModel() const { return form_; }
    // The client size that the children's bounds and anchors were laid out for; with the rows pressed
    // together or scrolled, the client area as it is.
    [[nodiscard]] Size designSize() const override;
    // A fixed frame too high for the work area presses its rows together (rows()), and when that is not
    // enough, the client area scrolls (by scrollTop(), in logical units).
    [[nodiscard]] const RowSqueeze& rows() const { return rows_; }
    [[nodiscard]] int scrollTop() const { return scrollTop_; }
    void changed(Change what) override;
    // The outer size of the window in pixels: its client size inside the real frame, if it has one.
    [[nodiscard]] SIZE windowSize() const;
    // Out of the minimised or maximised state, shown.
    void restore();
    // The Ctrl shortcut of an item of the menu bar or of a control's context menu: runs it.
    bool shortcut(const std::string& keys);
    // Alt and a label's mnemonic letter (WM_SYSCHAR): the focus moves to the control after the label.
    bool mnemonic(const MSG& msg);
    // Gives a control of this form the tooltip of its model's hint (read each time it shows).
    void addTip(HWND control);
    // The main window hears of the session's lock, switch of user and log-off (WM_WTSSESSION_CHANGE),
    // until it is destroyed.
    void watchSession();

protected:
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT command(WPARAM wParam, LPARAM lParam);
    void applyBounds();
    void layoutToClient();
    void rebuildMenu();
    void applyBorder();
    void applyVisible();
    void minMaxInfo(MINMAXINFO& info) const;
    void sized(WPARAM kind);
    // The rows pressed together, or a scroll bar, for the client area that the work area leaves.
    void fitRows(const RECT& work);
    [[nodiscard]] bool fitted() const { return rows_.active() || scrollHeight_ > 0; }
    // The height of the client area in logical units, for a form with a client size.
    [[nodiscard]] int shownClientHeight() const;
    void showScrollBar();
    void scrollTo(int top);
    LRESULT scrolled(WPARAM wParam);
    // Scrolls the control with the focus into view.
    void showFocus();
    // The window moved to a monitor of another scale: fonts, sizes and places for it.
    void dpiChanged(int dpi, const RECT& suggested);

    Form& form_;
    bool ready_ = false; // the view is made: its messages are the model's
    win32::MenuOwner menuBar_;
    std::vector<HMENU> popups_; // the submenus of the current menu bar
    HWND tips_ = nullptr;       // the hints' tooltip window, owned by the form's window, which destroys it
    RowSqueeze rows_;
    int scrollHeight_ = 0; // the pressed layout's height when the client area scrolls, else 0
    int shownHeight_ = 0;  // the client area's height then
    int scrollTop_ = 0;
    int laidOutDpi_ = 0; // the scale that the controls' fonts were made for
    bool sessionWatched_ = false;
};

} // namespace ql::ui
