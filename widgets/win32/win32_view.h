// The view of one control model: it owns the control's window, applies the model's changes to it,
// and answers the notifications (WM_COMMAND, WM_NOTIFY) that the parent reflects to it. One class
// per control kind derives from it; makeView picks the class by the model's kind.
#pragma once

#include "win32_context.h"
#include "win32_window.h"

#include <widgets/widgets.h>

#include <memory>
#include <string>
#include <vector>

namespace ql::ui {

class FormView;
class PanelView;

class View : public Window, public ControlView {
public:
    // A form's view passes no form and no parent: it is its own form.
    View(UiContext& ui, Control& model, FormView* form, PanelView* parent);
    ~View() override;

    [[nodiscard]] Control& model() const { return model_; }
    [[nodiscard]] FormView& form() const { return *form_; }
    [[nodiscard]] View* view() override { return this; }
    // The view of a window of ours, or nullptr.
    [[nodiscard]] static View* of(HWND hwnd);
    // The view of a control whose window exists, or nullptr.
    [[nodiscard]] static View* of(const Control& control);

    // Visible, Enabled, Bounds, Font and Focus are the same for every control; the rest is the kind's.
    void changed(Change what) override;
    // The reflected notifications: WM_COMMAND's code, WM_NOTIFY's header, WM_CTLCOLORSTATIC.
    virtual void command(UINT /*code*/) {}
    virtual LRESULT notify(NMHDR& /*header*/) { return 0; }
    virtual LRESULT colorStatic(HDC dc);
    // Enter while the control has the focus; false lets the form press its default button.
    virtual bool enterPressed() { return false; }
    // The control's context menu, at a screen point or (-1) from the keyboard.
    virtual void contextMenu(LPARAM /*at*/) {}
    // Adds the context menus of this control and of those inside it, for their Ctrl shortcuts.
    virtual void addMenus(std::vector<MenuItem*>& /*menus*/) {}
    // Moves the window to the model's bounds with the anchors applied to the parent's growth.
    virtual void place(int dx, int dy);
    // While true, notifications from the window are the view's own doing, not the user's.
    [[nodiscard]] bool syncing() const { return syncing_; }

protected:
    // Makes the control's window, a system class, as a child of the parent's with the model's place,
    // the common styles and the model's font.
    // A label, a picture or a panel is never a tab stop, whatever the model says.
    void createControl(const char* className, DWORD style, DWORD exStyle, const std::string& text,
                       bool canTabStop = true);
    // The height of the window for the model's height (a combo box's includes its list).
    [[nodiscard]] virtual int windowHeight(int height) const { return height; }
    // Moves the window as place() does and returns the bounds it got.
    Rect moveAnchored(int dx, int dy);
    void setText(const std::string& text);
    void failed(const std::exception& e) override { ui_.showFailure(e); }

    class Syncing {
    public:
        explicit Syncing(View& v) : view_(v), was_(v.syncing_) { view_.syncing_ = true; }
        ~Syncing() { view_.syncing_ = was_; }
        Syncing(const Syncing&) = delete;
        Syncing& operator=(const Syncing&) = delete;

    private:
        View& view_;
        bool was_;
    };

    UiContext& ui_;

private:
    Control& model_;
    FormView* form_;
    PanelView* parent_;
    bool syncing_ = false;
};

// The view of the kind of control that model is, its window made.
std::unique_ptr<View> makeView(UiContext& ui, Control& model, FormView& form, PanelView& parent);

// A window's text.
std::string windowText(HWND hwnd);
// Message boxes and multi-line edits break lines at CR LF; a lone CR becomes one.
std::string crlf(const std::string& text);

} // namespace ql::ui
