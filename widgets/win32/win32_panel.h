// A panel: a window of ours that holds controls. Its children's notifications go on to the form,
// which reflects them to the child that sent them.
#pragma once

#include "win32_view.h"

#include <memory>
#include <vector>

namespace ql::ui {

// The window class of panels.
extern const char* const kPanelClass;

class PanelView : public View {
public:
    PanelView(UiContext& ui, Panel& model, FormView& form, PanelView& parent);
    ~PanelView() override;

    // The client size that the children's bounds and anchors were laid out for.
    [[nodiscard]] virtual Size designSize() const;
    void place(int dx, int dy) override;
    void addMenus(std::vector<MenuItem*>& menus) override;
    // Places every child for a client area grown by dx and dy over the design size.
    void layoutChildren(int dx, int dy);

protected:
    // A form's view, which makes its own window.
    PanelView(UiContext& ui, Form& model);
    // Makes the views of the model's children, in order.
    void createChildren();
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    Panel& panel_;
    std::vector<std::unique_ptr<View>> children_;
};

} // namespace ql::ui
