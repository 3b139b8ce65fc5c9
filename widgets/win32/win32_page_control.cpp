// A page control: a panel of ours that holds the system's tab control behind the pages, which are
// panels placed below the row of tabs. Only the model's active page is shown.
#include "win32_error.h"
#include "win32_panel.h"

#include <platform/win32/win32_test_names.h>

namespace ql::ui {
namespace {

class PageControlView final : public PanelView {
public:
    PageControlView(UiContext& ui, PageControl& model, FormView& form, PanelView& parent)
        : PanelView(ui, model, form, parent), pages_(model) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        tabs_ =
            CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0,
                            client.right, client.bottom, hwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ui.nextControlId())), ui.instance(), nullptr);
        if (!tabs_) throwLastError("The tabs of \"" + model.name() + "\" cannot be made");
        // Test drivers reach the tabs by the control's name and "Tabs".
        (void)win32::setTestName(tabs_, model.name() + "Tabs");
        SendMessageA(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(ui.font(model.font())), FALSE);
        // Behind the pages, which were made first.
        SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        insertTabs();
    }

    ~PageControlView() override { win32::clearTestName(tabs_); }
    PageControlView(const PageControlView&) = delete;
    PageControlView& operator=(const PageControlView&) = delete;

    void changed(Change what) override {
        if (what == Change::Selection) {
            TabCtrl_SetCurSel(tabs_, pages_.activeTabIndex());
            return;
        }
        PanelView::changed(what);
    }

    void place(int dx, int dy) override {
        PanelView::place(dx, dy);
        RECT client{};
        GetClientRect(hwnd(), &client);
        SetWindowPos(tabs_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    }

protected:
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NOTIFY) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom == tabs_) {
                if (header->code == TCN_SELCHANGE) {
                    const int tab = TabCtrl_GetCurSel(tabs_);
                    ui_.guarded([&] { pages_.tabFromView(tab); });
                }
                return 0;
            }
        }
        return PanelView::handle(msg, wParam, lParam);
    }

private:
    void insertTabs() {
        int index = 0;
        for (TabSheet* page : pages_.tabPages()) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(page->caption.c_str());
            if (SendMessageA(tabs_, TCM_INSERTITEMA, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item)) < 0)
                throwLastError("A tab cannot be added to \"" + pages_.name() + "\"");
        }
        TabCtrl_SetCurSel(tabs_, pages_.activeTabIndex());
    }

    PageControl& pages_;
    HWND tabs_ = nullptr; // a child of the panel's window, which destroys it
};

} // namespace

std::unique_ptr<View> makePageControlView(UiContext& ui, PageControl& model, FormView& form, PanelView& parent) {
    return std::make_unique<PageControlView>(ui, model, form, parent);
}

} // namespace ql::ui
