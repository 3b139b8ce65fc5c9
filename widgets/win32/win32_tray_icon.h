// The notification-area icon: the constructor adds it (when the model is active), the destructor
// removes it. Its hidden window receives the shell's callbacks.
#pragma once

#include "win32_context.h"
#include "win32_window.h"

#include <widgets/widgets.h>

namespace ql::ui {

// The window class of the icon's hidden window (test drivers post the callbacks to it).
extern const char* const kTrayIconClass;

class TrayIconView final : public Window, public ControlView {
public:
    TrayIconView(UiContext& ui, TrayIcon& model);
    ~TrayIconView() override;

    void changed(Change what) override;

protected:
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void failed(const std::exception& e) override { ui_.showFailure(e); }

private:
    bool notify(DWORD action);

    UiContext& ui_;
    TrayIcon& model_;
    win32::IconOwner icon_;
    bool shown_ = false;
    UINT taskbarCreated_ = 0;
};

} // namespace ql::ui
