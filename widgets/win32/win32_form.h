// A form's view: a top-level window of ours with its frame, menu bar and controls. It reflects its
// controls' notifications to their views and turns the window's messages into the model's events.
#pragma once

#include "win32_panel.h"

namespace ql::ui {

// The window class of forms.
extern const char* const kFormClass;

class FormView final : public PanelView {
public:
    // owner: the window that owns this one, if any; extraExStyle: added to the frame's.
    FormView(UiContext& ui, Form& model, HWND owner, DWORD extraExStyle);
    ~FormView() override;

    [[nodiscard]] Form& formModel() const { return form_; }
    [[nodiscard]] Size designSize() const override { return {form_.designClientWidth, form_.designClientHeight}; }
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

    Form& form_;
    bool ready_ = false; // the view is made: its messages are the model's
    win32::MenuOwner menuBar_;
    std::vector<HMENU> popups_; // the submenus of the current menu bar
    HWND tips_ = nullptr;       // the hints' tooltip window, owned by the form's window, which destroys it
};

} // namespace ql::ui
