// A hot-key field (the system's hot-key control).
#include "win32_error.h"
#include "win32_form.h"
#include "win32_hot_keys.h"
#include "win32_view.h"

namespace ql::ui {
namespace {

bool isModifierKey(WPARAM vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN;
}

bool down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

class HotKeyEditView final : public View {
public:
    HotKeyEditView(UiContext& ui, HotKeyEdit& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), field_(model) {
        createControl(HOTKEY_CLASSA, 0, 0, "");
        // No modifier, or Shift alone, becomes Ctrl+Alt.
        SendMessageA(hwnd(), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
        if (!SetWindowSubclass(hwnd(), &HotKeyEditView::keys, 0, reinterpret_cast<DWORD_PTR>(this)))
            throwLastError("The hot-key field \"" + model.name() + "\" cannot be made");
        showHotKey();
    }
    ~HotKeyEditView() override {
        if (hwnd()) RemoveWindowSubclass(hwnd(), &HotKeyEditView::keys, 0);
    }
    HotKeyEditView(const HotKeyEditView&) = delete;
    HotKeyEditView& operator=(const HotKeyEditView&) = delete;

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

    // Alt and a letter that is a label's mnemonic in this form (no Ctrl, Shift or Win held).
    bool isMnemonic(WPARAM vk) const {
        if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
        if (!down(VK_MENU) || down(VK_CONTROL) || down(VK_SHIFT) || down(VK_LWIN) || down(VK_RWIN)) return false;
        return form().formModel().mnemonicTarget(static_cast<char>(vk)) != nullptr;
    }

    // Alt and a label's letter moves the focus, as from every other control, instead of becoming the
    // field's key. The control cleared its key when Alt went down, so the key it held before comes back.
    static LRESULT CALLBACK keys(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/, DWORD_PTR data) {
        auto& self = *reinterpret_cast<HotKeyEditView*>(data);
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            const bool repeat = (lParam & (1 << 30)) != 0;
            if (isModifierKey(wParam)) {
                const bool otherHeld = (wParam != VK_MENU && down(VK_MENU)) ||
                                       (wParam != VK_CONTROL && down(VK_CONTROL)) ||
                                       (wParam != VK_SHIFT && down(VK_SHIFT));
                if (!repeat && !otherHeld) self.beforeChord_ = {self.field_.key(), self.field_.modifiers()};
            } else if (msg == WM_SYSKEYDOWN && self.isMnemonic(wParam)) {
                {
                    // The control forgets the Alt that it saw go down: its release goes to the next control.
                    Syncing syncing(self);
                    DefSubclassProc(hwnd, WM_SYSKEYUP, VK_MENU, lParam | (3U << 30));
                }
                self.field_.setHotKey(self.beforeChord_.key, self.beforeChord_.modifiers);
                return 0; // the WM_SYSCHAR that follows moves the focus
            }
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }

    HotKeyEdit& field_;
    Shortcut beforeChord_; // the field's key when the first modifier of the keys now held went down
};

} // namespace

std::unique_ptr<View> makeHotKeyEditView(UiContext& ui, HotKeyEdit& model, FormView& form, PanelView& parent) {
    return std::make_unique<HotKeyEditView>(ui, model, form, parent);
}

} // namespace ql::ui
