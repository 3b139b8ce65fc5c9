// The Win32 views against their models, in hidden windows of a real Win32Ui (under Wine here).
#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_test_names.h>
#include <widgets/win32/win32_error.h>
#include <widgets/win32/win32_ui.h>

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ql::ui {
namespace {

int px(int v) { return MulDiv(v, screenDpi(), 96); }

// The child window of form named after its model.
HWND child(HWND form, const std::string& name) { return win32::findNamedChild(form, name); }

std::vector<int> selectedRows(HWND list) {
    std::vector<int> rows;
    for (int i = -1; (i = ListView_GetNextItem(list, i, LVNI_SELECTED)) >= 0;) rows.push_back(i);
    return rows;
}

// The sort mark that the header shows on a column: 0 up, 1 down, -1 none.
int sortMark(HWND list, int column) {
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    SendMessageA(ListView_GetHeader(list), HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return (item.fmt & HDF_IMAGE) ? item.iImage : -1;
}

class TestForm : public Form {
public:
    TestForm() : Form("frmTest") {
        setBounds({10, 10, 400, 300});
        designClientWidth = 400;
        designClientHeight = 300;
        list.setBounds({0, 0, 300, 200});
        list.columns = {{"Name", 100}, {"Group", 80}};
        list.sorted = true;
        edit.setBounds({0, 210, 200, 22});
        add(list);
        add(edit);
    }
    ListView list{"lvwRows"};
    Edit edit{"edtText"};
};

class Win32Views : public testing::Test {
protected:
    void SetUp() override {
        ui.createView(form, true);
        window = ui.windowOf(form);
        list = child(window, "lvwRows");
        edit = child(window, "edtText");
        ASSERT_TRUE(window && list && edit);
        form.list.setRows({{"b", "2"}, {"a", "1"}, {"c", "3"}});
    }
    void TearDown() override { ui.shutdown(); }

    Win32Ui ui{GetModuleHandleA(nullptr), "Widget test"};
    TestForm form;
    HWND window = nullptr, list = nullptr, edit = nullptr;
};

TEST_F(Win32Views, TheListShowsTheModelsRowsInOrder) {
    EXPECT_EQ(ListView_GetItemCount(list), 3);
    char text[16] = "";
    ListView_GetItemText(list, 0, 0, text, sizeof text);
    EXPECT_STREQ(text, "a") << "sorted by the first column";
    ListView_GetItemText(list, 2, 1, text, sizeof text);
    EXPECT_STREQ(text, "3");
    form.list.addRow({"d", "4"});
    EXPECT_EQ(ListView_GetItemCount(list), 4);
    form.list.deleteRow(0);
    form.list.deleteRow(0);
    EXPECT_EQ(ListView_GetItemCount(list), 2);
    form.list.clear();
    EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(Win32Views, TheSortMarkFollowsTheModel) {
    EXPECT_EQ(sortMark(list, 0), 0) << "ascending by the first column";
    EXPECT_EQ(sortMark(list, 1), -1);
    form.list.columnClicked(0);
    EXPECT_EQ(sortMark(list, 0), 1) << "descending after a second click";
    form.list.sortBy(1, false);
    EXPECT_EQ(sortMark(list, 0), -1);
    EXPECT_EQ(sortMark(list, 1), 0);
}

TEST_F(Win32Views, SelectionsGoBothWays) {
    int reports = 0;
    form.list.onSelectionChanged = [&] { ++reports; };
    form.list.selectRows({0, 2});
    EXPECT_EQ(selectedRows(list), (std::vector<int>{0, 2})) << "the model's selection shown";
    EXPECT_EQ(reports, 0) << "the view's own changes are not the user's";
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 0) << "the first row is the current one";

    // As the user selects: through the window.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(form.list.selectedCount(), 1);
    EXPECT_TRUE(form.list.isSelected(1));
    EXPECT_GT(reports, 0);
    form.list.selectAll();
    EXPECT_EQ(selectedRows(list), (std::vector<int>{0, 1, 2}));
    form.list.clearSelection();
    EXPECT_TRUE(selectedRows(list).empty());
}

// Every selection of a list of one to four rows, each after the one before, reaches the window as it is.
TEST_F(Win32Views, EverySelectionOfAFewRowsReachesTheWindow) {
    for (int count = 1; count <= 4; ++count) {
        std::vector<ListView::Row> rows;
        for (int i = 0; i < count; ++i) rows.push_back({std::string(1, static_cast<char>('a' + i))});
        form.list.setRows(rows);
        // Every subset after the one before it, and the first again after every row.
        for (int step = 0; step <= 1 << count; ++step) {
            const int pick = step % (1 << count);
            std::vector<int> chosen;
            for (int i = 0; i < count; ++i)
                if ((pick >> i) & 1) chosen.push_back(i);
            form.list.selectRows(chosen);
            EXPECT_EQ(selectedRows(list), chosen) << count << " rows, subset " << pick;
        }
    }
}

// Many rows selected at once, most of them or a scattered few, reach the window whole; the list, hidden
// meanwhile, is on screen again with the keyboard's focus where it was, and tells the model nothing.
TEST_F(Win32Views, ManySelectedRowsReachTheWindowWhole) {
    std::vector<ListView::Row> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({"row " + std::to_string(1000 + i), std::to_string(i)});
    form.list.setRows(rows);
    form.show();
    SetFocus(list);
    ASSERT_EQ(GetFocus(), list);
    int reports = 0;
    form.list.onSelectionChanged = [&] { ++reports; };
    std::vector<int> most, few;
    for (int i = 0; i < 300; ++i) (i % 7 == 3 ? few : most).push_back(i);
    for (const std::vector<int>* chosen : {&most, &few, &most}) {
        form.list.selectRows(*chosen);
        EXPECT_EQ(selectedRows(list), *chosen) << chosen->size() << " rows";
        EXPECT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(GetFocus(), list);
    }
    form.list.addRow({"row 0999", "new"}); // a new count, with the list unseen, keeps the selection
    std::vector<int> shifted;
    for (int i : most) shifted.push_back(i + 1);
    EXPECT_EQ(selectedRows(list), shifted);
    EXPECT_EQ(ListView_GetItemCount(list), 301);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(reports, 0);
}

// The modifier keys as the list reads them (GetKeyState) and as a click's flags carry them.
void holdKeys(bool shift, bool ctrl) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
}

void clickRow(HWND list, int row, bool shift = false, bool ctrl = false) {
    RECT r{};
    ASSERT_TRUE(ListView_GetItemRect(list, row, &r, LVIR_BOUNDS));
    const LPARAM at = MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
    const WPARAM flags = (shift ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0);
    holdKeys(shift, ctrl);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
    SendMessageA(list, WM_LBUTTONUP, flags, at);
    holdKeys(false, false);
}

void pressKey(HWND list, UINT key, bool shift = false) {
    holdKeys(shift, false);
    SendMessageA(list, WM_KEYDOWN, key, 1);
    SendMessageA(list, WM_KEYUP, key, 0xC0000001);
    holdKeys(false, false);
}

std::vector<int> modelSelection(const ListView& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.rowCount(); ++i)
        if (list.isSelected(i)) rows.push_back(i);
    return rows;
}

std::vector<int> span(int from, int to) {
    std::vector<int> rows;
    for (int i = from; i <= to; ++i) rows.push_back(i);
    return rows;
}

// Thousands of rows selected by the model, scattered among the others, as a paste selects its rows:
// the window then holds exactly that selection with the first row current, draws again, and the
// keyboard and the mouse go on from the current row as from a row the user clicked.
TEST_F(Win32Views, AfterThousandsOfRowsSelectedTheUserSelectsOnFromTheCurrentRow) {
    // The plain list, and one whose columns fit its width as the vault's do (the view subclasses it).
    Form fitted("frmFitted");
    ListView fittedList{"lvwFittedRows"};
    fitted.setBounds({10, 10, 400, 300});
    fittedList.setBounds({0, 0, 300, 200});
    fittedList.columns = {{"Name", 100}, {"Group", 80}};
    fittedList.sorted = true;
    fittedList.fitColumns = true;
    fitted.add(fittedList);
    ui.createView(fitted);
    struct Case {
        Form& shown;
        ListView& model;
        HWND window;
    };
    for (const Case& c :
         {Case{form, form.list, list}, Case{fitted, fittedList, child(ui.windowOf(fitted), "lvwFittedRows")}}) {
        SCOPED_TRACE(c.model.name());
        ASSERT_TRUE(c.window);
        Form& shown = c.shown;
        ListView& model = c.model;
        HWND window = c.window;
        const int count = 6000, first = 2000;
        std::vector<ListView::Row> rows;
        for (int i = 0; i < count; ++i) rows.push_back({"row " + std::to_string(10000 + i), std::to_string(i)});
        model.setRows(rows);
        shown.show();
        SetFocus(window);
        ASSERT_EQ(GetFocus(), window);
        clickRow(window, 3); // the user's last click, far from the rows about to be selected
        ASSERT_EQ(modelSelection(model), std::vector<int>{3});
        std::vector<int> chosen;
        for (int i = first; i < count; i += 2) chosen.push_back(i);
        model.selectRows(chosen);

        EXPECT_EQ(selectedRows(window), chosen);
        EXPECT_EQ(ListView_GetSelectedCount(window), static_cast<UINT>(chosen.size()));
        EXPECT_EQ(ListView_GetNextItem(window, -1, LVNI_FOCUSED), first);
        EXPECT_EQ(modelSelection(model), chosen) << "the view's own changes leave the model as it was";
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetFocus(), window);
        const int top = ListView_GetTopIndex(window);
        EXPECT_LE(top, first);
        EXPECT_GT(top + ListView_GetCountPerPage(window), first) << "the current row is in view";
        // The window draws again: one row's change invalidates its place.
        ValidateRect(window, nullptr);
        model.setSelected(first + 1, true);
        EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "a row changed after the sync is drawn";
        model.setSelected(first + 1, false);

        // The current row was scrolled into view at the bottom: the rows above it are in view too.
        ASSERT_GE(first - 3, top);
        clickRow(window, first - 3, true);
        EXPECT_EQ(selectedRows(window), span(first - 3, first)) << "Shift+click: from the current row";
        EXPECT_EQ(modelSelection(model), span(first - 3, first));
        clickRow(window, first - 1, false, true);
        EXPECT_EQ(modelSelection(model), (std::vector<int>{first - 3, first - 2, first}))
            << "Ctrl+click takes one row out";
        pressKey(window, VK_DOWN);
        EXPECT_EQ(selectedRows(window), std::vector<int>{first}) << "down from the row clicked last";
        EXPECT_EQ(modelSelection(model), std::vector<int>{first});
        pressKey(window, VK_DOWN, true);
        pressKey(window, VK_DOWN, true);
        EXPECT_EQ(modelSelection(model), span(first, first + 2)) << "Shift+Down extends from there";
        EXPECT_EQ(ListView_GetNextItem(window, -1, LVNI_FOCUSED), first + 2);
        model.selectAll(); // Ctrl+A, a shortcut of the form's menu
        EXPECT_EQ(ListView_GetSelectedCount(window), static_cast<UINT>(count));
        EXPECT_EQ(selectedRows(window).size(), static_cast<std::size_t>(count));

        // And again from a selection of every row: the model's next one replaces it whole.
        chosen = {7, 8, 9, 4000, 4001, 5999};
        model.selectRows(chosen);
        EXPECT_EQ(selectedRows(window), chosen);
        EXPECT_EQ(ListView_GetNextItem(window, -1, LVNI_FOCUSED), 7);
        pressKey(window, VK_DOWN, true);
        EXPECT_EQ(modelSelection(model), span(7, 8)) << "Shift+Down from the new current row";
    }
    ui.destroyView(fitted);
}

TEST_F(Win32Views, ASingleSelectionListShowsItsOneSelectedRow) {
    Form single("frmSingle");
    ListView files{"lvwFiles"};
    single.setBounds({10, 10, 300, 200});
    files.setBounds({0, 0, 280, 150});
    files.columns = {{"File", 200}};
    files.multiSelect = false;
    single.add(files);
    ui.createView(single);
    HWND singleList = child(ui.windowOf(single), "lvwFiles");
    ASSERT_TRUE(singleList);
    files.setRows({{"only"}});
    files.selectOnly(0);
    EXPECT_EQ(selectedRows(singleList), std::vector<int>{0}) << "one row of one: every row, which such a list refuses";
    files.setRows({{"a"}, {"b"}});
    files.selectOnly(1);
    EXPECT_EQ(selectedRows(singleList), std::vector<int>{1});
    ui.destroyView(single);
}

TEST_F(Win32Views, AListGivenARowHeightHasRowsOfThatHeight) {
    Form grid("frmGrid");
    ListView profiles{"gridProfiles"};
    grid.setBounds({10, 10, 300, 200});
    profiles.setBounds({0, 0, 280, 150});
    profiles.columns = {{"User Profile", 111}, {"Directory", 150}};
    profiles.gridLines = true;
    profiles.rowHeight = 18;
    grid.add(profiles);
    ui.createView(grid);
    HWND gridList = child(ui.windowOf(grid), "gridProfiles");
    ASSERT_TRUE(gridList);
    profiles.setRows({{"john", "C:\\a"}, {"mary", "C:\\b"}});
    RECT first{}, second{};
    ASSERT_TRUE(ListView_GetItemRect(gridList, 0, &first, LVIR_BOUNDS));
    ASSERT_TRUE(ListView_GetItemRect(gridList, 1, &second, LVIR_BOUNDS));
    EXPECT_EQ(second.top - first.top, px(18));
    ui.destroyView(grid);
}

// Columns that fit the list share its client width, whatever the screen's DPI: no horizontal scroll
// bar, each column its share, also after the list is resized and when its vertical scroll bar comes or goes.
TEST_F(Win32Views, FittedColumnsShareTheListsWidth) {
    Form main("frmColumns");
    ListView rows{"lvwFitted"};
    main.setBounds({10, 10, 700, 400});
    rows.setBounds({0, 0, 400, 300});
    rows.columns = {{"Web Site", 280}, {"Description", 250}, {"User Name", 95}, {"Password", 90}, {"Group", 100}};
    rows.fitColumns = true;
    main.add(rows);
    ui.createView(main);
    HWND fitted = child(ui.windowOf(main), "lvwFitted");
    ASSERT_TRUE(fitted);
    const auto check = [&](const char* when) {
        RECT client{};
        ASSERT_TRUE(GetClientRect(fitted, &client));
        int total = 0;
        std::vector<int> widths;
        for (int i = 0; i < 5; ++i) total += widths.emplace_back(ListView_GetColumnWidth(fitted, i));
        EXPECT_EQ(total, client.right) << when;
        EXPECT_FALSE(GetWindowLongA(fitted, GWL_STYLE) & WS_HSCROLL) << when;
        // Each keeps its share of the 815 units, within the rounding of its own and the last column.
        const int shares[] = {280, 250, 95, 90, 100};
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(widths[i], shares[i] * client.right / 815.0, 3) << when << " " << i;
    };
    check("made narrower than the columns");
    std::vector<ListView::Row> many;
    for (int i = 0; i < 200; ++i) many.push_back({"row " + std::to_string(i)});
    rows.setRows(many);
    check("with a vertical scroll bar");
    rows.setBounds({0, 0, 650, 300});
    check("made wider");
    rows.clear();
    check("without the vertical scroll bar");
    ui.destroyView(main);
}

TEST_F(Win32Views, AHeaderClickReachesTheModel) {
    HWND header = ListView_GetHeader(list);
    RECT second{};
    ASSERT_TRUE(Header_GetItemRect(header, 1, &second));
    const LPARAM at = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    for (int click = 0; click < 2; ++click) {
        SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(header, WM_LBUTTONUP, 0, at);
    }
    EXPECT_EQ(form.list.sortColumn(), 1);
    EXPECT_TRUE(form.list.sortDescending()) << "the second click reverses";
    EXPECT_EQ(sortMark(list, 1), 1);
    char text[16] = "";
    ListView_GetItemText(list, 0, 1, text, sizeof text);
    EXPECT_STREQ(text, "3");
}

// Settings that change after the window exists take effect in it.
TEST_F(Win32Views, SettingsChangedLaterTakeEffect) {
    const auto style = [](HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); };
    const auto exStyle = [](HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)); };
    form.edit.readOnly = true;
    EXPECT_TRUE(style(edit) & ES_READONLY);
    form.edit.readOnly = false;
    EXPECT_FALSE(style(edit) & ES_READONLY);

    form.edit.passwordChar = '*';
    EXPECT_EQ(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
    form.edit.passwordChar = 0;
    EXPECT_EQ(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), 0);

    form.topMost = true;
    EXPECT_TRUE(exStyle(window) & WS_EX_TOPMOST);
    form.topMost = false;
    EXPECT_FALSE(exStyle(window) & WS_EX_TOPMOST);

    form.list.columns = {{"Site", 120}, {"User", 60}, {"Note", 60}};
    HWND header = ListView_GetHeader(list);
    ASSERT_EQ(Header_GetItemCount(header), 3);
    char caption[16] = "";
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = caption;
    column.cchTextMax = sizeof caption;
    ASSERT_TRUE(ListView_GetColumn(list, 2, &column));
    EXPECT_STREQ(caption, "Note");
    EXPECT_EQ(ListView_GetColumnWidth(list, 0), px(120));
    EXPECT_EQ(sortMark(list, 0), 0) << "the sort mark is on the new columns too";
}

// The frame around a client size is the system's, whatever the border (and with a menu bar).
TEST_F(Win32Views, AClientSizeIsExactInEveryFrame) {
    struct Case {
        BorderStyle border;
        bool menu;
    };
    for (const Case& c :
         {Case{BorderStyle::Sizeable, false}, Case{BorderStyle::Sizeable, true}, Case{BorderStyle::Dialog, false},
          Case{BorderStyle::DialogWithClose, false}, Case{BorderStyle::Single, true}}) {
        form.menu.items.clear();
        if (c.menu) form.menu.add("File").add("Exit");
        form.menuChanged();
        form.setBorder(c.border);
        form.setClientSize(Size{320 + c.menu, 180});
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, px(320 + c.menu)) << static_cast<int>(c.border) << " menu " << c.menu;
        EXPECT_EQ(client.bottom, px(180)) << static_cast<int>(c.border) << " menu " << c.menu;
    }
}

BOOL CALLBACK findMessageBox(HWND hwnd, LPARAM found) {
    char cls[16] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// The caption of a message box is the one the program gave.
TEST_F(Win32Views, MessageBoxesCarryTheProgramsCaption) {
    std::atomic<bool> sawCaption{false};
    const DWORD thread = GetCurrentThreadId();
    std::thread answer([&] {
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            HWND box = nullptr;
            EnumThreadWindows(thread, findMessageBox, reinterpret_cast<LPARAM>(&box));
            if (!box) continue;
            char caption[64] = "";
            GetWindowTextA(box, caption, sizeof caption);
            sawCaption = std::string(caption) == "Widget test";
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return;
        }
    });
    ui.dialogs().message(MessageKind::Information, "Hello", MessageButtons::Ok);
    answer.join();
    EXPECT_TRUE(sawCaption);
}

// A failure of the system is an exception with its code: here the window classes, which one
// Win32Ui at a time registers.
TEST_F(Win32Views, ASecondUiFailsWithTheSystemsCode) {
    try {
        Win32Ui second(GetModuleHandleA(nullptr), "Second");
        ADD_FAILURE() << "a second Win32Ui registered the classes again";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.code(), static_cast<unsigned long>(ERROR_CLASS_ALREADY_EXISTS));
        EXPECT_NE(std::string(e.what()).find("(error 1410)"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ListView_GetItemCount(list), 3) << "the first one works on";
}

// The system's answer for a real window agrees with the affinity it then reports (Wine refuses both).
TEST(CaptureShield, TheWin32CallSetsWhatItSays) {
    HWND window = CreateWindowExA(0, "STATIC", "shield", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const CaptureShield shield =
        shieldFromCapture([window](DisplayAffinity a) { return setWindowDisplayAffinity(window, a); });
    DWORD affinity = 0xFFFF;
    if (GetWindowDisplayAffinity(window, &affinity)) {
        const DWORD expected = shield == CaptureShield::Excluded     ? WDA_EXCLUDEFROMCAPTURE
                               : shield == CaptureShield::BlackedOut ? WDA_MONITOR
                                                                     : WDA_NONE;
        EXPECT_EQ(affinity, expected);
    } else {
        EXPECT_EQ(shield, CaptureShield::Unprotected) << "a system that cannot report it has none set";
    }
    EXPECT_TRUE(setWindowDisplayAffinity(window, DisplayAffinity::None) || shield == CaptureShield::Unprotected);
    DestroyWindow(window);
}

} // namespace
} // namespace ql::ui
