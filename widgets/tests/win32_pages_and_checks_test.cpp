// The page control's view and the list's check boxes against their models, in hidden windows of a
// real Win32Ui (under Wine here).
#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_test_names.h>
#include <widgets/win32/win32_ui.h>

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

namespace ql::ui {
namespace {

// The child window of form named after its model.
HWND child(HWND form, const std::string& name) { return win32::findNamedChild(form, name); }

// Shown within its form (the form itself stays hidden in these tests).
bool shown(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// The middle sheet has no tab, so page and tab indexes differ: the last sheet is the third page
// but the second tab, index 1.
class PagesForm : public Form {
public:
    PagesForm() : Form("frmPages") {
        setBounds({10, 10, 500, 400});
        designClientWidth = 500;
        designClientHeight = 400;
        pages.setBounds({0, 0, 480, 360});
        hidden.tabVisible = false;
        for (TabSheet* p : {&first, &hidden, &last}) pages.addPage(*p);
        list.setBounds({0, 0, 400, 200});
        list.columns = {{"Name", 120}};
        list.checkBoxes = true;
        // Sorting fixes which row is which: the fixture gives b, a, c, and row 2 is then "c".
        list.sorted = true;
        first.add(list);
        edit.setBounds({0, 0, 100, 22});
        last.add(edit);
        hand.setBounds({0, 210, 80, 25});
        hand.hint = "First hint";
        hand.handCursor = true;
        first.add(hand);
        plain.setBounds({90, 210, 80, 25});
        first.add(plain);
        add(pages);
    }
    PageControl pages{"pages"};
    TabSheet first{"first", "First"}, hidden{"hidden", "Hidden"}, last{"last", "Last"};
    ListView list{"lvwChecks"};
    Edit edit{"edtLast"};
    Button hand{"btnHand"}, plain{"btnPlain"};
};

// Each test gets a fresh Win32Ui and form. The handles are looked up once in SetUp, after
// createView has made the windows.
class Win32PagesAndChecks : public testing::Test {
protected:
    void SetUp() override {
        ui.createView(form, true);
        window = ui.windowOf(form);
        // FindWindowExA looks at direct children only, so the tab control must sit immediately
        // inside the window named "pages".
        tabs = FindWindowExA(child(window, "pages"), nullptr, WC_TABCONTROLA, nullptr);
        list = child(window, "lvwChecks");
        // A fatal failure here skips the test's body, so the tests may use the three handles
        // without checking them.
        ASSERT_TRUE(window && tabs && list);
        form.list.setRows({{"b"}, {"a"}, {"c"}});
    }
    // Members are destroyed in reverse order, form before ui. Shutting down here happens while the
    // form that the views refer to still exists.
    void TearDown() override { ui.shutdown(); }

    // The state image of a row: 1 a clear box, 2 a ticked one.
    int box(int row) const {
        // The state image's index is in bits 12 to 15 of the item state: 0x2000 shifted right by
        // 12 gives 2, a ticked box.
        return static_cast<int>((ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12);
    }
    // It returns void because a fatal ASSERT needs that. Such a failure leaves only this helper,
    // and the calling test goes on.
    void clickBox(int row) const {
        RECT r{};
        ASSERT_TRUE(ListView_GetItemRect(list, row, &r, LVIR_BOUNDS));
        // The box stands at the row's left, before the text.
        for (int x = r.left; x < r.left + 40; ++x) {
            // The list itself is asked, pixel by pixel at the row's middle height, where its box
            // is, so no box size or margin is assumed.
            LVHITTESTINFO hit{};
            hit.pt = {x, (r.top + r.bottom) / 2};
            if (ListView_HitTest(list, &hit) == row && (hit.flags & LVHT_ONITEMSTATEICON)) {
                const LPARAM at = MAKELPARAM(hit.pt.x, hit.pt.y);
                SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
                SendMessageA(list, WM_LBUTTONUP, 0, at);
                return;
            }
        }
        ADD_FAILURE() << "no check box found in row " << row;
    }

    Win32Ui ui{GetModuleHandleA(nullptr), "Pages test"};
    PagesForm form;
    HWND window = nullptr, tabs = nullptr, list = nullptr;
};

TEST_F(Win32PagesAndChecks, TheTabsAreThePagesWithTabsAndFollowTheModel) {
    EXPECT_EQ(TabCtrl_GetItemCount(tabs), 2) << "the hidden page has no tab";
    char text[32] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    // Index 1 counts tabs, not pages: with the hidden sheet left out, it must be "Last".
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "Last");
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
    EXPECT_TRUE(shown(child(window, "first")));
    EXPECT_FALSE(shown(child(window, "hidden")));
    EXPECT_FALSE(shown(child(window, "last")));

    // This change comes from the model; the tab and both sheets must follow it.
    form.pages.setActivePage(form.last);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
    EXPECT_FALSE(shown(child(window, "first")));
    EXPECT_TRUE(shown(child(window, "last")));
}

TEST_F(Win32PagesAndChecks, AClickOnATabChangesThePageAndTellsTheModel) {
    int changes = 0;
    form.pages.onChange = [&] { ++changes; };
    RECT r{};
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, 1, &r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The messages are sent, not posted, so the tab control has handled both when the checks below
    // run.
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(tabs, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(form.pages.activePage(), &form.last);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(shown(child(window, "first")));

    // From the keyboard, on the tabs that a driver finds by the control's name.
    ASSERT_EQ(child(window, "pagesTabs"), tabs);
    // Left moves from tab 1 to tab 0, which is the first page, and counts as a second change.
    SendMessageA(tabs, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(form.pages.activePage(), &form.first);
    EXPECT_EQ(changes, 2);
}

// The keys that change pages arrive in a dialog's modal loop: each tick of a timer sets the modifiers
// and posts one key to the list on the first page, as the keyboard would, and the last ends the dialog.
struct PageKeySteps {
    struct Step {
        bool ctrl, shift;
        UINT key;
    };
    // Starting on the first page: Tab does nothing, Ctrl+Tab goes to last, Ctrl+Page Down round to
    // first, Ctrl+Page Up round to last, Ctrl+Shift+Tab back to first, and Page Down does nothing.
    // The hidden page is passed over.
    static constexpr Step steps[] = {{false, false, VK_TAB},  {true, false, VK_TAB}, {true, false, VK_NEXT},
                                     {true, false, VK_PRIOR}, {true, true, VK_TAB},  {false, false, VK_NEXT}};
    // The state is static because a timer callback gets no pointer of the caller's. It outlives a
    // test, so the test sets form, target and next before starting the timer.
    static inline Form* form = nullptr;
    static inline HWND target = nullptr, focusAfterFirstChange = nullptr;
    static inline std::size_t next = 0;

    // SetKeyboardState changes the calling thread's key table, which GetKeyState reads; 0x80 is
    // the bit for a key held down. The table is read first so that the other keys keep their
    // state.
    static void setModifiers(bool ctrl, bool shift) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        // With next at 2, the plain Tab and Ctrl+Tab have been posted and a further tick has come,
        // so the first page change is done. The focus must be read before the next key is posted.
        if (next == 2) focusAfterFirstChange = GetFocus();
        // The dialog ends one tick after the last key, which leaves the loop time to handle that
        // key. A later tick before KillTimer only sets the same result again.
        if (next == std::size(steps)) {
            form->modalResult = ModalResult::Ok;
            return;
        }
        const Step& s = steps[next++];
        setModifiers(s.ctrl, s.shift);
        // Posting puts the key in the queue, so the dialog's modal loop fetches it as it would a
        // real one. Timer messages yield to posted ones, so the key is fetched before another tick
        // changes the modifiers.
        PostMessageA(target, WM_KEYDOWN, s.key, 1);
    }
};

TEST_F(Win32PagesAndChecks, CtrlTabAndCtrlPageKeysInADialogChangeThePages) {
    std::vector<std::string> pages;
    form.pages.onChange = [&] { pages.push_back(form.pages.activePage()->name()); };
    PageKeySteps::form = &form;
    PageKeySteps::target = list;
    PageKeySteps::next = 0;
    // Without a window, SetTimer ignores the id passed and returns a new one, which KillTimer
    // needs. The timer must run before showModal, which blocks while its loop dispatches the
    // ticks.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, PageKeySteps::tick);
    ASSERT_NE(timer, 0u);
    // The focus starts on a control of the first page, so that hiding the page forces it to move.
    SetFocus(list);
    EXPECT_EQ(ui.dialogs().showModal(form), ModalResult::Ok);
    KillTimer(nullptr, timer);
    // The thread's key table outlasts this test; Ctrl or Shift left down would alter later clicks
    // and keys.
    PageKeySteps::setModifiers(false, false);

    // A plain Tab and a plain Page Down change nothing; Ctrl+Page Down goes round from the last page.
    EXPECT_EQ(pages, (std::vector<std::string>{"last", "first", "last", "first"}));
    EXPECT_EQ(PageKeySteps::focusAfterFirstChange, tabs) << "the focus left the page that went, for the tabs";
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
}

TEST_F(Win32PagesAndChecks, BoxesShowTheModelsTicksAndTheUserTurnsThemOver) {
    EXPECT_EQ(box(0), 1);
    form.list.setChecked(2, true); // "c"
    EXPECT_EQ(box(2), 2);
    EXPECT_EQ(box(0), 1);

    std::vector<int> reported;
    // The handler is set after the model's own setChecked, so the list holds just the user's
    // changes: two clicks on row 0 and the space bar on row 1.
    form.list.onItemChecked = [&](int row) { reported.push_back(row); };
    clickBox(0);
    EXPECT_TRUE(form.list.isChecked(0)) << "one click, one tick";
    EXPECT_EQ(box(0), 2);
    clickBox(0);
    EXPECT_FALSE(form.list.isChecked(0));

    // The space bar on the current row.
    form.list.selectOnly(1);
    SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(form.list.isChecked(1));
    EXPECT_EQ(reported, (std::vector<int>{0, 0, 1}));

    form.list.setAllChecked(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box(i), 2) << i;
}

TEST_F(Win32PagesAndChecks, TenThousandTickedRowsAreDrawnFromTheModel) {
    std::vector<ListView::Row> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back({"row " + std::to_string(i)});
    form.list.setRows(std::move(rows));
    form.list.setAllChecked(true);
    // Clearing only the last row after ticking all shows that the two ends of a long list are told
    // apart.
    form.list.setChecked(9999, false);
    EXPECT_EQ(ListView_GetItemCount(list), 10000);
    EXPECT_EQ(box(0), 2);
    EXPECT_EQ(box(9999), 1);
}

// Carries the wanted owner into the enumeration and the window out of it, through the callback's
// single LPARAM.
struct TipsSearch {
    HWND owner = nullptr;
    HWND found = nullptr;
};

// A tooltip is a top-level window owned by the form, not its child, so it is sought among the
// thread's windows by class and owner. TRUE continues the enumeration; FALSE stops it at the first
// match.
BOOL CALLBACK findTips(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<TipsSearch*>(param);
    char cls[32] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) != 0 || GetWindow(hwnd, GW_OWNER) != search.owner) return TRUE;
    search.found = hwnd;
    return FALSE;
}

TEST_F(Win32PagesAndChecks, AHintIsATooltipThatReadsTheModelAndButtonsMayShowTheHand) {
    HWND hand = child(window, "btnHand"), plain = child(window, "btnPlain");
    ASSERT_TRUE(hand && plain);
    TipsSearch search{window};
    EnumThreadWindows(GetCurrentThreadId(), findTips, reinterpret_cast<LPARAM>(&search));
    HWND tips = search.found;
    ASSERT_TRUE(tips) << "the form has a tooltip window";
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1) << "only the control with a hint";

    // Asks the form for the text just as the tooltip does before it appears, with the control's
    // handle as the tool's id. Each call asks anew, so a changed hint must show at once.
    const auto text = [&] {
        NMTTDISPINFOA info{};
        info.hdr.hwndFrom = tips;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(hand);
        info.hdr.code = TTN_GETDISPINFOA;
        SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return std::string(info.lpszText ? info.lpszText : "");
    };
    EXPECT_EQ(text(), "First hint");
    form.hand.hint = "Changed";
    EXPECT_EQ(text(), "Changed");

    // A system cursor is shared: loading it again gives the same handle, so handles can be
    // compared, and it must not be destroyed.
    HCURSOR handCursor = LoadCursor(nullptr, IDC_HAND);
    // WM_SETCURSOR carries the window under the mouse in wParam, here the button, while the
    // message goes to its form. A true result means that the form has set the cursor.
    EXPECT_TRUE(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(hand), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), handCursor);
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(plain), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), handCursor);
}

} // namespace
} // namespace ql::ui
