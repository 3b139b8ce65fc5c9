// A check box with its caption.
#include "win32_view.h"

namespace ql::ui {
namespace {

// Shows the model's caption and mark in a system check box that toggles by itself, and reports the
// user's clicks to the model.
class CheckBoxView final : public View {
public:
    CheckBoxView(UiContext& ui, CheckBox& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), box_(model) {
        createControl("BUTTON", BS_AUTOCHECKBOX, 0, model.caption());
        showChecked();
    }

    void changed(Change what) override {
        switch (what) {
        case Change::Text: {
            Syncing syncing(*this);
            setText(box_.caption());
            break;
        }
        case Change::Checked: showChecked(); break;
        default: View::changed(what);
        }
    }

    void command(UINT code) override {
        // BS_AUTOCHECKBOX has already flipped the mark when BN_CLICKED arrives, so this reads the
        // new state.
        if (code == BN_CLICKED) box_.checkedFromView(SendMessageA(hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    }

private:
    // BM_SETCHECK raises no BN_CLICKED, so a state set by the program does not return as a click.
    void showChecked() { SendMessageA(hwnd(), BM_SETCHECK, box_.checked() ? BST_CHECKED : BST_UNCHECKED, 0); }
    CheckBox& box_;
};

} // namespace

std::unique_ptr<View> makeCheckBoxView(UiContext& ui, CheckBox& model, FormView& form, PanelView& parent) {
    return std::make_unique<CheckBoxView>(ui, model, form, parent);
}

} // namespace ql::ui
