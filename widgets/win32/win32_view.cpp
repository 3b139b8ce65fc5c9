/*
 * Carries the state of a control model into its native window. createControl builds the window
 * from the model's bounds, flags and font; afterwards changed() pushes single changes into it, and
 * place() moves it as its parent grows. Bounds stay in the model's units and become pixels only on
 * the way to Windows. Two free functions at the end read a window's text and complete line breaks.
 */
#include "win32_view.h"

#include "win32_error.h"
#include "win32_form.h"
#include "win32_layout.h"

#include <algorithm>

namespace ql::ui {

View::View(UiContext& ui, Control& model, FormView* form, PanelView* parent)
    : ui_(ui), model_(model), form_(form ? form : static_cast<FormView*>(this)), parent_(parent) {}

View::~View() {
    // A model that has meanwhile been attached to another view keeps that one.
    if (model_.view() == this) model_.attach(nullptr);
}

View* View::of(HWND hwnd) {
    Window* w = Window::of(hwnd);
    return w ? w->view() : nullptr;
}

View* View::of(const Control& control) {
    // Every view that a control model is attached to is one of these.
    return static_cast<View*>(control.view());
}

void View::createControl(const char* className, DWORD style, DWORD exStyle, const std::string& text, bool canTabStop) {
    // Siblings clip each other, so that a panel in front (the login panel) hides what lies under it.
    style |= WS_CHILD | WS_CLIPSIBLINGS | (model_.visible() ? WS_VISIBLE : 0) | (model_.enabled() ? 0 : WS_DISABLED) |
             (canTabStop && model_.tabStop() ? WS_TABSTOP : 0);
    const Rect& r = model_.bounds();
    CreateArgs args;
    args.className = className;
    args.text = text;
    args.style = style;
    args.exStyle = exStyle;
    args.left = ui_.px(r.left);
    args.top = ui_.px(r.top);
    args.width = ui_.px(r.width);
    args.height = ui_.px(windowHeight(r.height));
    args.parent = parent_->hwnd();
    args.menuOrId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(ui_.nextControlId()));
    args.instance = ui_.instance();
    args.name = model_.name();
    createSystem(args);
    // A new window starts with the system font, so the model's is sent right after creation.
    SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(ui_.font(model_.font())), FALSE);
    if (!model_.hint.empty()) form().addTip(hwnd());
}

void View::setText(const std::string& text) {
    check(SetWindowTextA(hwnd(), text.c_str()), "A window's text cannot be set");
}

// The result is in model units and holds the anchored height, not the one windowHeight() made of
// it for the window.
Rect View::moveAnchored(int dx, int dy) {
    const Rect r = anchored(model_, dx, dy);
    check(SetWindowPos(hwnd(), nullptr, ui_.px(r.left), ui_.px(r.top), ui_.px(r.width), ui_.px(windowHeight(r.height)),
                       SWP_NOZORDER | SWP_NOACTIVATE),
          "A window cannot be placed");
    return r;
}

void View::place(int dx, int dy) { moveAnchored(dx, dy); }

void View::changed(Change what) {
    switch (what) {
    case Change::Visible:
        ShowWindow(hwnd(), model_.visible() ? SW_SHOW : SW_HIDE);
        // Overlapping siblings clip each other, so a control just shown must also come to the top
        // or it could stay hidden.
        if (model_.visible())
            check(SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE),
                  "A window cannot be brought to the front");
        break;
    case Change::Enabled: EnableWindow(hwnd(), model_.enabled()); break;
    case Change::Bounds: {
        // Placed again within its parent's current size.
        RECT client;
        check(GetClientRect(parent_->hwnd(), &client), "A window's size cannot be read");
        const Size design = parent_->designSize();
        // With a design width of 300 and a client width of 360, both in model units, dx is 60; a
        // shrunk parent gives a negative value.
        place(ui_.unpx(client.right) - design.width, ui_.unpx(client.bottom) - design.height);
        break;
    }
    case Change::Font: SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(ui_.font(model_.font())), TRUE); break;
    case Change::Focus:
        // While the top-level window is hidden the request is dropped, not kept for later.
        if (IsWindowVisible(GetAncestor(hwnd(), GA_ROOT))) SetFocus(hwnd());
        break;
    default: break;
    }
}

LRESULT View::colorStatic(HDC dc) {
    const Form& form = form_->formModel();
    const unsigned background = form.backgroundColor;
    // The form's colour applies only to its direct children, and all bits set means that it has
    // none; otherwise the button face is used.
    if (background == 0xFFFFFFFFu || model_.parent() != &form) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(ui_.brush(background));
}

std::string windowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One extra character for the terminator: a length of 5 asks for 6, and the count actually
    // copied then cuts the text back to 5.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

std::string crlf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // "a\rb" becomes "a\r\nb" and a final CR gets its LF too; an existing CR LF and a lone LF
        // stay as they are.
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

} // namespace ql::ui
