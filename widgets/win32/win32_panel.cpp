/*
 * Builds a tree of child windows that mirrors the model's tree of controls, and passes layout,
 * menu collection and notifications along it. A panel's window is made before its children's,
 * which need its handle, and goes after them. Layout travels down as growth over the design size,
 * while control messages go straight to the form, however deep the panel is nested.
 */
#include "win32_panel.h"

#include "win32_form.h"

namespace ql::ui {

const char* const kPanelClass = "QuilloryPanel";

PanelView::PanelView(UiContext& ui, Panel& model, FormView& form, PanelView& parent)
    : View(ui, model, &form, &parent), panel_(model) {
    CreateArgs args;
    const Rect& r = model.bounds();
    args.className = kPanelClass;
    args.style = WS_CHILD | WS_CLIPSIBLINGS | (model.visible() ? WS_VISIBLE : 0) | (model.enabled() ? 0 : WS_DISABLED);
    // Lets the Tab handling of IsDialogMessage step into the panel's children.
    args.exStyle = WS_EX_CONTROLPARENT;
    args.left = ui.px(r.left);
    args.top = ui.px(r.top);
    args.width = ui.px(r.width);
    args.height = ui.px(r.height);
    args.parent = parent.hwnd();
    args.menuOrId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(ui.nextControlId()));
    args.instance = ui.instance();
    args.name = model.name();
    createOwn(args);
    SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(ui.font(model.font())), FALSE);
    createChildren();
}

// No children yet: createChildren has to wait until the derived class has made the window they are
// placed in.
PanelView::PanelView(UiContext& ui, Form& model) : View(ui, model, nullptr, nullptr), panel_(model) {}

PanelView::~PanelView() {
    stopMessages();
    children_.clear(); // the children's windows go before the panel's
}

void PanelView::createChildren() {
    for (Control* child : panel_.children()) children_.push_back(makeView(ui_, *child, form(), *this));
}

Size PanelView::designSize() const { return {panel_.bounds().width, panel_.bounds().height}; }

void PanelView::layoutChildren(int dx, int dy) {
    for (auto& child : children_) child->place(dx, dy);
}

void PanelView::place(int dx, int dy) {
    const Rect r = moveAnchored(dx, dy);
    // A panel designed 200 wide and now 230 hands its children dx = 30, whatever its own parent
    // grew by.
    layoutChildren(r.width - panel_.bounds().width, r.height - panel_.bounds().height);
}

void PanelView::addMenus(std::vector<MenuItem*>& menus) {
    for (auto& child : children_) child->addMenus(menus);
}

LRESULT PanelView::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    // The form's result must go back to the sender: for the WM_CTLCOLOR messages it is the
    // background brush.
    case WM_NOTIFYFORMAT: return SendMessageA(form().hwnd(), msg, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default: return View::handle(msg, wParam, lParam);
    }
}

} // namespace ql::ui
