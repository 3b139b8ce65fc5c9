// A push button.
#include "win32_view.h"

namespace ql::ui {
namespace {

class ButtonView final : public View {
public:
    ButtonView(UiContext& ui, Button& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), button_(model) {
        createControl("BUTTON", model.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 0, model.caption());
    }

    void changed(Change what) override {
        if (what != Change::Text) return View::changed(what);
        Syncing syncing(*this);
        setText(button_.caption());
    }

    // Enter in an edit reaches the default button through IsDialogMessage as IDOK.
    void command(UINT code) override {
        if (code == BN_CLICKED) ui_.guarded([&] { button_.click(); });
    }

private:
    Button& button_;
};

} // namespace

std::unique_ptr<View> makeButtonView(UiContext& ui, Button& model, FormView& form, PanelView& parent) {
    return std::make_unique<ButtonView>(ui, model, form, parent);
}

} // namespace ql::ui
