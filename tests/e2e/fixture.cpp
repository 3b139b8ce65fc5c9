// qlfixture: a small window named like the vault's, for checking qldriver on its own.
//   frmFixture "Fixture": edit edtName, password edit edtSecret, button btnGo, owner-data list lvwRows
//   (columns "Name", "Count"; rows "row 0" .. with the count 0, 10, 20 ...), menu File (Add Row, Exit).
//   btnGo asks "Hello, <edtName>.\r\rAgain?" (Yes/No, caption "Quillory") and writes the answer into
//   edtName; Enter in edtName writes "enter" there; File/Add Row adds a row; File/Exit and WM_CLOSE end it.
#include <platform/win32/win32_test_names.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

// Builds one form with two edits, a button, a menu and a virtual list, tags them with model names
// and runs a message loop until the form is destroyed. WinMain creates the windows; from then on
// formProc does the work, answering commands from the button, the menu and the Enter key and
// supplying the list's cells on request. The two share the window handles and rowCount, which must
// match the count last given to the list.
constexpr int kGo = 101, kAddRow = 201, kExit = 202;
HWND edtName, lvwRows;
int rowCount = 3;
// Holds the text of the cell last asked for. The list reads it after formProc has returned, so it
// cannot be a local buffer.
char cell[64];

void name(HWND hwnd, const char* model) { (void)ql::win32::setTestName(hwnd, model); }

std::string text(HWND hwnd) {
    // Longer text is cut to 255 characters and the closing zero.
    char buf[256] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

LRESULT CALLBACK formProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        // The low word is the control or menu id, so one switch serves the button, the menu and
        // Enter.
        switch (LOWORD(w)) {
        case kGo: {
            const std::string question = "Hello, " + text(edtName) + ".\r\n\r\nAgain?";
            const int r = MessageBoxA(hwnd, question.c_str(), "Quillory", MB_YESNO | MB_ICONQUESTION);
            SetWindowTextA(edtName, r == IDYES ? "yes" : "no");
            return 0;
        }
        // IsDialogMessage in the main loop turns Enter into IDOK, as the form has no default
        // button.
        case IDOK: SetWindowTextA(edtName, "enter"); return 0;
        // The count goes up before the list is told: from 3 to 4, which adds "row 3" with the
        // count 30.
        case kAddRow: ListView_SetItemCountEx(lvwRows, ++rowCount, 0); return 0;
        case kExit: DestroyWindow(hwnd); return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(l);
        // Every notification begins with the same header, so its code can be read first; the item
        // is valid only for this code.
        if (info->hdr.code == LVN_GETDISPINFOA && (info->item.mask & LVIF_TEXT)) {
            if (info->item.iSubItem == 0)
                std::snprintf(cell, sizeof cell, "row %d", info->item.iItem);
            else
                std::snprintf(cell, sizeof cell, "%d", info->item.iItem * 10);
            info->item.pszText = cell;
        }
        return 0;
    }
    // Both File/Exit and WM_CLOSE, through DefWindowProc, destroy the form and so end the loop
    // here.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Registers the list view class; without it the creation of lvwRows would fail.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSA wc{};
    wc.lpfnWndProc = formProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "QlFixture";
    RegisterClassA(&wc);

    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kAddRow, "&Add Row\tCtrl+A");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kExit, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND form =
        CreateWindowA("QlFixture", "Fixture", WS_OVERLAPPEDWINDOW, 100, 50, 400, 300, nullptr, bar, instance, nullptr);
    name(form, "frmFixture");
    edtName = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 200,
                            23, form, nullptr, instance, nullptr);
    name(edtName, "edtName");
    HWND secret = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD, 10, 40, 200,
                                23, form, nullptr, instance, nullptr);
    name(secret, "edtSecret");
    HWND go = CreateWindowA("BUTTON", "Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 220, 10, 75, 25, form,
                            reinterpret_cast<HMENU>(kGo), instance, nullptr);
    name(go, "btnGo");
    // An owner-data list keeps no text of its own, just the row count set below, and asks formProc
    // for each cell.
    lvwRows = CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA, 10, 75,
                            370, 150, form, nullptr, instance, nullptr);
    name(lvwRows, "lvwRows");
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 150;
    column.pszText = const_cast<char*>("Name");
    ListView_InsertColumn(lvwRows, 0, &column);
    column.pszText = const_cast<char*>("Count");
    ListView_InsertColumn(lvwRows, 1, &column);
    ListView_SetItemCountEx(lvwRows, rowCount, 0);

    ShowWindow(form, SW_SHOW);
    SetFocus(edtName);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Handles Tab and Enter as in a dialog; a message it has taken must not be dispatched
        // again.
        if (IsDialogMessageA(form, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
