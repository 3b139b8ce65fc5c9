// An edit box: one line or several, plain, read-only or hiding its text behind a password character.
#include "win32_error.h"
#include "win32_view.h"

namespace ql::ui {
namespace {

// Keeps a native EDIT control and its Edit model in step. Model changes arrive through changed()
// and go on to the window; typing comes back as EN_CHANGE through command(), which hands the
// window's whole text to the model.
class EditView final : public View {
public:
    EditView(UiContext& ui, Edit& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), edit_(model) {
        // Without ES_AUTOHSCROLL a multiline box wraps long lines at its width instead of
        // scrolling sideways.
        DWORD style = model.multiline ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
        if (model.passwordChar) style |= ES_PASSWORD;
        if (model.readOnly) style |= ES_READONLY;
        if (model.align == Align::Center) style |= ES_CENTER;
        if (model.align == Align::Right) style |= ES_RIGHT;
        createControl("EDIT", style, WS_EX_CLIENTEDGE, crlf(model.text()));
        if (model.passwordChar) showPasswordChar();
    }

    void changed(Change what) override {
        switch (what) {
        case Change::Text: {
            // Setting the text can send EN_CHANGE before the call returns; FormView::command drops
            // it while the view is syncing, so the model's own text is not reported back as
            // typing.
            Syncing syncing(*this);
            setText(crlf(edit_.text()));
            break;
        }
        case Change::ReadOnly:
            check(static_cast<BOOL>(SendMessageA(hwnd(), EM_SETREADONLY, edit_.readOnly ? TRUE : FALSE, 0)),
                  "An edit box cannot be made read-only");
            break;
        case Change::PasswordChar:
            showPasswordChar();
            InvalidateRect(hwnd(), nullptr, TRUE);
            break;
        default: View::changed(what);
        }
    }

    void command(UINT code) override {
        if (code == EN_CHANGE) ui_.guarded([&] { edit_.textFromView(windowText(hwnd())); });
    }

    // A read-only edit keeps the window colour, so its text stays readable on any form.
    LRESULT colorStatic(HDC dc) override {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }

private:
    // 0 shows the text again.
    void showPasswordChar() {
        // The cast stops sign extension where char is signed: 0x95 goes out as 0x95, not as a huge
        // WPARAM ending in FF95.
        SendMessageA(hwnd(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(edit_.passwordChar.get()), 0);
    }
    Edit& edit_;
};

} // namespace

std::unique_ptr<View> makeEditView(UiContext& ui, Edit& model, FormView& form, PanelView& parent) {
    return std::make_unique<EditView>(ui, model, form, parent);
}

} // namespace ql::ui
