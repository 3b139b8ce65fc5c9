// A report-style list view: a virtual list (LVS_OWNERDATA) over its model's rows, with the sort
// mark in the header, the model's context menu and, when asked for, a check box per row. A virtual
// list keeps no state of its own: the boxes are drawn from the model (the state image is a callback)
// and a click on a box or the space bar turns the model's tick over. Those two reach the view before
// the control sees them (a subclass), since the system's own handling of them differs between
// versions for virtual lists: some change nothing, some report a new state image. A list whose
// columns fit its width sets their widths again whenever its client area changes size (the same
// subclass sees its WM_SIZE, also when a scroll bar comes or goes).
#include "win32_error.h"
#include "win32_form.h"
#include "win32_view.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace ql::ui {
namespace {

class ListViewView final : public View {
public:
    ListViewView(UiContext& ui, ListView& model, FormView& form, PanelView& parent)
        : View(ui, model, &form, &parent), list_(model) {
        createControl(WC_LISTVIEWA,
                      LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | (model.multiSelect ? 0 : LVS_SINGLESEL),
                      WS_EX_CLIENTEDGE, "");
        ListView_SetExtendedListViewStyle(hwnd(), LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP |
                                                      (model.checkBoxes ? LVS_EX_CHECKBOXES : 0) |
                                                      (model.gridLines ? LVS_EX_GRIDLINES : 0));
        if (model.checkBoxes) ListView_SetCallbackMask(hwnd(), LVIS_STATEIMAGEMASK);
        ownProcedure_ = reinterpret_cast<WNDPROC>(GetClassLongPtrA(hwnd(), GCLP_WNDPROC));
        if (!ownProcedure_) throwLastError("The list \"" + model.name() + "\" cannot be made");
        if ((model.checkBoxes || model.fitColumns) &&
            !SetWindowSubclass(hwnd(), &ListViewView::listMessages, 0, reinterpret_cast<DWORD_PTR>(this)))
            throwLastError("The list \"" + model.name() + "\" cannot be made");
        if (model.rowHeight > 0) {
            // A report list's rows are as high as its small images (and one pixel more with grid lines): an
            // empty image list of that height, which the control owns and destroys with itself.
            const int imageHeight = ui.px(model.rowHeight) - (model.gridLines ? 1 : 0);
            HIMAGELIST spacer = ImageList_Create(1, imageHeight, ILC_COLOR, 0, 0);
            if (!spacer) throwLastError("The rows of the list \"" + model.name() + "\" cannot be sized");
            ListView_SetImageList(hwnd(), spacer, LVSIL_SMALL);
        }
        insertColumns();
        if (model.sorted) Header_SetImageList(ListView_GetHeader(hwnd()), ui.sortMarks());
        showHeaderFont();
        syncItems();
    }

    ~ListViewView() override {
        if ((list_.checkBoxes || list_.fitColumns) && hwnd())
            RemoveWindowSubclass(hwnd(), &ListViewView::listMessages, 0);
    }

    void changed(Change what) override {
        switch (what) {
        case Change::Items: syncItems(); break;
        case Change::Selection: syncSelection(); break;
        case Change::Current: showCurrent(); break;
        case Change::Checked:
        case Change::Mask: InvalidateRect(hwnd(), nullptr, FALSE); break;
        case Change::Columns:
            insertColumns();
            shownMark_ = {};
            syncSortMark();
            InvalidateRect(hwnd(), nullptr, FALSE);
            break;
        case Change::Font:
            View::changed(what);
            showHeaderFont();
            break;
        default: View::changed(what);
        }
    }

    LRESULT notify(NMHDR& header) override;

    bool enterPressed() override {
        if (!list_.onKeyDown) return false;
        list_.onKeyDown(VK_RETURN);
        return true;
    }

    void contextMenu(LPARAM at) override;
    void addMenus(std::vector<MenuItem*>& menus) override {
        if (list_.popupMenu) menus.push_back(list_.popupMenu);
    }

private:
    static LRESULT CALLBACK listMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    void toggle(int row) {
        ui_.guarded([&] { list_.toggleCheckedFromView(row); });
    }
    void insertColumns();
    void fitColumns();
    void takeShares();
    void showHeaderFont();
    void syncItems();
    void setItemCount();
    class Held;
    static constexpr int kRowsHeld = 64; // more row changes than this are made with the list held
    void syncSelection();
    void syncSortMark();
    void showCurrent();
    void selectionFromView();

    // A message to the control's own procedure, past the subclass, for the messages that it does not
    // handle and that a sync sends by the thousand: under Wine every message to a subclassed window
    // reads the subclass's window property twice, each a call to the Wine server (50-90 us a message
    // in all, against 0.5 us for the procedure itself).
    LRESULT own(UINT msg, WPARAM wParam, LPARAM lParam) const {
        return CallWindowProcA(ownProcedure_, hwnd(), msg, wParam, lParam);
    }
    // The rows the window selects, in order.
    std::vector<int> selectedInWindow() const;

    ListView& list_;
    WNDPROC ownProcedure_ = nullptr;
    bool fitting_ = false;
    struct SortMark {
        int column = -1;
        bool descending = false;
        int columns = -1; // none shown yet
        friend bool operator==(const SortMark&, const SortMark&) = default;
    };
    SortMark shownMark_;      // what the header shows
    std::vector<int> shares_; // the columns' widths that fitting scales, from the model or the user's drag
};

LRESULT CALLBACK ListViewView::listMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
    auto& view = *reinterpret_cast<ListViewView*>(self);
    if (msg == WM_SIZE) {
        const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
        if (view.list_.fitColumns) view.fitColumns();
        return result;
    }
    if (msg == WM_NOTIFY && view.list_.fitColumns) {
        // A column the user dragged to a new width: the columns' shares are as the user left them.
        const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
        const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
        if (!view.fitting_ && (code == HDN_ENDTRACKA || code == HDN_ENDTRACKW)) view.takeShares();
        return result;
    }
    if (msg == WM_CHAR && view.list_.onCharacter && wParam > ' ' && wParam < 0x7F) {
        // ASCII only: the list's window takes characters as code-page bytes, and a character of
        // several UTF-8 bytes would arrive at the new focus cut in pieces.
        bool taken = false;
        view.ui_.guarded([&] { taken = view.list_.onCharacter(static_cast<char>(wParam)); });
        if (taken) {
            if (HWND focus = GetFocus(); focus && focus != hwnd) SendMessageA(focus, WM_CHAR, wParam, lParam);
            return 0;
        }
    }
    if (!view.list_.checkBoxes) return DefSubclassProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (ListView_HitTest(hwnd, &hit) >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) {
            SetFocus(hwnd);
            view.toggle(hit.iItem);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            view.toggle(ListView_GetNextItem(hwnd, -1, LVNI_FOCUSED));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == ' ') return 0; // the key's own character: no search for a row beginning with a blank
        break;
    default: break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// The columns of the model, in place of the window's.
void ListViewView::insertColumns() {
    while (ListView_DeleteColumn(hwnd(), 0)) {
    }
    const auto& columns = list_.columns.get();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<char*>(columns[i].caption.c_str());
        col.cx = ui_.px(columns[i].width);
        col.iSubItem = static_cast<int>(i);
        if (SendMessageA(hwnd(), LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&col)) < 0)
            throwLastError("A column cannot be added to the list \"" + list_.name() + "\"");
    }
    if (list_.fitColumns) {
        shares_.clear();
        for (const Column& c : columns) shares_.push_back(std::max(c.width, 1));
        fitColumns();
    }
}

void ListViewView::takeShares() {
    for (std::size_t i = 0; i < shares_.size(); ++i)
        shares_[i] = std::max(ListView_GetColumnWidth(hwnd(), static_cast<int>(i)), 1);
}

// The columns' shares scaled together to the client area's width; the last column takes what the
// rounding leaves.
void ListViewView::fitColumns() {
    if (fitting_) return; // a new width can bring or take a scroll bar, which sizes the list again
    RECT client{};
    if (!GetClientRect(hwnd(), &client) || client.right <= 0) return;
    const int columns = static_cast<int>(shares_.size());
    int total = 0;
    for (int share : shares_) total += share;
    if (columns == 0) return;
    fitting_ = true;
    int given = 0;
    for (int i = 0; i < columns; ++i) {
        const int w =
            i + 1 < columns ? MulDiv(shares_[static_cast<std::size_t>(i)], client.right, total) : client.right - given;
        given += w;
        if (ListView_GetColumnWidth(hwnd(), i) != w) ListView_SetColumnWidth(hwnd(), i, std::max(w, 0));
    }
    fitting_ = false;
}

void ListViewView::showHeaderFont() {
    if (!list_.boldHeader) return;
    Font bold = list_.font();
    bold.bold = true;
    SendMessageA(ListView_GetHeader(hwnd()), WM_SETFONT, reinterpret_cast<WPARAM>(ui_.font(bold)), TRUE);
}

void ListViewView::syncItems() {
    {
        Syncing syncing(*this);
        if (SendMessageA(hwnd(), LVM_GETITEMCOUNT, 0, 0) != list_.rowCount()) setItemCount();
    }
    syncSelection();
    syncSortMark();
    InvalidateRect(hwnd(), nullptr, FALSE);
}

// Holds the list's drawing and hides it while it takes many changes, when asked to. Under Wine each
// row whose state changes invalidates its rectangle there and then, about 30 us a row, hidden or not;
// with its drawing held (WM_SETREDRAW) the list invalidates nothing, about 3 us a row. Drawing let go
// and a new count both have the list set its scroll bars, and under Wine each scroll bar of a window
// on screen is drawn there and then (about 15 ms each, 30 of the 40 ms of a refill); scrolling a row
// into view draws the rows at once too. Hidden meanwhile, the list draws nothing; shown again, it is
// drawn once, scroll bars and rows together, with the next paint. Hiding the window that has the
// keyboard moves the focus to its parent, so it comes back. The window's own state stays whole
// throughout: its selection, focus and notifications are as without the hold.
class ListViewView::Held {
public:
    Held(HWND list, bool hold)
        : list_(list), held_(hold), hidden_(hold && (GetWindowLongA(list, GWL_STYLE) & WS_VISIBLE) != 0),
          focused_(hidden_ && GetFocus() == list) {
        if (!held_) return;
        SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
        if (hidden_) SetWindowPos(list_, nullptr, 0, 0, 0, 0, kStay | SWP_HIDEWINDOW);
    }
    ~Held() {
        if (!held_) return;
        SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
        if (!hidden_) return;
        SetWindowPos(list_, nullptr, 0, 0, 0, 0, kStay | SWP_SHOWWINDOW);
        if (focused_ && GetFocus() != list_) SetFocus(list_);
        RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    static constexpr UINT kStay = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    HWND list_;
    bool held_, hidden_, focused_;
};

void ListViewView::setItemCount() {
    const Held held(hwnd(), true);
    SendMessageA(hwnd(), LVM_SETITEMCOUNT, static_cast<WPARAM>(list_.rowCount()), LVSICF_NOSCROLL);
}

// The view's rows take the model's selection with the least work: each row that differs changed alone,
// or every row at once (index -1) and then the rows that differ from that, whichever changes fewer.
// A change of every row goes through every row, at about half the cost of one row's own change under
// Wine. More than a few changes, and the list is held meanwhile.
void ListViewView::syncSelection() {
    Syncing syncing(*this);
    const int count = list_.rowCount(), selected = list_.selectedCount();
    const std::vector<int> shown = selectedInWindow();
    std::vector<int> off, on;
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        const bool inWindow = next < shown.size() && shown[next] == i;
        if (inWindow) ++next;
        if (inWindow != list_.isSelected(i)) (inWindow ? off : on).push_back(i);
    }
    off.insert(off.end(), shown.begin() + static_cast<std::ptrdiff_t>(next), shown.end()); // beyond the rows
    const int oneByOne = static_cast<int>(off.size() + on.size());
    if (oneByOne == 0) return;
    const int pass = count / 2 + 1; // every row once
    // A single-selection list refuses all rows at once, also when it holds one row.
    const int fromAll = list_.multiSelect && count > 0 ? pass + (count - selected) : INT_MAX;
    const int fromNone = pass + selected;
    const int work = std::min({oneByOne, fromAll, fromNone});
    const Held held(hwnd(), work > kRowsHeld);
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    const auto set = [&](int row, bool selects) {
        item.state = selects ? LVIS_SELECTED : 0;
        own(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    };
    if (work == oneByOne) {
        for (int i : off) set(i, false);
        for (int i : on) set(i, true);
    } else {
        const bool all = work == fromAll;
        set(-1, all);
        for (int i = 0; i < count; ++i)
            if (list_.isSelected(i) != all) set(i, !all);
    }
}

// Only when the mark moved or the columns are new: each header item set is drawn at once.
void ListViewView::syncSortMark() {
    HWND header = ListView_GetHeader(hwnd());
    if (!header) return;
    const int columns = static_cast<int>(list_.columns->size());
    const SortMark mark{list_.sorted ? list_.sortColumn() : -1, list_.sortDescending(), columns};
    if (mark == shownMark_) return;
    shownMark_ = mark;
    for (int i = 0; i < columns; ++i) {
        HDITEMA h{};
        h.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
        // The mark is an image, which stands left of the caption (HDF_SORTUP and HDF_SORTDOWN draw at the right).
        h.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN | HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        if (list_.sorted && i == list_.sortColumn()) {
            h.fmt |= HDF_IMAGE;
            h.iImage = list_.sortDescending() ? 1 : 0;
        }
        SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
    }
}

// The current row takes the focus mark and the selection mark, from which Shift with a click or an
// arrow key selects, as after the user's own click on it. A row out of view is scrolled in with the
// list held: scrolling draws the rows there and then.
void ListViewView::showCurrent() {
    const int row = list_.currentRow();
    if (row < 0) return;
    const int top = ListView_GetTopIndex(hwnd());
    const Held held(hwnd(), row < top || row >= top + ListView_GetCountPerPage(hwnd()));
    {
        Syncing syncing(*this);
        ListView_SetItemState(hwnd(), row, LVIS_FOCUSED, LVIS_FOCUSED);
        ListView_SetSelectionMark(hwnd(), row);
    }
    ListView_EnsureVisible(hwnd(), row, FALSE);
}

std::vector<int> ListViewView::selectedInWindow() const {
    std::vector<int> rows;
    const auto count = static_cast<int>(own(LVM_GETSELECTEDCOUNT, 0, 0));
    if (count <= 0) return rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = -1; (i = static_cast<int>(own(LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
        rows.push_back(i);
    return rows;
}

void ListViewView::selectionFromView() {
    const std::vector<int> selected = selectedInWindow();
    ui_.guarded([&] { list_.selectionFromView(selected); });
}

LRESULT ListViewView::notify(NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOA: {
        LVITEMA& item = reinterpret_cast<NMLVDISPINFOA&>(header).item;
        if ((item.mask & LVIF_TEXT) && item.iItem >= 0 && item.iItem < list_.rowCount() && item.cchTextMax > 0) {
            const std::string_view text = list_.shownText(item.iItem, item.iSubItem);
            // A text longer than the view's buffer is cut before a whole character.
            std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            if (n < text.size())
                while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
            std::memcpy(item.pszText, text.data(), n);
            item.pszText[n] = '\0';
        }
        if ((item.mask & LVIF_STATE) && list_.checkBoxes && item.iItem >= 0 && item.iItem < list_.rowCount()) {
            // State image 1 is the clear box, 2 the ticked one.
            item.state = INDEXTOSTATEIMAGEMASK(list_.isChecked(item.iItem) ? 2U : 1U);
            item.stateMask = LVIS_STATEIMAGEMASK;
        }
        return 0;
    }
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        if (!syncing() && (change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED))
            selectionFromView();
        return 0;
    }
    case LVN_ODSTATECHANGED:
        if (!syncing()) selectionFromView();
        return 0;
    case NM_CLICK: {
        const int column = reinterpret_cast<NMITEMACTIVATE&>(header).iSubItem;
        ui_.guarded([&] { list_.clickedFromView(column); });
        return 0;
    }
    case NM_DBLCLK:
        ui_.guarded([&] {
            if (list_.onDoubleClick) list_.onDoubleClick();
        });
        return 0;
    case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<NMLVKEYDOWN&>(header).wVKey;
        ui_.guarded([&] {
            if (list_.onKeyDown) list_.onKeyDown(key);
        });
        return 0;
    }
    case LVN_COLUMNCLICK: {
        const int column = reinterpret_cast<NMLISTVIEW&>(header).iSubItem;
        ui_.guarded([&] { list_.columnClicked(column); });
        return 0;
    }
    default: return 0;
    }
}

// At the mouse or, from the keyboard, under the focused selected row, else the first selected one, if
// in view, else at the list's top left.
void ListViewView::contextMenu(LPARAM at) {
    if (!list_.popupMenu) return;
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        p = {0, 0};
        int row = ListView_GetNextItem(hwnd(), -1, LVNI_SELECTED | LVNI_FOCUSED);
        if (row < 0) row = ListView_GetNextItem(hwnd(), -1, LVNI_SELECTED);
        RECT item{}, client{};
        GetClientRect(hwnd(), &client);
        if (row >= 0 && ListView_GetItemRect(hwnd(), row, &item, LVIR_LABEL) && item.bottom > 0 &&
            item.bottom <= client.bottom)
            p = {item.left, item.bottom};
        ClientToScreen(hwnd(), &p);
    }
    ui_.menus().popUp(*list_.popupMenu, form().hwnd(), p);
}

} // namespace

std::unique_ptr<View> makeListViewView(UiContext& ui, ListView& model, FormView& form, PanelView& parent) {
    return std::make_unique<ListViewView>(ui, model, form, parent);
}

// A triangle of the text colour, its point up for ascending order and down for descending.
HIMAGELIST UiContext::sortMarks() {
    if (sortMarks_) return sortMarks_.get();
    const int w = px(12), h = px(9);
    ImageListOwner marks(
        checked(ImageList_Create(w, h, ILC_COLOR24 | ILC_MASK, 2, 0), "The sort marks cannot be made"));
    win32::WindowDc screen(nullptr);
    win32::DcOwner dc(checked(CreateCompatibleDC(screen.get()), "The sort marks cannot be drawn"));
    const COLORREF mask = RGB(255, 0, 255);
    win32::GdiOwner background(checked(CreateSolidBrush(mask), "The sort marks cannot be drawn"));
    for (bool down : {false, true}) {
        win32::GdiOwner bitmap(checked(CreateCompatibleBitmap(screen.get(), w, h), "The sort marks cannot be drawn"));
        {
            win32::SelectedObject selected(dc.get(), bitmap.get());
            RECT all{0, 0, w, h};
            FillRect(dc.get(), &all, static_cast<HBRUSH>(background.get()));
            const int top = h / 6, bottom = h - 1 - h / 6, mid = (w - 1) / 2, half = (bottom - top);
            POINT p[3] = {
                {mid, down ? bottom : top}, {mid - half, down ? top : bottom}, {mid + half, down ? top : bottom}};
            win32::SelectedObject ink(dc.get(), GetSysColorBrush(COLOR_BTNTEXT));
            win32::SelectedObject noPen(dc.get(), GetStockObject(NULL_PEN));
            Polygon(dc.get(), p, 3);
        }
        if (ImageList_AddMasked(marks.get(), static_cast<HBITMAP>(bitmap.get()), mask) < 0)
            throwLastError("The sort marks cannot be made");
    }
    sortMarks_ = std::move(marks);
    return sortMarks_.get();
}

} // namespace ql::ui
