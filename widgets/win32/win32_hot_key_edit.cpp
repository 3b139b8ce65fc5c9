// A hot-key field (the system's hot-key control).
#include "win32_hot_keys.h"
#include "win32_view.h"

namespace ql::ui {
namespace {

class HotKeyEditView final : public View {
public:
    HotKeyEditView(UiContext& ui, HotKeyEdit& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), field_(model) {
        createControl(HOTKEY_CLASSA, 0, 0, "");
        // No modifier, or Shift alone, becomes Ctrl+Alt.
        SendMessageA(hwnd(), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
        showHotKey();
    }

    void changed(Change what) override {
        if (what != Change::Text) return View::changed(what);
        showHotKey();
    }

    void command(UINT code) override {
        if (code != EN_CHANGE) return;
        const auto value = static_cast<WORD>(SendMessageA(hwnd(), HKM_GETHOTKEY, 0, 0));
        field_.hotKeyFromView(LOBYTE(value), fromHotKeyFlags(HIBYTE(value)));
    }

private:
    void showHotKey() {
        Syncing syncing(*this);
        SendMessageA(hwnd(), HKM_SETHOTKEY, MAKEWORD(field_.key(), toHotKeyFlags(field_.modifiers())), 0);
    }
    HotKeyEdit& field_;
};

} // namespace

std::unique_ptr<View> makeHotKeyEditView(UiContext& ui, HotKeyEdit& model, FormView& form, PanelView& parent) {
    return std::make_unique<HotKeyEditView>(ui, model, form, parent);
}

} // namespace ql::ui
