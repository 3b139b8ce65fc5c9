// A label: static text, in its colour, with or without a mnemonic letter.
#include "win32_view.h"

namespace ql::ui {
namespace {

class LabelView final : public View {
public:
    LabelView(UiContext& ui, Label& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), label_(model) {
        const DWORD align = model.align == Align::Center ? SS_CENTER : model.align == Align::Right ? SS_RIGHT : SS_LEFT;
        // Without SS_NOPREFIX a static control takes an ampersand as a prefix: "R&D" would show as
        // "RD" with the D underlined. A label with no mnemonic therefore shows its ampersands as
        // they are.
        createControl("STATIC", (model.mnemonic ? 0 : SS_NOPREFIX) | align, 0, model.text(), false);
    }

    void changed(Change what) override {
        if (what != Change::Text) return View::changed(what);
        Syncing syncing(*this);
        setText(label_.text());
    }

    LRESULT colorStatic(HDC dc) override {
        // 0xFFFFFFFF stands for no colour of its own. It cannot clash with a real one, since an
        // RGB colour leaves the top byte 0.
        if (label_.textColor != 0xFFFFFFFFu) SetTextColor(dc, label_.textColor);
        return View::colorStatic(dc);
    }

private:
    Label& label_;
};

} // namespace

std::unique_ptr<View> makeLabelView(UiContext& ui, Label& model, FormView& form, PanelView& parent) {
    return std::make_unique<LabelView>(ui, model, form, parent);
}

} // namespace ql::ui
