#include "win32_tray_icon.h"

#include "win32_error.h"

#include <shellapi.h>

#include <cstddef>

namespace ql::ui {

const char* const kTrayIconClass = "QuilloryTrayIcon";

namespace {
constexpr UINT kCallbackMessage = WM_USER + 1; // 1025
// The first form of NOTIFYICONDATA, which every shell takes: the fields up to the end of the 64-character
// tip. 88 bytes in the 32-bit build, 104 in the 64-bit one.
constexpr DWORD kRecordSize = offsetof(NOTIFYICONDATAA, szTip) + 64 * sizeof(CHAR);
static_assert(kRecordSize == (sizeof(void*) == 8 ? 104 : 88));
} // namespace

TrayIconView::TrayIconView(UiContext& ui, TrayIcon& model) : ui_(ui), model_(model) {
    CreateArgs args;
    args.className = kTrayIconClass;
    args.style = WS_POPUP;
    args.instance = ui.instance();
    createOwn(args);
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    // A program without the icon shows none (the test programs have no icon resource).
    icon_.reset(static_cast<HICON>(LoadImageA(ui.instance(), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
    model.attach(this);
    if (model.active()) changed(Change::Visible);
}

TrayIconView::~TrayIconView() {
    stopMessages();
    model_.attach(nullptr);
    if (shown_) notify(NIM_DELETE);
}

void TrayIconView::changed(Change what) {
    if (what == Change::Visible) {
        if (model_.active() && !shown_)
            shown_ = notify(NIM_ADD);
        else if (!model_.active() && shown_)
            shown_ = !notify(NIM_DELETE);
    } else if (what == Change::Text && shown_) {
        notify(NIM_MODIFY);
    }
}

LRESULT TrayIconView::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == taskbarCreated_ && taskbarCreated_) {
        // A new task bar (Explorer restarted, or started after us) knows no icons: add ours again. The
        // message also comes when the old icon is still there, and then only a change works.
        if (model_.active()) shown_ = notify(NIM_ADD) || notify(NIM_MODIFY);
        return 0;
    }
    if (msg != kCallbackMessage) return Window::handle(msg, wParam, lParam);
    switch (lParam) {
    case WM_LBUTTONUP:
        ui_.guarded([&] {
            if (model_.onClick) model_.onClick();
        });
        break;
    case WM_LBUTTONDBLCLK:
        ui_.guarded([&] {
            if (model_.onDblClick) model_.onDblClick();
        });
        break;
    case WM_RBUTTONUP: {
        POINT at;
        check(GetCursorPos(&at), "The mouse cannot be found");
        if (model_.popupMenu) {
            SetForegroundWindow(hwnd()); // else the menu would not close when clicked away
            ui_.menus().popUp(*model_.popupMenu, hwnd(), at);
        }
        ui_.guarded([&] {
            if (model_.onRightClick) model_.onRightClick();
        });
        break;
    }
    default: break;
    }
    return 0;
}

// False when the shell did not take it (no task bar yet, say): the model stays active and the icon is
// added when the task bar announces itself.
bool TrayIconView::notify(DWORD action) {
    NOTIFYICONDATAA record{};
    record.cbSize = kRecordSize;
    record.hWnd = hwnd();
    record.uID = 0;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP; // 7
    record.uCallbackMessage = kCallbackMessage;
    record.hIcon = icon_.get();
    lstrcpynA(record.szTip, model_.toolTip().c_str(), 64);
    return Shell_NotifyIconA(action, &record) != FALSE;
}

} // namespace ql::ui
