// A combo box: a drop-down list, with an edit field when editable.
#include "win32_error.h"
#include "win32_view.h"

namespace ql::ui {
namespace {

class ComboBoxView final : public View {
public:
    ComboBoxView(UiContext& ui, ComboBox& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), combo_(model) {
        createControl(WC_COMBOBOXA, WS_VSCROLL | (model.editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST) | CBS_AUTOHSCROLL,
                      0, "");
        // The limit applies to the edit field, which a plain drop-down list lacks. A maxLength of
        // 0 leaves the system's own limit.
        if (model.editable && model.maxLength > 0)
            SendMessageA(hwnd(), CB_LIMITTEXT, static_cast<WPARAM>(model.maxLength), 0);
        // Brings in the rows, selection and text the model was given before its window existed.
        sync(true);
    }

    void changed(Change what) override {
        switch (what) {
        case Change::Items: sync(true); break;
        case Change::Text:
        case Change::Selection: sync(false); break;
        default: View::changed(what);
        }
    }

    void command(UINT code) override {
        // Without reportOnChoice each move of the selection is reported at once, including steps
        // with the arrow keys.
        if (code == CBN_SELCHANGE && !combo_.reportOnChoice) {
            const int index = static_cast<int>(SendMessageA(hwnd(), CB_GETCURSEL, 0, 0));
            ui_.guarded([&] { combo_.itemIndexFromView(index); });
        } else if ((code == CBN_CLOSEUP || code == CBN_KILLFOCUS) && combo_.reportOnChoice) {
            // The row the arrow keys or the mouse left selected, when it is another than the model's.
            const int index = static_cast<int>(SendMessageA(hwnd(), CB_GETCURSEL, 0, 0));
            // When closing the list is followed by the loss of focus, the second finds the index
            // already stored and reports nothing. No selection reads as CB_ERR, which is -1 as in
            // the model.
            if (index != combo_.itemIndex()) ui_.guarded([&] { combo_.itemIndexFromView(index); });
        } else if (code == CBN_EDITCHANGE) {
            ui_.guarded([&] { combo_.textFromView(windowText(hwnd())); });
        } else if (code == CBN_KILLFOCUS) {
            ui_.guarded([&] { combo_.exitFromView(); });
        }
    }

protected:
    // The window's height is the dropped-down list's.
    [[nodiscard]] int windowHeight(int) const override { return 240; }

private:
    void sync(bool items) {
        Syncing syncing(*this);
        if (items) {
            SendMessageA(hwnd(), WM_SETREDRAW, FALSE, 0);
            SendMessageA(hwnd(), CB_RESETCONTENT, 0, 0);
            // The box is made without CBS_SORT, so rows keep the model's order and indexes mean
            // the same on both sides.
            for (const std::string& s : combo_.items())
                if (SendMessageA(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())) < 0)
                    throwLastError("A row cannot be added to the list \"" + combo_.name() + "\"");
            SendMessageA(hwnd(), WM_SETREDRAW, TRUE, 0);
        }
        SendMessageA(hwnd(), CB_SETCURSEL, static_cast<WPARAM>(combo_.itemIndex()), 0);
        // Must come after CB_SETCURSEL, which empties the edit field when given -1. A selected row
        // fills the field by itself.
        if (combo_.itemIndex() < 0 && combo_.editable) setText(combo_.text());
    }
    ComboBox& combo_;
};

} // namespace

std::unique_ptr<View> makeComboBoxView(UiContext& ui, ComboBox& model, FormView& form, PanelView& parent) {
    return std::make_unique<ComboBoxView>(ui, model, form, parent);
}

} // namespace ql::ui
