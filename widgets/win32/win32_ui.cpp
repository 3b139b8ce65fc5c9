#include "win32_ui.h"

#include <win32_compat.h>
#include "win32_platform.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <vector>

namespace ql::ui {
namespace {

const char* const kFormClass = "QuilloryForm";
const char* const kPanelClass = "QuilloryPanel";
// Every window carries its model's name, so that test drivers in other processes can find it.
const char* const kNameProperty = "QlName";
constexpr int kFirstControlId = 1000;
constexpr UINT kFirstMenuId = 40000;

std::string windowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

// Message boxes and multi-line edits break lines at CR LF; a lone CR becomes one.
std::string crlf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

// Hot-key control flags and the model's modifiers.
BYTE toHotKeyFlags(unsigned m) {
    return static_cast<BYTE>(((m & ModShift) ? HOTKEYF_SHIFT : 0) | ((m & ModCtrl) ? HOTKEYF_CONTROL : 0) |
                             ((m & ModAlt) ? HOTKEYF_ALT : 0));
}
unsigned fromHotKeyFlags(BYTE f) {
    return ((f & HOTKEYF_SHIFT) ? ModShift : 0) | ((f & HOTKEYF_CONTROL) ? ModCtrl : 0) | ((f & HOTKEYF_ALT) ? ModAlt : 0);
}

void nameWindow(HWND hwnd, const std::string& name) {
    if (name.empty()) return;
    ATOM atom = GlobalAddAtomA(name.c_str());
    SetPropA(hwnd, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

void unnameWindow(HWND hwnd) {
    auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropA(hwnd, kNameProperty)));
    if (atom) GlobalDeleteAtom(atom);
}

// The window styles of each kind of frame.
struct FrameStyle {
    DWORD style, exStyle;
};
constexpr DWORD kFrameStyles = WS_OVERLAPPEDWINDOW | WS_POPUP | WS_DLGFRAME;
FrameStyle frameStyle(BorderStyle border) {
    switch (border) {
    case BorderStyle::Sizeable: break;
    case BorderStyle::Single: return {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0};
    // A fixed frame with a caption and no title-bar buttons.
    case BorderStyle::Dialog: return {WS_POPUP | WS_CAPTION | WS_DLGFRAME, WS_EX_DLGMODALFRAME};
    case BorderStyle::DialogWithClose: return {WS_POPUP | WS_CAPTION | WS_DLGFRAME | WS_SYSMENU, WS_EX_DLGMODALFRAME};
    }
    return {WS_OVERLAPPEDWINDOW, 0};
}

// Owns a GDI object.
class GdiObject {
public:
    explicit GdiObject(HGDIOBJ o = nullptr) : o_(o) {}
    ~GdiObject() {
        if (o_) DeleteObject(o_);
    }
    GdiObject(GdiObject&& other) noexcept : o_(other.o_) { other.o_ = nullptr; }
    GdiObject& operator=(GdiObject&& other) noexcept {
        std::swap(o_, other.o_);
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    [[nodiscard]] HGDIOBJ get() const { return o_; }

private:
    HGDIOBJ o_;
};

} // namespace

struct Win32Ui::Impl;

// One view per control (and one per form); it applies the model's changes to its window.
class WindowView : public ControlView {
public:
    WindowView(Win32Ui::Impl& ui, Control& control) : ui_(ui), control_(control) {}
    ~WindowView() override;
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;
    void changed(Change what) override;
    // Forms: out of the minimised or maximised state, shown.
    void restore();

    Win32Ui::Impl& ui_;
    Control& control_;
    HWND hwnd = nullptr;
    Form* form = nullptr;       // the form this view or its control belongs to
    HMENU menuBar = nullptr;    // forms only
    bool syncing = false;       // the view is applying the model; notifications are not reports
    std::vector<HMENU> popupMenus; // forms only: the submenus of the current menu bar
};

struct Win32Ui::Impl {
    class RealDialogs final : public Dialogs {
    public:
        explicit RealDialogs(Impl& ui) : ui_(ui) {}
        MessageResult message(MessageKind kind, const std::string& text, MessageButtons buttons) override;
        ModalResult showModal(Form& form) override;
        std::optional<std::string> chooseFile(const std::string& filter, const std::string& initial) override;
        std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) override;
        void bringModalToFront() override;

    private:
        Impl& ui_;
    };

    class RealApplication final : public Application {
    public:
        explicit RealApplication(Impl& ui) : ui_(ui) {}
        void bringToFront() override;
        void restore() override;
        void terminate() override { PostQuitMessage(0); }
        void hideTaskbarWindow() override {} // the main window is the application's only top-level window
        std::vector<std::string> arguments() override;
        std::string programPath() override;
        void lockDrawing(Form* form) override;
        void beep() override { MessageBeep(MB_OK); }
        void bringFormToFront(Form& form) override;
        bool registerHotKey(int id, std::uint8_t key, unsigned modifiers) override;
        void unregisterHotKey(int id) override;

    private:
        Impl& ui_;
        HWND hotKey1_ = nullptr; // the hidden hot-key control through which shortcuts are converted
    };

    explicit Impl(HINSTANCE inst) : instance(inst), dialogs(*this), app(*this) {}

    HINSTANCE instance;
    RealDialogs dialogs;
    RealApplication app;
    Form* mainForm = nullptr;
    // byWindow first: the views, destroyed before it, take themselves out of it.
    std::map<HWND, WindowView*> byWindow;
    std::map<Control*, std::unique_ptr<WindowView>> views;
    std::map<UINT, MenuItem*> menuCommands;
    std::map<HMENU, MenuItem*> popups;
    std::map<MenuItem*, UINT> menuIds; // an item keeps its command number for its life
    UINT nextMenuId = kFirstMenuId;
    int nextControlId = kFirstControlId;
    std::vector<std::unique_ptr<ControlView>> trayIcons;
    std::map<std::string, GdiObject> fonts;
    std::map<unsigned, GdiObject> brushes;
    std::vector<Form*> modalForms; // the modal runs under way, the innermost last
    HIMAGELIST sortMarks = nullptr;  // the list headers' up and down marks
    int dpi = 96;

    int px(int v) const { return MulDiv(v, dpi, 96); }
    // Rounded toward zero, so that a size read back and applied again never grows (and never passes the screen).
    int unpx(int v) const { return v * 96 / dpi; }

    HFONT font(const Font& f);
    HBRUSH brush(unsigned color);
    WindowView* viewOf(HWND hwnd) {
        auto it = byWindow.find(hwnd);
        return it == byWindow.end() ? nullptr : it->second;
    }
    WindowView* viewOf(Control& c) {
        auto it = views.find(&c);
        return it == views.end() ? nullptr : it->second.get();
    }

    void guarded(const std::function<void()>& fn) { runGuarded(dialogs, fn); }

    // A transient form is made for one modal run and destroyed after it.
    void createForm(Form& form, bool isMain, bool transient = false);
    // Destroys the form's window with its controls' and lets go of all their models.
    void destroyForm(Form& form);
    void createChildren(Panel& panel, HWND parent, Form& form);
    void createControl(Control& c, HWND parent, Form& form);
    void layout(Panel& panel, int dx, int dy);
    void place(Control& c, int dx, int dy);
    void applyFormBounds(WindowView& v);
    // The outer size of a form's window in pixels: its client size inside the real frame, if it has one.
    SIZE windowSize(WindowView& v);
    // The window that message boxes and dialogs belong to: the innermost modal dialog, else the main
    // window, when shown.
    HWND ownerWindow(const Form* except = nullptr);
    HIMAGELIST sortMarkImages();
    void buildMenu(WindowView& v);
    HMENU buildPopup(std::vector<HMENU>& created, MenuItem& item);
    UINT menuId(MenuItem& item);
    void syncListItems(WindowView& v, ListView& list);
    void syncListSelection(WindowView& v, ListView& list);
    void syncSortMark(WindowView& v, ListView& list);
    void syncCombo(WindowView& v, ComboBox& combo, bool items);

    LRESULT formMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handleFormMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void contextMenu(WindowView& formView, HWND target, LPARAM at);
    bool shortcut(Form& form, const std::string& keys);
    // Alt and a label's mnemonic letter (WM_SYSCHAR): the focus moves to the control after the label.
    bool mnemonic(Form& form, const MSG& msg);
    // Runs a menu as a pop-up at a screen point and the chosen item's handler.
    void popUp(MenuItem& menu, HWND owner, POINT at);
    LRESULT command(WPARAM wParam, LPARAM lParam, Form& form);
    LRESULT notify(NMHDR* hdr);
    LRESULT colorStatic(HDC dc, HWND control);
};

namespace {

Win32Ui::Impl* g_ui = nullptr; // the one UI of the thread, for the window procedures

LRESULT CALLBACK formProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_ui) return g_ui->formMessage(hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Panels hand their children's notifications to the form's procedure.
LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_NOTIFYFORMAT:
        return SendMessageA(GetAncestor(hwnd, GA_ROOT), msg, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

WindowView::~WindowView() {
    if (hwnd) {
        ui_.byWindow.erase(hwnd);
        unnameWindow(hwnd);
    }
}

HFONT Win32Ui::Impl::font(const Font& f) {
    std::string key = f.face + "|" + std::to_string(f.pointSize) + (f.bold ? "b" : "") + (f.underline ? "u" : "");
    auto it = fonts.find(key);
    if (it != fonts.end()) return static_cast<HFONT>(it->second.get());
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTA lf = metrics.lfMessageFont;
    if (!f.face.empty()) lstrcpynA(lf.lfFaceName, f.face.c_str(), LF_FACESIZE);
    if (f.pointSize > 0) lf.lfHeight = -MulDiv(f.pointSize, dpi, 72);
    if (f.bold) lf.lfWeight = FW_BOLD;
    lf.lfUnderline = f.underline ? TRUE : FALSE;
    HFONT h = CreateFontIndirectA(&lf);
    fonts.emplace(key, GdiObject(h));
    return h;
}

HBRUSH Win32Ui::Impl::brush(unsigned color) {
    auto it = brushes.find(color);
    if (it != brushes.end()) return static_cast<HBRUSH>(it->second.get());
    HBRUSH b = CreateSolidBrush(color);
    brushes.emplace(color, GdiObject(b));
    return b;
}

// Creating the windows

void Win32Ui::Impl::createForm(Form& form, bool isMain, bool transient) {
    auto view = std::make_unique<WindowView>(*this, form);
    view->form = &form;
    const FrameStyle frame = frameStyle(form.border());
    DWORD style = WS_CLIPCHILDREN | frame.style;
    DWORD exStyle = WS_EX_CONTROLPARENT | frame.exStyle;
    if (form.topMost) exStyle |= WS_EX_TOPMOST;
    if (!form.showInTaskbar) exStyle |= WS_EX_TOOLWINDOW;
    HWND owner = isMain || !mainForm ? nullptr : viewOf(*mainForm)->hwnd;
    if (owner && transient && !IsWindowVisible(owner)) {
        // A dialog made while the program shows no window stands on its own, with a task-bar button.
        owner = nullptr;
        exStyle |= WS_EX_APPWINDOW;
    }
    const Rect& b = form.bounds();
    view->hwnd = CreateWindowExA(exStyle, kFormClass, form.caption().c_str(), style, px(b.left), px(b.top),
                                 px(b.width), px(b.height), owner, nullptr, instance, nullptr);
    if (!view->hwnd) throw std::runtime_error("Cannot create the window " + form.name());
    nameWindow(view->hwnd, form.name());
    byWindow[view->hwnd] = view.get();
    WindowView* raw = view.get();
    views[&form] = std::move(view);
    if (isMain) mainForm = &form;
    createChildren(form, raw->hwnd, form);
    form.attach(raw);
    buildMenu(*raw);
    RECT client;
    GetClientRect(raw->hwnd, &client);
    layout(form, unpx(client.right) - form.designClientWidth, unpx(client.bottom) - form.designClientHeight);
    if (form.visible()) raw->changed(Change::Visible);
}

void Win32Ui::Impl::destroyForm(Form& form) {
    WindowView* own = viewOf(form);
    if (!own) return;
    HWND hwnd = own->hwnd;
    for (auto it = views.begin(); it != views.end();) {
        if (it->second->form != &form) {
            ++it;
            continue;
        }
        it->first->attach(nullptr);
        it = views.erase(it);
    }
    if (mainForm == &form) mainForm = nullptr;
    DestroyWindow(hwnd);
}

void Win32Ui::Impl::createChildren(Panel& panel, HWND parent, Form& form) {
    for (Control* c : panel.children()) createControl(*c, parent, form);
}

void Win32Ui::Impl::createControl(Control& c, HWND parent, Form& form) {
    auto view = std::make_unique<WindowView>(*this, c);
    view->form = &form;
    const int id = nextControlId++;
    // Siblings clip each other, so that a panel in front (the login panel) hides what lies under it.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (c.visible() ? WS_VISIBLE : 0) | (c.enabled() ? 0 : WS_DISABLED) |
                  (c.tabStop() ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    const char* cls = nullptr;
    std::string text;
    int height = c.bounds().height;

    if (auto* b = dynamic_cast<Button*>(&c)) {
        cls = "BUTTON";
        style |= b->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        text = b->caption();
    } else if (auto* cbx = dynamic_cast<CheckBox*>(&c)) {
        cls = "BUTTON";
        style |= BS_AUTOCHECKBOX;
        text = cbx->caption();
    } else if (dynamic_cast<HotKeyEdit*>(&c)) {
        cls = HOTKEY_CLASSA;
    } else if (auto* e = dynamic_cast<Edit*>(&c)) {
        cls = "EDIT";
        exStyle |= WS_EX_CLIENTEDGE;
        style |= e->multiline ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
        if (e->passwordChar) style |= ES_PASSWORD;
        if (e->readOnly) style |= ES_READONLY;
        if (e->align == Align::Center) style |= ES_CENTER;
        if (e->align == Align::Right) style |= ES_RIGHT;
        text = crlf(e->text());
    } else if (auto* pic = dynamic_cast<Picture*>(&c)) {
        cls = "STATIC";
        style &= ~static_cast<DWORD>(WS_TABSTOP);
        style |= SS_ICON; // the control loads the icon named "#n" from the program's resources
        text = "#" + std::to_string(pic->iconResource);
    } else if (auto* l = dynamic_cast<Label*>(&c)) {
        cls = "STATIC";
        style &= ~static_cast<DWORD>(WS_TABSTOP);
        style |= (l->mnemonic ? 0 : SS_NOPREFIX) |
                 (l->align == Align::Center ? SS_CENTER : l->align == Align::Right ? SS_RIGHT : SS_LEFT);
        text = l->text();
    } else if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
        cls = WC_COMBOBOXA;
        style |= WS_VSCROLL | (cb->editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST) | CBS_AUTOHSCROLL;
        height = 240; // the height of the dropped-down list
    } else if (auto* lv = dynamic_cast<ListView*>(&c)) {
        cls = WC_LISTVIEWA;
        exStyle |= WS_EX_CLIENTEDGE;
        style |= LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | (lv->multiSelect ? 0 : LVS_SINGLESEL);
    } else if (dynamic_cast<Panel*>(&c)) {
        cls = kPanelClass;
        style |= WS_CLIPSIBLINGS;
        style &= ~static_cast<DWORD>(WS_TABSTOP);
        exStyle |= WS_EX_CONTROLPARENT;
    } else {
        throw std::logic_error("no view for control " + c.name());
    }

    const Rect& r = c.bounds();
    view->hwnd = CreateWindowExA(exStyle, cls, text.c_str(), style, px(r.left), px(r.top), px(r.width), px(height),
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!view->hwnd) throw std::runtime_error("Cannot create the control " + c.name());
    nameWindow(view->hwnd, c.name());
    SendMessageA(view->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font(c.font())), FALSE);
    byWindow[view->hwnd] = view.get();
    WindowView* raw = view.get();
    views[&c] = std::move(view);

    if (auto* e = dynamic_cast<Edit*>(&c); e && e->passwordChar)
        SendMessageA(raw->hwnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(e->passwordChar), 0);
    if (auto* lv = dynamic_cast<ListView*>(&c)) {
        ListView_SetExtendedListViewStyle(raw->hwnd, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
        for (std::size_t i = 0; i < lv->columns.size(); ++i) {
            LVCOLUMNA col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            col.pszText = const_cast<char*>(lv->columns[i].caption.c_str());
            col.cx = px(lv->columns[i].width);
            col.iSubItem = static_cast<int>(i);
            SendMessageA(raw->hwnd, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&col));
        }
        if (lv->sorted) Header_SetImageList(ListView_GetHeader(raw->hwnd), sortMarkImages());
        raw->changed(Change::Font);
        syncListItems(*raw, *lv);
    }
    if (auto* cb = dynamic_cast<ComboBox*>(&c)) syncCombo(*raw, *cb, true);
    if (auto* cbx = dynamic_cast<CheckBox*>(&c)) SendMessageA(raw->hwnd, BM_SETCHECK, cbx->checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    if (auto* hk = dynamic_cast<HotKeyEdit*>(&c)) {
        // No modifier, or Shift alone, becomes Ctrl+Alt.
        SendMessageA(raw->hwnd, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
        raw->changed(Change::Text);
        (void)hk;
    }
    if (auto* p = dynamic_cast<Panel*>(&c)) createChildren(*p, raw->hwnd, form);
    c.attach(raw);
}

// Layout: a control's model bounds are its design place; anchors stretch or move it with its parent.

void Win32Ui::Impl::place(Control& c, int dx, int dy) {
    WindowView* v = viewOf(c);
    if (!v) return;
    Rect r = c.bounds();
    const bool left = c.anchors & Control::AnchorLeft, right = c.anchors & Control::AnchorRight;
    const bool top = c.anchors & Control::AnchorTop, bottom = c.anchors & Control::AnchorBottom;
    if (left && right) r.width = std::max(0, r.width + dx);
    else if (right) r.left += dx;
    if (top && bottom) r.height = std::max(0, r.height + dy);
    else if (bottom) r.top += dy;
    int height = dynamic_cast<ComboBox*>(&c) ? 240 : r.height;
    SetWindowPos(v->hwnd, nullptr, px(r.left), px(r.top), px(r.width), px(height), SWP_NOZORDER | SWP_NOACTIVATE);
    if (auto* p = dynamic_cast<Panel*>(&c)) layout(*p, r.width - c.bounds().width, r.height - c.bounds().height);
}

void Win32Ui::Impl::layout(Panel& panel, int dx, int dy) {
    for (Control* c : panel.children()) place(*c, dx, dy);
}

SIZE Win32Ui::Impl::windowSize(WindowView& v) {
    auto& form = static_cast<Form&>(v.control_);
    if (!form.clientSize()) return {px(form.bounds().width), px(form.bounds().height)};
    RECT r{0, 0, px(form.clientSize()->width), px(form.clientSize()->height)};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(v.hwnd, GWL_STYLE)), v.menuBar != nullptr,
                       static_cast<DWORD>(GetWindowLongA(v.hwnd, GWL_EXSTYLE)));
    return {r.right - r.left, r.bottom - r.top};
}

void Win32Ui::Impl::applyFormBounds(WindowView& v) {
    auto& form = static_cast<Form&>(v.control_);
    // A minimised or maximised window keeps its place; the model's is applied when it is restored.
    if (IsIconic(v.hwnd) || IsZoomed(v.hwnd)) return;
    const Rect b = form.bounds();
    const SIZE size = windowSize(v);
    v.syncing = true;
    SetWindowPos(v.hwnd, nullptr, px(b.left), px(b.top), size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    v.syncing = false;
    if (form.clientSize()) form.boundsFromView({b.left, b.top, unpx(size.cx), unpx(size.cy)});
    RECT client;
    GetClientRect(v.hwnd, &client);
    layout(form, unpx(client.right) - form.designClientWidth, unpx(client.bottom) - form.designClientHeight);
}

// Menus

UINT Win32Ui::Impl::menuId(MenuItem& item) {
    auto [it, added] = menuIds.try_emplace(&item, nextMenuId);
    if (added) {
        ++nextMenuId;
        menuCommands[it->second] = &item;
    }
    return it->second;
}

HMENU Win32Ui::Impl::buildPopup(std::vector<HMENU>& created, MenuItem& item) {
    HMENU popup = CreatePopupMenu();
    popups[popup] = &item;
    created.push_back(popup);
    for (auto& child : item.items) {
        if (!child->visible) continue;
        if (child->caption == "-") {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string text = child->shortcut.empty() ? child->caption : child->caption + "\t" + child->shortcut;
        UINT flags = MF_STRING | (child->enabled ? 0 : MF_GRAYED) | (child->checked ? MF_CHECKED : 0);
        if (!child->items.empty()) {
            AppendMenuA(popup, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(buildPopup(created, *child)), text.c_str());
        } else {
            AppendMenuA(popup, flags, menuId(*child), text.c_str());
        }
    }
    return popup;
}

void Win32Ui::Impl::buildMenu(WindowView& v) {
    auto& form = static_cast<Form&>(v.control_);
    HMENU old = v.menuBar;
    for (HMENU popup : v.popupMenus) popups.erase(popup);
    v.popupMenus.clear();
    HMENU bar = nullptr;
    if (std::any_of(form.menu.items.begin(), form.menu.items.end(), [](const auto& i) { return i->visible; })) {
        bar = CreateMenu();
        for (auto& top : form.menu.items) {
            if (!top->visible) continue;
            UINT flags = MF_STRING | (top->enabled ? 0 : MF_GRAYED);
            if (top->items.empty()) {
                AppendMenuA(bar, flags, menuId(*top), top->caption.c_str());
            } else {
                AppendMenuA(bar, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(buildPopup(v.popupMenus, *top)), top->caption.c_str());
            }
        }
    }
    v.menuBar = bar;
    v.syncing = true;
    SetMenu(v.hwnd, bar);
    v.syncing = false;
    if (old) DestroyMenu(old);
    DrawMenuBar(v.hwnd);
    if (form.visible()) applyFormBounds(v); // the menu bar changes the client area
}

// Lists and combo boxes

void Win32Ui::Impl::syncListItems(WindowView& v, ListView& list) {
    v.syncing = true;
    // A new count repaints the scroll bars at once, which is slow under Wine: only when it changed,
    // and with drawing held until the list is whole.
    if (SendMessageA(v.hwnd, LVM_GETITEMCOUNT, 0, 0) != list.rowCount()) {
        SendMessageA(v.hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageA(v.hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(list.rowCount()), LVSICF_NOSCROLL);
        SendMessageA(v.hwnd, WM_SETREDRAW, TRUE, 0);
    }
    v.syncing = false;
    syncListSelection(v, list);
    syncSortMark(v, list);
    InvalidateRect(v.hwnd, nullptr, FALSE);
}

void Win32Ui::Impl::syncListSelection(WindowView& v, ListView& list) {
    v.syncing = true;
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    SendMessageA(v.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    const int count = list.rowCount();
    if (count > 0 && list.selectedCount() == count) {
        item.state = LVIS_SELECTED;
        SendMessageA(v.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    } else {
        for (int i = 0; i < count; ++i) {
            if (!list.isSelected(i)) continue;
            item.state = LVIS_SELECTED;
            SendMessageA(v.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
    }
    v.syncing = false;
}

void Win32Ui::Impl::syncSortMark(WindowView& v, ListView& list) {
    HWND header = ListView_GetHeader(v.hwnd);
    if (!header) return;
    const int columns = static_cast<int>(list.columns.size());
    for (int i = 0; i < columns; ++i) {
        HDITEMA h{};
        h.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
        // The mark is an image, which stands left of the caption (HDF_SORTUP and HDF_SORTDOWN draw at the right).
        h.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN | HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        if (list.sorted && i == list.sortColumn()) {
            h.fmt |= HDF_IMAGE;
            h.iImage = list.sortDescending() ? 1 : 0;
        }
        SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
    }
}

HIMAGELIST Win32Ui::Impl::sortMarkImages() {
    if (sortMarks) return sortMarks;
    const int w = px(12), h = px(9);
    sortMarks = ImageList_Create(w, h, ILC_COLOR24 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    const COLORREF mask = RGB(255, 0, 255);
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    GdiObject background(CreateSolidBrush(mask));
    for (bool down : {false, true}) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(background.get()));
        // A triangle of the text colour, its point up for ascending order and down for descending.
        const int top = h / 6, bottom = h - 1 - h / 6, mid = (w - 1) / 2, half = (bottom - top);
        POINT p[3] = {{mid, down ? bottom : top}, {mid - half, down ? top : bottom}, {mid + half, down ? top : bottom}};
        HGDIOBJ oldBrush = SelectObject(dc, ink);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, p, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        SelectObject(dc, old);
        ImageList_AddMasked(sortMarks, bitmap, mask);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return sortMarks;
}

void Win32Ui::Impl::syncCombo(WindowView& v, ComboBox& combo, bool items) {
    v.syncing = true;
    if (items) {
        SendMessageA(v.hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageA(v.hwnd, CB_RESETCONTENT, 0, 0);
        for (const std::string& s : combo.items()) SendMessageA(v.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        SendMessageA(v.hwnd, WM_SETREDRAW, TRUE, 0);
    }
    SendMessageA(v.hwnd, CB_SETCURSEL, static_cast<WPARAM>(combo.itemIndex()), 0);
    if (combo.itemIndex() < 0 && combo.editable) SetWindowTextA(v.hwnd, combo.text().c_str());
    v.syncing = false;
}

// The model tells the view what changed.

void WindowView::restore() {
    syncing = true;
    // A window minimised from the maximised state comes back maximised first.
    for (int i = 0; i < 2 && (IsIconic(hwnd) || IsZoomed(hwnd)); ++i) ShowWindow(hwnd, SW_SHOWNORMAL);
    syncing = false;
}

void WindowView::changed(Change what) {
    Win32Ui::Impl& ui = ui_;
    if (auto* f = dynamic_cast<Form*>(&control_); f && f == form) {
        switch (what) {
        case Change::Text: SetWindowTextA(hwnd, f->caption().c_str()); break;
        case Change::Menu: ui.buildMenu(*this); break;
        case Change::Border: {
            const FrameStyle frame = frameStyle(f->border());
            syncing = true;
            const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
            const auto exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((style & ~kFrameStyles) | frame.style));
            SetWindowLongA(hwnd, GWL_EXSTYLE,
                           static_cast<LONG>((exStyle & ~static_cast<DWORD>(WS_EX_DLGMODALFRAME)) | frame.exStyle));
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            syncing = false;
            ui.applyFormBounds(*this);
            break;
        }
        case Change::Bounds:
            if (f->windowState() == WindowState::Minimized) {
                if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
            } else {
                // A hidden window is not restored here, which would show it: its show does.
                if (IsWindowVisible(hwnd)) restore();
                ui.applyFormBounds(*this);
            }
            break;
        case Change::Visible:
            if (f->visible()) {
                // A window minimised or maximised before it was hidden comes back restored.
                if (f->windowState() == WindowState::Normal) restore();
                if (f->centerOnShow) {
                    const SIZE size = ui.windowSize(*this);
                    Rect b = f->bounds();
                    b.left = ui.unpx((GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2);
                    b.top = ui.unpx((GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2);
                    f->boundsFromView(b);
                }
                ui.applyFormBounds(*this);
                ShowWindow(hwnd, f->windowState() == WindowState::Minimized ? SW_SHOWMINIMIZED : SW_SHOW);
                if (Control* focus = f->focused())
                    if (WindowView* fv = ui.viewOf(*focus)) SetFocus(fv->hwnd);
            } else {
                ShowWindow(hwnd, SW_HIDE);
            }
            break;
        default: break;
        }
        return;
    }

    switch (what) {
    case Change::Visible:
        ShowWindow(hwnd, control_.visible() ? SW_SHOW : SW_HIDE);
        if (control_.visible()) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    case Change::Enabled: EnableWindow(hwnd, control_.enabled()); break;
    case Change::Bounds: {
        // Placed again within its parent's current size.
        HWND parent = GetParent(hwnd);
        RECT pr;
        GetClientRect(parent, &pr);
        Panel* p = control_.parent();
        int dx = 0, dy = 0;
        if (auto* pf = dynamic_cast<Form*>(p)) {
            dx = ui.unpx(pr.right) - pf->designClientWidth;
            dy = ui.unpx(pr.bottom) - pf->designClientHeight;
        } else if (p) {
            dx = ui.unpx(pr.right) - p->bounds().width;
            dy = ui.unpx(pr.bottom) - p->bounds().height;
        }
        ui.place(control_, dx, dy);
        break;
    }
    case Change::Font:
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ui.font(control_.font())), TRUE);
        if (auto* lv = dynamic_cast<ListView*>(&control_); lv && lv->boldHeader) {
            Font bold = control_.font();
            bold.bold = true;
            SendMessageA(ListView_GetHeader(hwnd), WM_SETFONT, reinterpret_cast<WPARAM>(ui.font(bold)), TRUE);
        }
        break;
    case Change::Text:
        syncing = true;
        if (auto* e = dynamic_cast<Edit*>(&control_)) SetWindowTextA(hwnd, crlf(e->text()).c_str());
        else if (auto* l = dynamic_cast<Label*>(&control_)) SetWindowTextA(hwnd, l->text().c_str());
        else if (auto* b = dynamic_cast<Button*>(&control_)) SetWindowTextA(hwnd, b->caption().c_str());
        else if (auto* c = dynamic_cast<ComboBox*>(&control_)) ui.syncCombo(*this, *c, false);
        else if (auto* x = dynamic_cast<CheckBox*>(&control_)) SetWindowTextA(hwnd, x->caption().c_str());
        else if (auto* h = dynamic_cast<HotKeyEdit*>(&control_))
            SendMessageA(hwnd, HKM_SETHOTKEY, MAKEWORD(h->key(), toHotKeyFlags(h->modifiers())), 0);
        syncing = false;
        break;
    case Change::Checked:
        if (auto* x = dynamic_cast<CheckBox*>(&control_))
            SendMessageA(hwnd, BM_SETCHECK, x->checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case Change::Items:
        if (auto* lv = dynamic_cast<ListView*>(&control_)) ui.syncListItems(*this, *lv);
        if (auto* c = dynamic_cast<ComboBox*>(&control_)) ui.syncCombo(*this, *c, true);
        break;
    case Change::Selection:
        if (auto* lv = dynamic_cast<ListView*>(&control_)) ui.syncListSelection(*this, *lv);
        if (auto* c = dynamic_cast<ComboBox*>(&control_)) ui.syncCombo(*this, *c, false);
        break;
    case Change::Current:
        if (auto* lv = dynamic_cast<ListView*>(&control_); lv && lv->currentRow() >= 0) {
            syncing = true;
            ListView_SetItemState(hwnd, lv->currentRow(), LVIS_FOCUSED, LVIS_FOCUSED);
            syncing = false;
            ListView_EnsureVisible(hwnd, lv->currentRow(), FALSE);
        }
        break;
    case Change::Focus: {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (IsWindowVisible(top)) SetFocus(hwnd);
        break;
    }
    default: break;
    }
}

// Messages

LRESULT Win32Ui::Impl::colorStatic(HDC dc, HWND control) {
    WindowView* v = viewOf(control);
    Form* form = v ? v->form : nullptr;
    unsigned background = form ? form->backgroundColor : 0xFFFFFFFFu;
    if (v)
        if (auto* l = dynamic_cast<Label*>(&v->control_); l && l->textColor != 0xFFFFFFFFu) SetTextColor(dc, l->textColor);
    if (v && dynamic_cast<Edit*>(&v->control_)) {
        // A read-only edit keeps the window colour, so its text stays readable on any form.
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    bool onForm = v && v->control_.parent() == form;
    if (background == 0xFFFFFFFFu || !onForm) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(brush(background));
}

LRESULT Win32Ui::Impl::command(WPARAM wParam, LPARAM lParam, Form& form) {
    const UINT code = HIWORD(wParam);
    const UINT id = LOWORD(wParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    if (!from) {
        if (id == IDOK) {
            // Enter in a list is the list's key (it opens the row); elsewhere it presses the default button.
            WindowView* focus = viewOf(GetFocus());
            auto* list = focus && focus->form == &form ? dynamic_cast<ListView*>(&focus->control_) : nullptr;
            guarded([&] {
                if (list && list->onKeyDown)
                    list->onKeyDown(VK_RETURN);
                else
                    form.pressDefault();
            });
        } else if (id == IDCANCEL) {
            guarded([&] { form.pressCancel(); });
        } else if (auto it = menuCommands.find(id); it != menuCommands.end()) {
            MenuItem* item = it->second;
            guarded([&] { item->click(); });
        }
        return 0;
    }
    WindowView* v = viewOf(from);
    if (!v || v->syncing) return 0;
    Control& c = v->control_;
    if (auto* x = dynamic_cast<CheckBox*>(&c); x && code == BN_CLICKED) {
        x->checkedFromView(SendMessageA(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (auto* h = dynamic_cast<HotKeyEdit*>(&c); h && code == EN_CHANGE) {
        WORD value = static_cast<WORD>(SendMessageA(from, HKM_GETHOTKEY, 0, 0));
        h->hotKeyFromView(LOBYTE(value), fromHotKeyFlags(HIBYTE(value)));
    } else if (auto* b = dynamic_cast<Button*>(&c); b && code == BN_CLICKED) {
        // Enter in an edit reaches the default button through IsDialogMessage as IDOK.
        guarded([&] { b->click(); });
    } else if (auto* e = dynamic_cast<Edit*>(&c); e && code == EN_CHANGE) {
        guarded([&] { e->textFromView(windowText(from)); });
    } else if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
        if (code == CBN_SELCHANGE) {
            int index = static_cast<int>(SendMessageA(from, CB_GETCURSEL, 0, 0));
            guarded([&] { cb->itemIndexFromView(index); });
        } else if (code == CBN_EDITCHANGE) {
            guarded([&] { cb->textFromView(windowText(from)); });
        }
    }
    return 0;
}

LRESULT Win32Ui::Impl::notify(NMHDR* hdr) {
    WindowView* v = viewOf(hdr->hwndFrom);
    if (!v) return 0;
    auto* list = dynamic_cast<ListView*>(&v->control_);
    if (!list) return 0;
    switch (hdr->code) {
    case LVN_GETDISPINFOA: {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(hdr);
        LVITEMA& item = info->item;
        if ((item.mask & LVIF_TEXT) && item.iItem >= 0 && item.iItem < list->rowCount() && item.cchTextMax > 0) {
            const auto& row = list->row(item.iItem);
            const std::string empty;
            const std::string& text = item.iSubItem < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(item.iSubItem)] : empty;
            lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
        }
        return 0;
    }
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED: {
        if (v->syncing) return 0;
        if (hdr->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            if (!(nm->uChanged & LVIF_STATE) || !((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) return 0;
        }
        std::vector<int> selected;
        for (int i = -1; (i = static_cast<int>(SendMessageA(hdr->hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                              LVNI_SELECTED))) >= 0;)
            selected.push_back(i);
        guarded([&] { list->selectionFromView(selected); });
        return 0;
    }
    case NM_CLICK: guarded([&] { if (list->onClick) list->onClick(); }); return 0;
    case NM_DBLCLK: guarded([&] { if (list->onDoubleClick) list->onDoubleClick(); }); return 0;
    case LVN_KEYDOWN: {
        WORD key = reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey;
        guarded([&] { if (list->onKeyDown) list->onKeyDown(key); });
        return 0;
    }
    case LVN_COLUMNCLICK: {
        int column = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
        guarded([&] { list->columnClicked(column); });
        return 0;
    }
    default: return 0;
    }
}

LRESULT Win32Ui::Impl::formMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = handleFormMessage(hwnd, msg, wParam, lParam);
    // A handler that ended a modal run from a sent message wakes the run's GetMessage, as EndDialog does.
    if (WindowView* v = viewOf(hwnd)) {
        auto& form = static_cast<Form&>(v->control_);
        if (form.modal && form.modalResult != ModalResult::None) PostMessageA(hwnd, WM_NULL, 0, 0);
    }
    return result;
}

LRESULT Win32Ui::Impl::handleFormMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowView* v = viewOf(hwnd);
    if (!v) return DefWindowProcA(hwnd, msg, wParam, lParam);
    auto& form = static_cast<Form&>(v->control_);
    switch (msg) {
    case WM_COMMAND: return command(wParam, lParam, form);
    case WM_NOTIFY: return notify(reinterpret_cast<NMHDR*>(lParam));
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_CTLCOLORSTATIC: return colorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND:
        if (form.backgroundColor != 0xFFFFFFFFu) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush(form.backgroundColor));
            return 1;
        }
        break;
    case WM_INITMENUPOPUP: {
        auto it = popups.find(reinterpret_cast<HMENU>(wParam));
        if (it != popups.end() && it->second->onPopup) {
            MenuItem* item = it->second;
            guarded([&] { item->onPopup(); });
            // The handler may have enabled or checked items: bring the open menu up to date.
            HMENU menu = reinterpret_cast<HMENU>(wParam);
            for (const auto& [id, entry] : menuCommands) {
                EnableMenuItem(menu, id, MF_BYCOMMAND | (entry->enabled ? MF_ENABLED : MF_GRAYED));
                CheckMenuItem(menu, id, MF_BYCOMMAND | (entry->checked ? MF_CHECKED : MF_UNCHECKED));
            }
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) break;
        [[fallthrough]];
    case WM_SETFOCUS:
        // A form keeps its focused control across activations, as a dialog does.
        if (Control* focus = form.focused())
            if (WindowView* fv = viewOf(*focus); fv && IsWindowVisible(fv->hwnd)) {
                SetFocus(fv->hwnd);
                return 0;
            }
        break;
    case WM_CONTEXTMENU: contextMenu(*v, reinterpret_cast<HWND>(wParam), lParam); return 0;
    case WM_SYSCOMMAND:
        // Only a sizeable frame is maximised, whatever asks (the system menu, a shortcut, another program).
        if ((wParam & 0xFFF0) == SC_MAXIMIZE && form.border() != BorderStyle::Sizeable) return 0;
        break;
    case WM_GETMINMAXINFO:
        if (form.minClientSize.width > 0 || form.minClientSize.height > 0) {
            RECT r{0, 0, px(form.minClientSize.width), px(form.minClientSize.height)};
            AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), v->menuBar != nullptr,
                               static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
            // Never more than the screen holds.
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = std::min<LONG>(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
            info->ptMinTrackSize.y = std::min<LONG>(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
            return 0;
        }
        break;
    case WM_HOTKEY: {
        const int id = static_cast<int>(wParam);
        if (form.onHotKey) guarded([&] { form.onHotKey(id); });
        return 0;
    }
    case WM_CLOSE: guarded([&] { form.close(); }); return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            guarded([&] { form.windowStateFromView(WindowState::Minimized); });
        } else if (!v->syncing) {
            form.windowStateFromView(wParam == SIZE_MAXIMIZED ? WindowState::Maximized : WindowState::Normal);
            RECT client;
            GetClientRect(hwnd, &client);
            layout(form, unpx(client.right) - form.designClientWidth, unpx(client.bottom) - form.designClientHeight);
        }
        [[fallthrough]];
    case WM_MOVE:
        if (!v->syncing && !IsIconic(hwnd) && IsWindowVisible(hwnd)) {
            RECT w;
            GetWindowRect(hwnd, &w);
            form.boundsFromView({unpx(w.left), unpx(w.top), unpx(w.right - w.left), unpx(w.bottom - w.top)});
        }
        return 0;
    case DM_GETDEFID:
        // IsDialogMessage asks for the default button; Enter then arrives as IDOK.
        return MAKELRESULT(IDOK, DC_HASDEFID);
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A control's context menu, at the mouse or, from the keyboard, at the control's top left.
void Win32Ui::Impl::contextMenu(WindowView& formView, HWND target, LPARAM at) {
    WindowView* v = viewOf(target);
    auto* list = v ? dynamic_cast<ListView*>(&v->control_) : nullptr;
    if (!list || !list->popupMenu) return;
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        // From the keyboard: under the focused selected row, else the first selected one, if in view.
        p = {0, 0};
        int row = ListView_GetNextItem(target, -1, LVNI_SELECTED | LVNI_FOCUSED);
        if (row < 0) row = ListView_GetNextItem(target, -1, LVNI_SELECTED);
        RECT item{}, client{};
        GetClientRect(target, &client);
        if (row >= 0 && ListView_GetItemRect(target, row, &item, LVIR_LABEL) && item.bottom > 0 &&
            item.bottom <= client.bottom)
            p = {item.left, item.bottom};
        ClientToScreen(target, &p);
    }
    popUp(*list->popupMenu, formView.hwnd, p);
}

void Win32Ui::Impl::popUp(MenuItem& menu, HWND owner, POINT at) {
    if (menu.onPopup) guarded([&] { menu.onPopup(); });
    std::vector<HMENU> created;
    HMENU popup = buildPopup(created, menu);
    UINT id = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    for (HMENU m : created) popups.erase(m);
    DestroyMenu(popup);
    PostMessageA(owner, WM_NULL, 0, 0); // lets the menu close when the owner was not in front
    if (auto it = menuCommands.find(id); id && it != menuCommands.end()) {
        MenuItem* item = it->second;
        guarded([&] { item->click(); });
    }
}

namespace {
// The enabled item with the shortcut keys, in the visible part of a menu tree; opening its submenu
// first runs the submenu's popup handler, which sets what is enabled.
MenuItem* findShortcut(MenuItem& parent, const std::string& keys, const std::function<void(MenuItem&)>& popup) {
    for (auto& child : parent.items) {
        if (!child->visible) continue;
        if (child->items.empty()) {
            if (child->shortcut == keys) {
                popup(parent);
                return child->enabled ? child.get() : nullptr;
            }
        } else if (MenuItem* found = findShortcut(*child, keys, popup)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

bool Win32Ui::Impl::mnemonic(Form& form, const MSG& msg) {
    if (msg.message != WM_SYSCHAR) return false;
    Control* target = form.mnemonicTarget(static_cast<char>(msg.wParam));
    if (!target) return false;
    guarded([&] { form.setFocus(*target); });
    return true;
}

bool Win32Ui::Impl::shortcut(Form& form, const std::string& keys) {
    auto popup = [this](MenuItem& m) {
        if (m.onPopup) guarded([&] { m.onPopup(); });
    };
    std::vector<MenuItem*> roots{&form.menu};
    std::function<void(Panel&)> collect = [&](Panel& p) {
        for (Control* c : p.children()) {
            if (auto* l = dynamic_cast<ListView*>(c); l && l->popupMenu) roots.push_back(l->popupMenu);
            if (auto* child = dynamic_cast<Panel*>(c)) collect(*child);
        }
    };
    collect(form);
    for (MenuItem* root : roots) {
        if (root == &form.menu && std::none_of(root->items.begin(), root->items.end(), [](auto& i) { return i->visible; }))
            continue;
        if (MenuItem* item = findShortcut(*root, keys, popup)) {
            guarded([&] { item->click(); });
            return true;
        }
    }
    return false;
}

// Message boxes, modal dialogs and the application

MessageResult Win32Ui::Impl::RealDialogs::message(MessageKind kind, const std::string& text, MessageButtons buttons) {
    ModalScope scope(*this);
    UINT flags = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    switch (kind) {
    case MessageKind::Information: flags |= MB_ICONINFORMATION; break;
    case MessageKind::Warning: flags |= MB_ICONWARNING; break;
    case MessageKind::Error: flags |= MB_ICONERROR; break;
    case MessageKind::Confirmation: flags |= MB_ICONQUESTION; break;
    case MessageKind::Plain: break;
    }
    HWND owner = ui_.ownerWindow();
    if (!owner) {
        // With no window of ours on screen the box must still come to the front.
        owner = nullptr;
        flags |= MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
    }
    int r = MessageBoxA(owner, crlf(text).c_str(), "Quillory", flags);
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    return r == IDYES ? MessageResult::Yes : MessageResult::No;
}

ModalResult Win32Ui::Impl::RealDialogs::showModal(Form& form) {
    ModalScope scope(*this);
    const bool temporary = ui_.viewOf(form) == nullptr;
    if (temporary) ui_.createForm(form, false, true);
    HWND hwnd = ui_.viewOf(form)->hwnd;
    HWND owner = ui_.ownerWindow(&form);
    // A hidden main window is disabled too, so that nothing reaches it while the dialog runs.
    if (!owner && ui_.mainForm && ui_.mainForm != &form) owner = ui_.viewOf(*ui_.mainForm)->hwnd;
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    ui_.modalForms.push_back(&form);
    form.modal = true;
    form.modalResult = ModalResult::None;
    form.show();
    SetForegroundWindow(hwnd);
    MSG msg;
    bool quit = false;
    while (form.modalResult == ModalResult::None) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = true;
            break;
        }
        if (msg.hwnd && GetAncestor(msg.hwnd, GA_ROOT) == hwnd && ui_.mnemonic(form, msg)) continue;
        if (IsDialogMessageA(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ModalResult result = form.modalResult == ModalResult::None ? ModalResult::Cancel : form.modalResult;
    form.modal = false;
    ui_.modalForms.pop_back();
    // The owner is enabled before the dialog goes, so that Windows gives it the activation back.
    const bool wasActive = GetForegroundWindow() == hwnd;
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    form.hide();
    if (owner && wasActive && IsWindowVisible(owner)) SetForegroundWindow(owner);
    if (temporary) ui_.destroyForm(form);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

HWND Win32Ui::Impl::ownerWindow(const Form* except) {
    for (auto it = modalForms.rbegin(); it != modalForms.rend(); ++it)
        if (WindowView* v = viewOf(**it); v && *it != except && IsWindowVisible(v->hwnd)) return v->hwnd;
    if (!mainForm || mainForm == except) return nullptr;
    HWND main = viewOf(*mainForm)->hwnd;
    return IsWindowVisible(main) ? main : nullptr;
}

void Win32Ui::Impl::RealApplication::bringToFront() {
    if (!ui_.mainForm) return;
    HWND hwnd = ui_.viewOf(*ui_.mainForm)->hwnd;
    if (IsWindowVisible(hwnd)) SetForegroundWindow(hwnd);
}

void Win32Ui::Impl::RealApplication::bringFormToFront(Form& form) {
    WindowView* v = ui_.viewOf(form);
    if (!v || !IsWindowVisible(v->hwnd)) return;
    SetForegroundWindow(v->hwnd);
    if (form.topMost) SetWindowPos(v->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Ui::Impl::RealApplication::restore() {
    if (!ui_.mainForm) return;
    HWND hwnd = ui_.viewOf(*ui_.mainForm)->hwnd;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
}

std::vector<std::string> Win32Ui::Impl::RealApplication::arguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string a(static_cast<std::size_t>(std::max(n, 1)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, a.data(), n, nullptr, nullptr);
        a.resize(static_cast<std::size_t>(std::max(n - 1, 0)));
        args.push_back(a);
    }
    LocalFree(argv);
    return args;
}

std::string Win32Ui::Impl::RealApplication::programPath() {
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
}

void Win32Ui::Impl::RealApplication::lockDrawing(Form* form) {
    WindowView* v = form ? ui_.viewOf(*form) : nullptr;
    LockWindowUpdate(v ? v->hwnd : nullptr);
}

std::optional<std::string> Win32Ui::Impl::RealDialogs::chooseFile(const std::string& filter, const std::string& initial) {
    ModalScope scope(*this);
    std::string pairs = filter + '|'; // "Name|*.ext" becomes "Name\0*.ext\0\0"
    std::replace(pairs.begin(), pairs.end(), '|', '\0');
    pairs += '\0';
    char path[MAX_PATH];
    lstrcpynA(path, initial.c_str(), MAX_PATH);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ui_.ownerWindow();
    ofn.lpstrFilter = pairs.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&ofn)) return std::nullopt;
    return std::string(path);
}

namespace {
// The folder picker opens at the folder given as its data.
int CALLBACK openAtFolder(HWND picker, UINT msg, LPARAM, LPARAM folder) {
    if (msg == BFFM_INITIALIZED && folder) SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, folder);
    return 0;
}
} // namespace

std::optional<std::string> Win32Ui::Impl::RealDialogs::chooseFolder(const std::string& title,
                                                                     const std::string& initial) {
    std::string start = initial;
    if (start.size() > 3 && start.back() == '\\') start.pop_back(); // a drive's root keeps its backslash
    ModalScope scope(*this);
    BROWSEINFOA bi{};
    bi.hwndOwner = ui_.ownerWindow();
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = openAtFolder;
    bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
    if (!pidl) return std::nullopt;
    char path[MAX_PATH] = "";
    BOOL ok = SHGetPathFromIDListA(pidl, path);
    CoTaskMemFree(pidl);
    if (!ok) return std::nullopt;
    return std::string(path);
}

namespace {
struct ModalSearch {
    Win32Ui::Impl& ui;
    HWND found = nullptr;
};

BOOL CALLBACK findModalWindow(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<ModalSearch*>(param);
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    char cls[16] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    WindowView* v = search.ui.viewOf(hwnd);
    const bool modalForm = v && v->form == &v->control_ && v->form->modal;
    if (!modalForm && lstrcmpA(cls, "#32770") != 0) return TRUE;
    search.found = hwnd;
    return FALSE;
}
} // namespace

// The innermost modal window is the one of ours that is shown and still enabled, from the top of the
// z-order: a modal form, or a message box or common dialog (class #32770). Each modal run disables
// the window it belongs to.
void Win32Ui::Impl::RealDialogs::bringModalToFront() {
    ModalSearch search{ui_};
    EnumThreadWindows(GetCurrentThreadId(), findModalWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) SetForegroundWindow(search.found);
}

bool Win32Ui::Impl::RealApplication::registerHotKey(int id, std::uint8_t key, unsigned modifiers) {
    if (!ui_.mainForm || !key) return false;
    HWND main = ui_.viewOf(*ui_.mainForm)->hwnd;
    if (!hotKey1_)
        hotKey1_ = CreateWindowExA(0, HOTKEY_CLASSA, "", WS_CHILD, 0, 0, 0, 0, main, nullptr, ui_.instance, nullptr);
    // The shortcut goes through a hot-key control and is read back, as the user would have typed it.
    SendMessageA(hotKey1_, HKM_SETHOTKEY, MAKEWORD(key, toHotKeyFlags(modifiers)), 0);
    WORD value = static_cast<WORD>(SendMessageA(hotKey1_, HKM_GETHOTKEY, 0, 0));
    const unsigned m = fromHotKeyFlags(HIBYTE(value));
    // Held down, a hot key would repeat: one press is one action.
    UINT mods = MOD_NOREPEAT | ((m & ModShift) ? MOD_SHIFT : 0) | ((m & ModCtrl) ? MOD_CONTROL : 0) |
                ((m & ModAlt) ? MOD_ALT : 0);
    return RegisterHotKey(main, id, mods, LOBYTE(value)) != FALSE;
}

void Win32Ui::Impl::RealApplication::unregisterHotKey(int id) {
    if (ui_.mainForm) UnregisterHotKey(ui_.viewOf(*ui_.mainForm)->hwnd, id);
}

// The notification-area icon. Its hidden window receives the shell's callbacks as message 1025.
class TKV95TrayIcon final : public ControlView {
public:
    static constexpr UINT kCallbackMessage = WM_USER + 1; // 1025
    // The first form of NOTIFYICONDATA, which every shell takes: the fields up to the end of the 64-character
    // tip. 88 bytes in the 32-bit build, 104 in the 64-bit one.
    static constexpr DWORD kRecordSize = offsetof(NOTIFYICONDATAA, szTip) + 64 * sizeof(CHAR);
    static_assert(kRecordSize == (sizeof(void*) == 8 ? 104 : 88));

    TKV95TrayIcon(Win32Ui::Impl& ui, TrayIcon& model) : ui_(ui), model_(model) {
        window_ = CreateWindowExA(0, "QuilloryTrayIcon", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ui.instance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
        icon_ = static_cast<HICON>(LoadImageA(ui.instance, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), 0));
        model.attach(this);
        if (model.active()) changed(Change::Visible);
    }
    ~TKV95TrayIcon() override {
        model_.attach(nullptr);
        if (shown_) notify(NIM_DELETE);
        if (icon_) DestroyIcon(icon_);
        DestroyWindow(window_);
    }
    TKV95TrayIcon(const TKV95TrayIcon&) = delete;
    TKV95TrayIcon& operator=(const TKV95TrayIcon&) = delete;

    void changed(Change what) override {
        if (what == Change::Visible) {
            if (model_.active() && !shown_) shown_ = notify(NIM_ADD);
            else if (!model_.active() && shown_) shown_ = !notify(NIM_DELETE);
        } else if (what == Change::Text && shown_) {
            notify(NIM_MODIFY);
        }
    }

    LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == taskbarCreated_ && taskbarCreated_) {
            // A new task bar (Explorer restarted, or started after us) knows no icons: add ours again. The
            // message also comes when the old icon is still there, and then only a change works.
            if (model_.active()) shown_ = notify(NIM_ADD) || notify(NIM_MODIFY);
            return 0;
        }
        if (msg != kCallbackMessage) return DefWindowProcA(window_, msg, wParam, lParam);
        switch (lParam) {
        case WM_LBUTTONUP: ui_.guarded([&] { if (model_.onClick) model_.onClick(); }); break;
        case WM_LBUTTONDBLCLK: ui_.guarded([&] { if (model_.onDblClick) model_.onDblClick(); }); break;
        case WM_RBUTTONUP: {
            POINT at;
            GetCursorPos(&at);
            if (model_.popupMenu) {
                SetForegroundWindow(window_); // else the menu would not close when clicked away
                ui_.popUp(*model_.popupMenu, window_, at);
            }
            ui_.guarded([&] { if (model_.onRightClick) model_.onRightClick(); });
            break;
        }
        default: break;
        }
        return 0;
    }

private:
    bool notify(DWORD action) {
        NOTIFYICONDATAA record{};
        record.cbSize = kRecordSize;
        record.hWnd = window_;
        record.uID = 0;
        record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP; // 7
        record.uCallbackMessage = kCallbackMessage;
        record.hIcon = icon_;
        lstrcpynA(record.szTip, model_.toolTip().c_str(), 64);
        return Shell_NotifyIconA(action, &record) != FALSE;
    }

    Win32Ui::Impl& ui_;
    TrayIcon& model_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    bool shown_ = false;
    UINT taskbarCreated_ = 0;
};

namespace {
LRESULT CALLBACK trayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* tray = reinterpret_cast<TKV95TrayIcon*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return tray ? tray->message(msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}
} // namespace

// Win32Ui

void Win32Ui::attachTray(TrayIcon& icon) { impl_->trayIcons.push_back(std::make_unique<TKV95TrayIcon>(*impl_, icon)); }

Win32Ui::Win32Ui(HINSTANCE__* instance) : impl_(std::make_unique<Impl>(instance)) {
    if (g_ui) throw std::logic_error("one Win32Ui per program");
    g_ui = impl_.get();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_HOTKEY_CLASS};
    InitCommonControlsEx(&icc);
    impl_->dpi = screenDpi();

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = formProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kFormClass;
    RegisterClassExA(&wc);
    wc.lpfnWndProc = panelProc;
    wc.hIcon = wc.hIconSm = nullptr;
    wc.lpszClassName = kPanelClass;
    RegisterClassExA(&wc);
    wc.lpfnWndProc = trayProc;
    wc.lpszClassName = "QuilloryTrayIcon";
    RegisterClassExA(&wc);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // the folder picker needs it
}

void Win32Ui::shutdown() {
    impl_->trayIcons.clear();
    std::vector<Form*> forms;
    for (auto& [control, view] : impl_->views)
        if (view->form == control) forms.push_back(view->form);
    // Owned forms first, the main form, which owns their windows, last.
    std::stable_partition(forms.begin(), forms.end(), [this](Form* f) { return f != impl_->mainForm; });
    for (Form* f : forms) impl_->destroyForm(*f);
}

Win32Ui::~Win32Ui() {
    shutdown();
    if (impl_->sortMarks) ImageList_Destroy(impl_->sortMarks);
    g_ui = nullptr;
}

void Win32Ui::createView(Form& form, bool mainForm) { impl_->createForm(form, mainForm); }

void Win32Ui::destroyView(Form& form) { impl_->destroyForm(form); }

HWND Win32Ui::windowOf(Form& form) {
    WindowView* v = impl_->viewOf(form);
    return v ? v->hwnd : nullptr;
}

int Win32Ui::run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Tab, Enter and Esc work in every form as in a dialog.
        HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        WindowView* form = top ? impl_->viewOf(top) : nullptr;
        // Ctrl+letter runs the menu item with that shortcut, except where an edit box wants the keys.
        if (form && msg.message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && msg.wParam >= 'A' &&
            msg.wParam <= 'Z') {
            char cls[16] = "";
            GetClassNameA(GetFocus(), cls, sizeof cls);
            if (lstrcmpiA(cls, "Edit") != 0 &&
                impl_->shortcut(static_cast<Form&>(form->control_), std::string("Ctrl+") + static_cast<char>(msg.wParam)))
                continue;
        }
        if (form && impl_->mnemonic(static_cast<Form&>(form->control_), msg)) continue;
        if (form && IsDialogMessageA(top, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

Dialogs& Win32Ui::dialogs() { return impl_->dialogs; }
Application& Win32Ui::application() { return impl_->app; }

} // namespace ql::ui
