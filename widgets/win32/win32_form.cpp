#include "win32_form.h"

#include "win32_error.h"
#include "win32_layout.h"

#include <windowsx.h>
#include <wtsapi32.h>

#include <algorithm>

namespace ql::ui {

const char* const kFormClass = "QuilloryForm";

FormView::FormView(UiContext& ui, Form& model, HWND owner, DWORD extraExStyle) : PanelView(ui, model), form_(model) {
    laidOutDpi_ = ui.dpi();
    const FrameStyle frame = frameStyle(model.border());
    const Rect& b = model.bounds();
    CreateArgs args;
    args.className = kFormClass;
    args.text = model.caption();
    args.style = WS_CLIPCHILDREN | frame.style;
    args.exStyle = WS_EX_CONTROLPARENT | frame.exStyle | extraExStyle | (model.topMost ? WS_EX_TOPMOST : 0) |
                   (model.showInTaskbar ? 0 : WS_EX_TOOLWINDOW);
    args.left = ui.px(b.left);
    args.top = ui.px(b.top);
    args.width = ui.px(b.width);
    args.height = ui.px(b.height);
    args.parent = owner;
    args.instance = ui.instance();
    args.name = model.name();
    createOwn(args);
    ready_ = true;
    createChildren();
    model.attach(this);
    rebuildMenu();
    layoutToClient();
    if (model.visible()) changed(Change::Visible);
}

FormView::~FormView() {
    if (sessionWatched_) WTSUnRegisterSessionNotification(hwnd());
    stopMessages();
    if (hwnd()) SetMenu(hwnd(), nullptr); // the bar is ours to destroy, not the window's
    ui_.menus().forget(popups_);
}

void FormView::watchSession() {
    // Refused, the program still runs; only the session's notices are missing (sleep arrives regardless).
    sessionWatched_ = WTSRegisterSessionNotification(hwnd(), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

// Creating and destroying the forms' views

FormView& UiContext::createForm(Form& form, bool isMain, bool transient) {
    HWND owner = isMain || !mainForm_ ? nullptr : mainForm_->hwnd();
    DWORD extraExStyle = 0;
    if (owner && transient && !IsWindowVisible(owner)) {
        // A dialog made while the program shows no window stands on its own, with a task-bar button.
        owner = nullptr;
        extraExStyle = WS_EX_APPWINDOW;
    }
    auto view = std::make_unique<FormView>(*this, form, owner, extraExStyle);
    FormView& made = *view;
    forms_[&form] = std::move(view);
    if (isMain) {
        mainForm_ = &made;
        made.watchSession();
    }
    return made;
}

void UiContext::destroyForm(Form& form) {
    auto it = forms_.find(&form);
    if (it == forms_.end()) return;
    std::unique_ptr<FormView> view = std::move(it->second);
    forms_.erase(it);
    if (mainForm_ == view.get()) mainForm_ = nullptr;
}

void UiContext::destroyForms() {
    // The main form's window owns the others: they go first.
    std::vector<Form*> owned;
    for (auto& [form, view] : forms_)
        if (view.get() != mainForm_) owned.push_back(form);
    for (Form* form : owned) destroyForm(*form);
    if (mainForm_) destroyForm(mainForm_->formModel());
}

// The model tells the view what changed.

SIZE FormView::windowSize() const {
    if (!form_.clientSize()) return {ui_.px(form_.bounds().width), ui_.px(form_.bounds().height)};
    SIZE size = outerSize(hwnd(), {ui_.px(form_.clientSize()->width), ui_.px(shownClientHeight())},
                          static_cast<bool>(menuBar_));
    if (scrollHeight_) size.cx += GetSystemMetrics(SM_CXVSCROLL); // the frame's measure leaves it out
    return size;
}

Size FormView::designSize() const {
    if (fitted()) return {form_.designClientWidth, shownClientHeight()};
    return {form_.designClientWidth, form_.designClientHeight};
}

int FormView::shownClientHeight() const {
    if (scrollHeight_) return shownHeight_;
    return rows_.active() ? rows_.height() : form_.clientSize()->height;
}

void FormView::layoutToClient() {
    RECT client;
    check(GetClientRect(hwnd(), &client), "A window's size cannot be read");
    const Size design = designSize();
    layoutChildren(ui_.unpx(client.right) - design.width, ui_.unpx(client.bottom) - design.height);
}

namespace {
// Every control's font again, for a new scale (and a list's columns, whose widths are the font's).
void refont(const Panel& panel) {
    for (Control* c : panel.children()) {
        if (View* v = View::of(*c)) {
            v->changed(Change::Font);
            if (c->kind() == ControlKind::ListView) v->changed(Change::Columns);
        }
        if (const auto* inner = dynamic_cast<const Panel*>(c)) refont(*inner);
    }
}
} // namespace

// A form whose layout is higher than the work area leaves for its client area (a dialog at a large scale
// on a low screen) presses its rows together, the gaps between them shrinking; when even that is too
// high, its client area scrolls.
void FormView::fitRows(const RECT& work) {
    rows_ = {};
    scrollHeight_ = shownHeight_ = 0;
    const std::optional<Size>& client = form_.clientSize();
    // Only a client area that is the layout's own: the login state shows a part of the main form's.
    if (client && client->height == form_.designClientHeight) {
        const SIZE frame = outerSize(hwnd(), {0, 0}, static_cast<bool>(menuBar_));
        const int room = ui_.unpx(work.bottom - work.top - frame.cy);
        if (client->height > room) {
            std::vector<std::pair<int, int>> extents;
            for (const Control* c : form_.children())
                extents.emplace_back(c->bounds().top, c->bounds().top + c->bounds().height);
            rows_ = RowSqueeze(extents, client->height, room);
            if (rows_.height() > room) {
                scrollHeight_ = rows_.height();
                shownHeight_ = std::max(room, 1);
            }
        }
    }
    showScrollBar();
}

void FormView::showScrollBar() {
    Syncing syncing(*this);
    if (!scrollHeight_) {
        scrollTop_ = 0;
        ShowScrollBar(hwnd(), SB_VERT, FALSE);
        return;
    }
    scrollTop_ = std::clamp(scrollTop_, 0, scrollHeight_ - shownHeight_);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = ui_.px(scrollHeight_) - 1;
    info.nPage = static_cast<UINT>(ui_.px(shownHeight_));
    info.nPos = ui_.px(scrollTop_);
    SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
    ShowScrollBar(hwnd(), SB_VERT, TRUE);
}

void FormView::scrollTo(int top) {
    top = std::clamp(top, 0, std::max(0, scrollHeight_ - shownHeight_));
    if (top == scrollTop_) return;
    scrollTop_ = top;
    SetScrollPos(hwnd(), SB_VERT, ui_.px(top), TRUE);
    layoutToClient();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

LRESULT FormView::scrolled(WPARAM wParam) {
    if (!scrollHeight_) return 0;
    constexpr int kLine = 20;
    int top = scrollTop_;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: top -= kLine; break;
    case SB_LINEDOWN: top += kLine; break;
    case SB_PAGEUP: top -= shownHeight_; break;
    case SB_PAGEDOWN: top += shownHeight_; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = scrollHeight_; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(hwnd(), SB_VERT, &info)) top = ui_.unpx(info.nTrackPos);
        break;
    }
    default: return 0;
    }
    scrollTo(top);
    return 0;
}

void FormView::showFocus() {
    if (!scrollHeight_) return;
    HWND focus = GetFocus();
    if (!focus || !IsChild(hwnd(), focus)) return;
    RECT r, client;
    if (!GetWindowRect(focus, &r) || !GetClientRect(hwnd(), &client)) return;
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    constexpr int kMargin = 4;
    if (r.top < 0)
        scrollTo(scrollTop_ + ui_.unpx(r.top) - kMargin);
    else if (r.bottom > client.bottom)
        scrollTo(scrollTop_ + ui_.unpx(r.bottom - client.bottom) + 1 + kMargin);
}

void FormView::dpiChanged(int dpi, const RECT& suggested) {
    ui_.setDpi(dpi);
    // The suggested place at the new scale; a fixed frame's size follows from its client area there.
    form_.boundsFromView({ui_.unpx(suggested.left), ui_.unpx(suggested.top), ui_.unpx(suggested.right - suggested.left),
                          ui_.unpx(suggested.bottom - suggested.top)});
    applyBounds();
    InvalidateRect(hwnd(), nullptr, TRUE);
}

// Every window of the program lies inside the work area of its monitor: a window too big for it is made
// smaller (a fixed frame presses its rows together or scrolls) and then moved inside it.
void FormView::applyBounds() {
    // A minimised or maximised window keeps its place; the model's is applied when it is restored.
    if (IsIconic(hwnd()) || IsZoomed(hwnd())) return;
    if (laidOutDpi_ != ui_.dpi()) {
        refont(form_);
        laidOutDpi_ = ui_.dpi();
    }
    const Rect b = form_.bounds();
    const RECT wanted{ui_.px(b.left), ui_.px(b.top), ui_.px(b.left + b.width), ui_.px(b.top + b.height)};
    const RECT work = workAreaAt(wanted);
    fitRows(work);
    SIZE size = windowSize();
    size.cx = std::min(size.cx, work.right - work.left);
    size.cy = std::min(size.cy, work.bottom - work.top);
    const LONG left = std::clamp(wanted.left, work.left, work.right - size.cx);
    const LONG top = std::clamp(wanted.top, work.top, work.bottom - size.cy);
    {
        Syncing syncing(*this);
        check(SetWindowPos(hwnd(), nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE),
              "A window cannot be placed");
    }
    const bool moved = left != wanted.left || top != wanted.top || size.cx != wanted.right - wanted.left ||
                       size.cy != wanted.bottom - wanted.top;
    if (form_.clientSize() || moved)
        form_.boundsFromView(
            {moved ? ui_.unpx(left) : b.left, moved ? ui_.unpx(top) : b.top, ui_.unpx(size.cx), ui_.unpx(size.cy)});
    layoutToClient();
}

void FormView::restore() {
    Syncing syncing(*this);
    // A window minimised from the maximised state comes back maximised first.
    for (int i = 0; i < 2 && (IsIconic(hwnd()) || IsZoomed(hwnd())); ++i) ShowWindow(hwnd(), SW_SHOWNORMAL);
}

void FormView::rebuildMenu() {
    ui_.menus().forget(popups_);
    popups_.clear();
    win32::MenuOwner bar = ui_.menus().buildBar(form_.menu, popups_);
    {
        Syncing syncing(*this);
        check(SetMenu(hwnd(), bar.get()), "A menu bar cannot be set");
    }
    menuBar_ = std::move(bar); // the old bar goes once the new one is in place
    DrawMenuBar(hwnd());
    if (form_.visible()) applyBounds(); // the menu bar changes the client area
}

void FormView::applyBorder() {
    {
        Syncing syncing(*this);
        setFrame(hwnd(), frameStyle(form_.border()));
    }
    applyBounds();
}

void FormView::applyVisible() {
    if (!form_.visible()) {
        ShowWindow(hwnd(), SW_HIDE);
        return;
    }
    // A window minimised or maximised before it was hidden comes back restored.
    if (form_.windowState() == WindowState::Normal) restore();
    if (form_.centerOnShow) {
        // The size that the window will have where it goes, its rows pressed together if need be.
        RECT place{};
        check(GetWindowRect(hwnd(), &place), "A window's place cannot be read");
        const RECT work = workAreaAt(place);
        fitRows(work);
        SIZE size = windowSize();
        size.cy = std::min(size.cy, work.bottom - work.top);
        Rect b = form_.bounds();
        b.left = ui_.unpx((GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2);
        b.top = ui_.unpx((GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2);
        form_.boundsFromView(b);
    }
    applyBounds();
    ShowWindow(hwnd(), form_.windowState() == WindowState::Minimized ? SW_SHOWMINIMIZED : SW_SHOW);
    if (Control* focus = form_.focused())
        if (View* v = View::of(*focus)) SetFocus(v->hwnd());
    showFocus();
}

void FormView::changed(Change what) {
    switch (what) {
    case Change::Text: setText(form_.caption()); break;
    case Change::Menu: rebuildMenu(); break;
    case Change::Border: applyBorder(); break;
    case Change::Bounds:
        if (form_.windowState() == WindowState::Minimized) {
            if (IsWindowVisible(hwnd())) ShowWindow(hwnd(), SW_MINIMIZE);
        } else {
            // A hidden window is not restored here, which would show it: its show does.
            if (IsWindowVisible(hwnd())) restore();
            applyBounds();
        }
        break;
    case Change::Visible: applyVisible(); break;
    case Change::TopMost:
        check(SetWindowPos(hwnd(), form_.topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE),
              "A window cannot be put on top");
        break;
    default: break;
    }
}

// Keys

bool FormView::shortcut(const std::string& keys) {
    std::vector<MenuItem*> roots;
    if (std::any_of(form_.menu.items.begin(), form_.menu.items.end(), [](auto& i) { return i->visible; }))
        roots.push_back(&form_.menu);
    addMenus(roots);
    return ui_.menus().shortcut(roots, keys);
}

bool FormView::mnemonic(const MSG& msg) {
    // A read-only text of several lines (an agreement) is only read: Tab and Shift+Tab leave it, where
    // the edit control would keep them, as a multiline edit asks the dialog manager for every key.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        char cls[16] = "";
        GetClassNameA(msg.hwnd, cls, sizeof cls);
        const LONG_PTR style = GetWindowLongPtrA(msg.hwnd, GWL_STYLE);
        if (lstrcmpiA(cls, "Edit") == 0 && (style & ES_MULTILINE) && (style & ES_READONLY)) {
            const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            if (HWND next = GetNextDlgTabItem(hwnd(), msg.hwnd, back ? TRUE : FALSE)) SetFocus(next);
            return true;
        }
    }
    if (msg.message != WM_SYSCHAR) return false;
    Control* target = form_.mnemonicTarget(static_cast<char>(msg.wParam));
    if (!target) return false;
    ui_.guarded([&] { form_.setFocus(*target); });
    return true;
}

// The tooltip asks for the text each time (TTN_GETDISPINFO), so a hint that changed shows as it now is.
void FormView::addTip(HWND control) {
    if (!tips_) {
        tips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                                ui_.instance(), nullptr);
        if (!tips_) throwLastError("The hints of \"" + form_.name() + "\" cannot be shown");
        SendMessageA(tips_, TTM_SETMAXTIPWIDTH, 0, ui_.px(400));
    }
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    if (!SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)))
        throwLastError("A hint cannot be given to \"" + form_.name() + "\"");
}

// Messages

LRESULT FormView::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    // While the view is being made, the window is the system's, as if it had no view yet.
    if (!ready_) return DefWindowProcA(hwnd(), msg, wParam, lParam);
    const LRESULT result = message(msg, wParam, lParam);
    // A handler that ended a modal run from a sent message wakes the run's GetMessage, as EndDialog does.
    if (form_.modal && form_.modalResult != ModalResult::None) PostMessageA(hwnd(), WM_NULL, 0, 0);
    return result;
}

LRESULT FormView::command(WPARAM wParam, LPARAM lParam) {
    showFocus(); // an edit that got the focus says so
    const UINT code = HIWORD(wParam);
    const UINT id = LOWORD(wParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    if (!from) {
        if (id == IDOK) {
            // Enter in a list is the list's key (it opens the row); elsewhere it presses the default button.
            View* focus = View::of(GetFocus());
            if (focus && &focus->form() != this) focus = nullptr;
            ui_.guarded([&] {
                if (!focus || !focus->enterPressed()) form_.pressDefault();
            });
        } else if (id == IDCANCEL) {
            ui_.guarded([&] { form_.pressCancel(); });
        } else if (MenuItem* item = ui_.menus().item(id)) {
            ui_.guarded([&] { item->click(); });
        }
        return 0;
    }
    View* v = View::of(from);
    if (v && !v->syncing()) v->command(code);
    return 0;
}

void FormView::minMaxInfo(MINMAXINFO& info) const {
    const SIZE least = outerSize(hwnd(), {ui_.px(form_.minClientSize.width), ui_.px(form_.minClientSize.height)},
                                 static_cast<bool>(menuBar_));
    // Never more than the work area holds.
    RECT place{};
    GetWindowRect(hwnd(), &place);
    const RECT work = workAreaAt(place);
    info.ptMinTrackSize.x = std::min<LONG>(least.cx, work.right - work.left);
    info.ptMinTrackSize.y = std::min<LONG>(least.cy, work.bottom - work.top);
}

void FormView::sized(WPARAM kind) {
    if (kind == SIZE_MINIMIZED) {
        ui_.guarded([&] { form_.windowStateFromView(WindowState::Minimized); });
    } else if (!syncing()) {
        form_.windowStateFromView(kind == SIZE_MAXIMIZED ? WindowState::Maximized : WindowState::Normal);
        layoutToClient();
    }
}

LRESULT FormView::message(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: return command(wParam, lParam);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == tips_ && tips_ && header->code == TTN_GETDISPINFOA) {
            auto& info = *reinterpret_cast<NMTTDISPINFOA*>(lParam);
            const View* tool = View::of(reinterpret_cast<HWND>(header->idFrom));
            info.lpszText = const_cast<char*>(tool ? tool->model().hint.c_str() : "");
            return 0;
        }
        View* v = View::of(header->hwndFrom);
        return v ? v->notify(*header) : 0;
    }
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_VSCROLL: return scrolled(wParam);
    case WM_MOUSEWHEEL:
        if (!scrollHeight_) break;
        scrollTo(scrollTop_ - GET_WHEEL_DELTA_WPARAM(wParam) * 60 / WHEEL_DELTA);
        return 0;
    case WM_DPICHANGED:
        ui_.guarded([&] { dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); });
        return 0;
    case WM_SETCURSOR: {
        // Every child's window asks its parents first (DefWindowProc), so the form sees the request.
        const View* under = View::of(reinterpret_cast<HWND>(wParam));
        if (LOWORD(lParam) == HTCLIENT && under && under->model().kind() == ControlKind::Button &&
            static_cast<const Button&>(under->model()).handCursor) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
        return DefWindowProcA(hwnd(), msg, wParam, lParam);
    }
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wParam);
        if (View* v = View::of(reinterpret_cast<HWND>(lParam))) return v->colorStatic(dc);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ERASEBKGND:
        if (form_.backgroundColor != 0xFFFFFFFFu) {
            RECT r;
            GetClientRect(hwnd(), &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, ui_.brush(form_.backgroundColor));
            return 1;
        }
        break;
    case WM_INITMENUPOPUP: ui_.menus().opening(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) break;
        [[fallthrough]];
    case WM_SETFOCUS:
        // A form keeps its focused control across activations, as a dialog does.
        if (Control* focus = form_.focused())
            if (View* v = View::of(*focus); v && IsWindowVisible(v->hwnd())) {
                SetFocus(v->hwnd());
                return 0;
            }
        break;
    case WM_CONTEXTMENU:
        if (View* v = View::of(reinterpret_cast<HWND>(wParam))) v->contextMenu(lParam);
        return 0;
    case WM_SYSCOMMAND:
        // Only a sizeable frame is maximised, whatever asks (the system menu, a shortcut, another program).
        if ((wParam & 0xFFF0) == SC_MAXIMIZE && form_.border() != BorderStyle::Sizeable) return 0;
        break;
    case WM_GETMINMAXINFO:
        if (form_.minClientSize.width > 0 || form_.minClientSize.height > 0) {
            minMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        }
        break;
    case WM_HOTKEY: {
        const int id = static_cast<int>(wParam);
        if (form_.onHotKey) ui_.guarded([&] { form_.onHotKey(id); });
        return 0;
    }
    case WM_WTSSESSION_CHANGE:
        switch (wParam) {
        case WTS_SESSION_LOCK:
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
        case WTS_SESSION_LOGOFF:
            if (form_.onSessionLock) ui_.guarded([&] { form_.onSessionLock(); });
            break;
        default: break;
        }
        return 0;
    case WM_POWERBROADCAST:
        // Every top-level window hears it; only the form that asks for it locks.
        if (wParam == PBT_APMSUSPEND && form_.onSessionLock) ui_.guarded([&] { form_.onSessionLock(); });
        break;
    case WM_CLOSE: ui_.guarded([&] { form_.close(); }); return 0;
    case WM_SIZE: sized(wParam); [[fallthrough]];
    case WM_MOVE:
        if (!syncing() && !IsIconic(hwnd()) && IsWindowVisible(hwnd())) {
            RECT w;
            check(GetWindowRect(hwnd(), &w), "A window's place cannot be read");
            form_.boundsFromView(
                {ui_.unpx(w.left), ui_.unpx(w.top), ui_.unpx(w.right - w.left), ui_.unpx(w.bottom - w.top)});
        }
        return 0;
    case DM_GETDEFID:
        // IsDialogMessage asks for the default button; Enter then arrives as IDOK.
        return MAKELRESULT(IDOK, DC_HASDEFID);
    default: break;
    }
    return DefWindowProcA(hwnd(), msg, wParam, lParam);
}

} // namespace ql::ui
