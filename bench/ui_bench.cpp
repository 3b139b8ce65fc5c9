// ui_bench: the main window with 10,000 bookmarks, timed through the vault's own code: refilling the
// visible list from the group selector, a keystroke in the search box, sorting it by a column, adding a bookmark (the
// add dialog's OK and the store write it runs), moving a group through the clipboard, pasting a copy block of 10,000
// bookmarks and, on Windows, capturing the browsers' pages over DDE.
//
// The window comes up as the program brings it up: the store is written first (10,000 bookmarks in
// six groups, under a verifier of a known password), then the vault starts, reads it and logs in
// through its login panel. Natively it runs over the in-memory services without views; on Windows
// (Wine) over the real services and the real Win32 views, and every timed step that changes the list
// ends with the list window drawn (RedrawWindow with RDW_UPDATENOW), so that the virtual list's
// drawing, which asks the model for every visible cell, is part of the time.
//
// Modal dialogs are filled by a script that presses their OK without showing them, so that no time
// goes to the user; a message box would be an error (the vault is asked to show none here).

#include "bench_util.h"
#include <vault/core/clipboard_blocks.h>
#include <vault/core/crypto.h>
#include <vault/core/store.h>
#include <vault/core/vault_session.h>
#include <vault/ui/frm_main.h>

#include <platform/text.h>

#ifdef _WIN32
#include <platform/win32/win32_folders.h>
#include <platform/win32/win32_key_names.h>
#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_test_names.h>
#include <widgets/win32/win32_ui.h>
#include <windows.h>

#include <commctrl.h>
#else
#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>
#include <widgets/testing/scripted_host.h>
#include <widgets/testing/scripted_printer.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ql;
using namespace ql::bench;

int gRuns = 7;           // runs of each measurement
bool gListsOnly = false; // --lists: the log-in and the lists alone
bool gPasteOnly = false; // --paste: the log-in and the pastes alone
bool gLogInOnly = false; // --login: the log-in against its parts alone
const std::size_t kBookmarks = 10000;
const char* const kPassword = "bench password 1";
const char* const kBareKey = "Software\\Quillory Bench\\Bare"; // under HKEY_CURRENT_USER

// Message boxes are errors here; a modal dialog is filled by `fill`, which presses a button.
class BenchDialogs final : public ui::Dialogs {
public:
    std::function<void(ui::Form&)> fill;
    int modals = 0;

    ui::MessageResult message(ui::MessageKind, const std::string& text, ui::MessageButtons) override {
        fail("the vault showed a message box: " + text);
    }
    ui::ModalResult showModal(ui::Form& form) override {
        if (!fill) fail("the vault opened a dialog that nothing fills: " + form.caption());
        ++modals;
        form.modalResult = ui::ModalResult::None;
        fill(form);
        if (form.modalResult == ui::ModalResult::None) fail("the dialog was left open: " + form.caption());
        return form.modalResult;
    }
    std::optional<std::string> chooseFile(const std::string&, const std::string&) override {
        fail("the vault opened a file picker");
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        fail("the vault opened a folder picker");
    }
    std::optional<std::string> saveFile(const ui::SaveFileRequest&) override { fail("the vault opened a save dialog"); }
    void popUpMenu(ui::MenuItem& menu, const ui::Control&) override { fail("the vault ran a menu: " + menu.name); }
    void bringModalToFront() override {}
};

#ifdef _WIN32
// The real services and windows, wired as the program wires them.
struct Services {
    Win32Registry registry;
    Win32FileSystem files;
    Win32Shell shell;
    Win32Screen screen;
    Win32Clipboard clipboard;
    Win32DdeClient dde;
    Win32WindowTexts windows;
    Win32KeyNames keyNames;
    Win32Timers timers;
    BenchDialogs dialogs;
    Win32Folders folders;
    Win32RegistrySubkeys subkeys;
    std::unique_ptr<ui::Win32Ui> ui = std::make_unique<ui::Win32Ui>(GetModuleHandleA(nullptr), "Quillory");
    ui::Application& app() { return ui->application(); }
    ui::Printer& printer() { return ui->printer(); }
};

// The window of this thread (or a child of parent) whose "QlName" property names the model name.
struct NameSearch {
    const char* name;
    HWND found;
};

BOOL CALLBACK matchName(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<NameSearch*>(param);
    if (ql::win32::testName(hwnd) == s->name) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND windowNamed(HWND parent, const char* name) {
    NameSearch s{name, nullptr};
    if (parent)
        EnumChildWindows(parent, matchName, reinterpret_cast<LPARAM>(&s));
    else
        EnumThreadWindows(GetCurrentThreadId(), matchName, reinterpret_cast<LPARAM>(&s));
    if (!s.found) fail(std::string("no window named ") + name);
    return s.found;
}

// Counts the cells that the list view asks its owner for while it draws (LVN_GETDISPINFO), by
// subclassing the main window that receives the list's notifications.
HWND gList = nullptr;
WNDPROC gFormProc = nullptr;
long gCellsAsked = 0;
long gNotified = 0; // every notification of the list

LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->hwndFrom == gList && hdr->code == LVN_GETDISPINFOA) ++gCellsAsked;
        if (hdr->hwndFrom == gList) ++gNotified;
    }
    return CallWindowProcA(gFormProc, hwnd, msg, wParam, lParam);
}
#else
struct Services {
    MemoryRegistry registry;
    MemoryFileSystem files;
    RecordingShell shell;
    FixedScreen screen{1024, 768};
    MemoryClipboard clipboard;
    ScriptedDde dde;
    ScriptedWindows windows;
    TableKeyNames keyNames;
    ManualTimers timers;
    BenchDialogs dialogs;
    ui::RecordingApplication application;
    ui::Application& app() { return application; }
    MemoryFolders folders;
    MemoryRegistrySubkeys subkeys{registry};
    ui::ScriptedPrinter printerModel;
    ui::Printer& printer() { return printerModel; }
};
#endif

// The vault's main window over the services (on Windows with its views); logIn() brings it to the
// full view with the store loaded.
class Vault {
public:
    explicit Vault(const VaultKey& key) : key_(key) {
        form = std::make_unique<TfrmMain>(VaultServices{svc.registry, svc.files, svc.shell, svc.screen, svc.clipboard,
                                                        svc.dde, svc.windows, svc.keyNames, svc.timers, svc.dialogs,
                                                        svc.app(), svc.folders, svc.subkeys, svc.printer()});
#ifdef _WIN32
        // Every window is made once, the main window first, as the program makes them.
        svc.ui->createView(*form, true);
        for (ui::Form* dialog :
             std::initializer_list<ui::Form*>{&form->frmAddWebSite, &form->frmOptions, &form->frmBoth, &form->frmGroup,
                                              &form->frmRename, &form->frmReminder})
            svc.ui->createView(*dialog);
        main_ = windowNamed(nullptr, "frmMain");
        gList = windowNamed(main_, "lvwBookmarks");
        gFormProc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingProc)));
#endif
    }
    ~Vault() {
#ifdef _WIN32
        // The views let go of the models before the models go.
        SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFormProc));
        svc.ui.reset();
#endif
    }
    Vault(const Vault&) = delete;
    Vault& operator=(const Vault&) = delete;

    // Start-up and login as the program runs them; the timers that would run them are stopped, so
    // that nothing else happens in between. Returns the time from pressing OK to the full view.
    double logIn() {
        form->Timer3.setEnabled(false);
        form->initprogram();
        form->Timer1.setEnabled(false);
        form->showloginpanel();
        form->show();
        pump();
        form->Edit1.setText(kPassword);
        double t = millisecondsOf([&] {
            form->btnPasswordOK.click();
            redraw();
        });
        if (form->pnlPassword.visible() || !form->bookmarksLoaded()) fail("the login did not reach the full view");
        if (form->MainView.size() != kBookmarks)
            fail("the login loaded " + std::to_string(form->MainView.size()) + " bookmarks");
        return t;
    }

    // Draws what the last step changed, as the window would before the user sees it; returns the
    // cells that the list asked for.
    long redraw() {
#ifdef _WIN32
        gCellsAsked = 0;
        RedrawWindow(main_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return gCellsAsked;
#else
        return 0;
#endif
    }

    // Handles whatever the window system queued between timed steps.
    void pump() {
#ifdef _WIN32
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
#endif
    }

    // Whether redraw() reports the cells drawn: only with the Win32 views.
    static bool drawsCells() {
#ifdef _WIN32
        return true;
#else
        return false;
#endif
    }

    // The rows that the list window holds: the model's count natively.
    int viewRows() const {
#ifdef _WIN32
        return static_cast<int>(SendMessageA(gList, LVM_GETITEMCOUNT, 0, 0));
#else
        return form->lvwBookmarks.rowCount();
#endif
    }

    void select(const std::string& group) {
        const int index = form->comboGroup.indexOf(group);
        if (index < 0) fail("no group " + group + " in the selector");
        form->comboGroup.setItemIndex(index);
    }

    // Removes the rows of that address from both lists, without saving: undoes an add between runs.
    void removeAddress(const std::string& address) {
        std::vector<Bookmark> kept;
        for (const Bookmark& b : form->MainView.all())
            if (b.site != address) kept.push_back(b);
        form->MainView.assign(std::move(kept));
        for (int i = form->lvwBookmarks.rowCount() - 1; i >= 0; --i)
            if (form->lvwBookmarks.row(i)[0] == address) form->lvwBookmarks.deleteRow(i);
    }

    LoadResult readStore() { return BookmarkStore(svc.registry).load(key_); }

    Services svc;
    std::unique_ptr<TfrmMain> form;

private:
    const VaultKey& key_;
#ifdef _WIN32
    HWND main_ = nullptr;
#endif
};

void checkSorted(const ui::ListView& list, int column, bool descending) {
    for (int i = 1; i < list.rowCount(); ++i) {
        const std::string_view a = list.row(i - 1)[static_cast<std::size_t>(column)],
                               b = list.row(i)[static_cast<std::size_t>(column)];
        if (descending ? lessIgnoringCase(a, b) : lessIgnoringCase(b, a))
            fail("the list is not sorted by column " + std::to_string(column) + " at row " + std::to_string(i));
    }
}

// ---- Search ----

// A keystroke in the search box against a refill of the same rows, in the same run: each keystroke
// refilters all 10,000 bookmarks from their folded texts (folded once, at the first search). Each is
// timed the first time after other work and again after the same work, as the refills are.
void benchSearch(Vault& v) {
    TfrmMain& f = *v.form;
    v.select("<All>");
    v.pump();
    const auto refill = [&] {
        v.pump();
        return millisecondsOf([&] {
            f.comboGroupChange(false);
            v.redraw();
        });
    };
    const auto keystroke = [&](const char* typed, std::size_t expected) {
        v.pump();
        const double t = millisecondsOf([&] {
            f.edtSearch.textFromView(typed);
            v.redraw();
        });
        if (expected && static_cast<std::size_t>(f.lvwBookmarks.rowCount()) != expected)
            fail(std::string("the search for ") + typed + " showed " + std::to_string(f.lvwBookmarks.rowCount()) +
                 " rows instead of " + std::to_string(expected));
        return t;
    };
    const double first = keystroke("w", 0); // folds every bookmark
    std::vector<double> refills, all, few;
    std::size_t found = 0;
    for (int run = 0; run < gRuns; ++run) {
        // Both find every bookmark (each address begins with "https://www."), so each keystroke refills
        // the list with the rows of a refill for <All>.
        all.push_back(keystroke(run % 2 ? "www" : "ww", kBookmarks));
        all.push_back(keystroke(run % 2 ? "https" : "http", kBookmarks));
        few.push_back(keystroke(run % 2 ? "bench.user" : "bench.use", 0));
        found = static_cast<std::size_t>(f.lvwBookmarks.rowCount());
        // The refills as the keystrokes come: the first after other work (Esc ending the search refills
        // the list), then one after the same work. The first of either kind takes longer, since the heap
        // and the caches hold what the other work left.
        v.pump();
        refills.push_back(millisecondsOf([&] {
            f.clearSearch();
            v.redraw();
        }));
        if (static_cast<std::size_t>(f.lvwBookmarks.rowCount()) != kBookmarks) fail("Esc did not show every bookmark");
        refills.push_back(refill());
    }
    std::printf("\nSearch: a keystroke in the search box over %s bookmarks (median of %d)\n", count(kBookmarks).c_str(),
                gRuns);
    line("first keystroke, folding every bookmark", ms(first));
    line("refill for <All> (" + count(kBookmarks) + " rows)", ms(median(refills)));
    line("keystroke finding all " + count(kBookmarks) + " rows", ms(median(all)));
    line("keystroke finding " + count(found) + " rows", ms(median(few)));
    line("keystroke / refill of the same rows", ratio(median(all) / median(refills)), "<= 1.25 x",
         median(all) <= 1.25 * median(refills));
}

// ---- Refill and sort ----

// Returns the median refill for <All>.
double benchLists(Vault& v) {
    TfrmMain& f = *v.form;
    std::size_t inWork = 0;
    for (const Bookmark& b : f.MainView.all()) inWork += b.group == "Work";

    // A refill as the selector's change runs it (the group shown is recorded too), then drawn.
    auto refill = [&](const char* group) {
        v.select(group);
        v.pump();
        long cells = 0;
        const double t = millisecondsOf([&] {
            f.comboGroupChange(true);
            cells = v.redraw();
        });
        const std::size_t expected = std::strcmp(group, "<All>") == 0 ? kBookmarks : inWork;
        if (static_cast<std::size_t>(f.lvwBookmarks.rowCount()) != expected ||
            static_cast<std::size_t>(v.viewRows()) != expected)
            fail(std::string("refilling for ") + group + " showed " + std::to_string(f.lvwBookmarks.rowCount()) +
                 " rows (the list window " + std::to_string(v.viewRows()) + ") instead of " + std::to_string(expected));
        if (v.drawsCells() && cells == 0) fail("the list window drew no cell");
        return t;
    };
    // A click on another column than the one sorted by: an ascending sort of all rows by it.
    auto sort = [&] {
        const int column = (f.lvwBookmarks.sortColumn() + 1) % 5;
        v.pump();
        const double t = millisecondsOf([&] {
            f.lvwBookmarks.columnClicked(column);
            v.redraw();
        });
        if (f.lvwBookmarks.sortColumn() != column || f.lvwBookmarks.sortDescending()) fail("the click did not sort");
        checkSorted(f.lvwBookmarks, column, false);
        return t;
    };

    std::vector<double> all, work, sorts;
    for (int run = 0; run < gRuns; ++run) {
        work.push_back(refill("Work"));
        all.push_back(refill("<All>"));
        sorts.push_back(sort());
    }
    std::printf("\nLists: the visible list refilled from the master list of %s, and sorted (median of %d)\n",
                count(kBookmarks).c_str(), gRuns);
    line("refill for <All> (" + count(kBookmarks) + " rows)", ms(median(all)), "< 50 ms", median(all) < 50);
    line("refill for one group (" + count(inWork) + " rows)", ms(median(work)), "< 50 ms", median(work) < 50);
    line("sort " + count(kBookmarks) + " rows by a column", ms(median(sorts)), "< 50 ms", median(sorts) < 50);

#ifdef _WIN32
    // The same steps with the list's view detached (the models' work alone), and the view's two
    // steps alone: LVM_SETITEMCOUNT, which every change of the rows sends, and drawing the list.
    std::vector<double> allModel, workModel, sortModel, setCount, draws, framedDraws;
    long cells = 0;
    ui::ControlView* view = f.lvwBookmarks.view();
    for (int run = 0; run < gRuns; ++run) {
        f.lvwBookmarks.attach(nullptr);
        for (const char* group : {"Work", "<All>"}) {
            v.select(group);
            (std::strcmp(group, "<All>") == 0 ? allModel : workModel).push_back(millisecondsOf([&] {
                f.comboGroupChange(true);
            }));
        }
        const int column = (f.lvwBookmarks.sortColumn() + 1) % 5;
        sortModel.push_back(millisecondsOf([&] { f.lvwBookmarks.columnClicked(column); }));
        f.lvwBookmarks.attach(view);
        f.comboGroupChange(false); // the view catches up
        v.redraw();
        v.pump();
        const int rows = f.lvwBookmarks.rowCount();
        setCount.push_back(millisecondsOf([&] { SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL); }));
        v.redraw();
        v.pump();
        draws.push_back(millisecondsOf([&] {
            InvalidateRect(gList, nullptr, FALSE);
            cells = v.redraw();
        }));
        v.pump();
        framedDraws.push_back(millisecondsOf([&] {
            RedrawWindow(gList, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
            v.redraw();
        }));
    }
    // The view's steps of a refill, each alone on the list window: a new count (from the group's rows to
    // all and back), clearing a selection that holds no row, and putting the sort mark on the header again.
    std::vector<double> newCount, clearNone, sortMark, held, noInvalidate, redrawToggle, unseen, scrollDrawn,
        scrollHeld, locked, hidden, allAtOnce, oneByOne, heldAtOnce, heldOneByOne, sent, toOwn;
    long notifiedAtOnce = 0;
    for (int run = 0; run < gRuns; ++run) {
        v.pump();
        for (const int rows : {static_cast<int>(inWork), static_cast<int>(kBookmarks)})
            newCount.push_back(millisecondsOf([&] { SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL); }));
        v.redraw();
        for (const int rows : {static_cast<int>(inWork), static_cast<int>(kBookmarks)})
            held.push_back(millisecondsOf([&] {
                SendMessageA(gList, WM_SETREDRAW, FALSE, 0);
                SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
                SendMessageA(gList, WM_SETREDRAW, TRUE, 0);
            }));
        v.redraw();
        for (const int rows : {static_cast<int>(inWork), static_cast<int>(kBookmarks)})
            noInvalidate.push_back(millisecondsOf(
                [&] { SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL); }));
        v.redraw();
        for (const int rows : {static_cast<int>(inWork), static_cast<int>(kBookmarks)})
            unseen.push_back(millisecondsOf([&] {
                const LONG style = GetWindowLongA(gList, GWL_STYLE);
                SetWindowLongA(gList, GWL_STYLE, style & ~WS_VISIBLE);
                SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
                SetWindowLongA(gList, GWL_STYLE, style);
                RedrawWindow(gList, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
            }));
        v.redraw();
        for (const int rows : {static_cast<int>(inWork), static_cast<int>(kBookmarks)})
            locked.push_back(millisecondsOf([&] {
                LockWindowUpdate(gList);
                SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
                LockWindowUpdate(nullptr);
            }));
        v.redraw();
        for (const int rows : {static_cast<int>(inWork), static_cast<int>(kBookmarks)})
            hidden.push_back(millisecondsOf([&] {
                const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
                SetWindowPos(gList, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
                SendMessageA(gList, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
                SetWindowPos(gList, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
                RedrawWindow(gList, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
            }));
        v.redraw();
        if (run == 0) {
            // Every row selected at once, and one by one, with the list hidden (the count is all rows now):
            // under Wine the list goes through the rows one by one in both (once: it takes seconds).
            const int n = static_cast<int>(SendMessageA(gList, LVM_GETITEMCOUNT, 0, 0));
            const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
            LVITEMA sel{};
            sel.stateMask = LVIS_SELECTED;
            SetWindowPos(gList, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
            sel.state = LVIS_SELECTED;
            gNotified = 0;
            allAtOnce.push_back(millisecondsOf([&] {
                SendMessageA(gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
            }));
            notifiedAtOnce = gNotified;
            sel.state = 0;
            SendMessageA(gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
            sel.state = LVIS_SELECTED;
            oneByOne.push_back(millisecondsOf([&] {
                for (int i = 0; i < n; ++i)
                    SendMessageA(gList, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sel));
            }));
            sel.state = 0;
            SendMessageA(gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
            // The same held as well (WM_SETREDRAW) and sent to the list's own procedure, past the
            // subclass, as the view's sync does; and one message each way.
            const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrA(gList, GCLP_WNDPROC));
            SendMessageA(gList, WM_SETREDRAW, FALSE, 0);
            sel.state = LVIS_SELECTED;
            heldAtOnce.push_back(millisecondsOf([&] {
                CallWindowProcA(own, gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
            }));
            sel.state = 0;
            CallWindowProcA(own, gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
            sel.state = LVIS_SELECTED;
            heldOneByOne.push_back(millisecondsOf([&] {
                for (int i = 0; i < n; ++i)
                    CallWindowProcA(own, gList, LVM_SETITEMSTATE, static_cast<WPARAM>(i),
                                    reinterpret_cast<LPARAM>(&sel));
            }));
            sel.state = 0;
            CallWindowProcA(own, gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
            SendMessageA(gList, WM_SETREDRAW, TRUE, 0);
            sent.push_back(millisecondsOf([&] {
                for (int i = 0; i < 1000; ++i) SendMessageA(gList, LVM_GETITEMCOUNT, 0, 0);
            }));
            toOwn.push_back(millisecondsOf([&] {
                for (int i = 0; i < 1000; ++i) CallWindowProcA(own, gList, LVM_GETITEMCOUNT, 0, 0);
            }));
            SetWindowPos(gList, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
            f.comboGroupChange(false);
            v.redraw();
        }
        for (const BOOL redraw : {TRUE, FALSE}) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE;
            si.nMax = 500 + run;
            si.nPage = 20;
            (redraw ? scrollDrawn : scrollHeld).push_back(millisecondsOf([&] {
                SetScrollInfo(gList, SB_VERT, &si, redraw);
            }));
        }
        v.redraw();
        redrawToggle.push_back(millisecondsOf([&] {
            SendMessageA(gList, WM_SETREDRAW, FALSE, 0);
            SendMessageA(gList, WM_SETREDRAW, TRUE, 0);
        }));
        v.redraw();
        LVITEMA none{};
        none.stateMask = LVIS_SELECTED;
        clearNone.push_back(millisecondsOf(
            [&] { SendMessageA(gList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none)); }));
        HWND header = ListView_GetHeader(gList);
        sortMark.push_back(millisecondsOf([&] {
            for (int i = 0; i < 5; ++i) {
                HDITEMA h{};
                h.mask = HDI_FORMAT | HDI_IMAGE;
                SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
                SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&h));
            }
        }));
        v.redraw();
    }
    std::printf("  where the time goes (median of %d):\n", gRuns);
    line("  refill for <All>, the models alone", ms(median(allModel)));
    line("  refill for one group, the models alone", ms(median(workModel)));
    line("  sort, the model alone", ms(median(sortModel)));
    line("  LVM_SETITEMCOUNT, the same count again", ms(median(setCount)));
    line("  drawing the list (" + std::to_string(cells) + " cells asked for)", ms(median(draws)));
    line("  LVM_SETITEMCOUNT, a new count", ms(median(newCount)));
    line("  LVM_SETITEMCOUNT, a new count, drawing held", ms(median(held)));
    line("  LVM_SETITEMCOUNT, a new count, LVSICF_NOINVALIDATEALL", ms(median(noInvalidate)));
    line("  WM_SETREDRAW off and on alone", ms(median(redrawToggle)));
    line("  LVM_SETITEMCOUNT, a new count, WS_VISIBLE off", ms(median(unseen)));
    line("  LVM_SETITEMCOUNT, a new count, LockWindowUpdate", ms(median(locked)));
    line("  LVM_SETITEMCOUNT, a new count, hidden", ms(median(hidden)));
    line("  every row selected, hidden: at once (-1), once (" + std::to_string(notifiedAtOnce) + " notifications)",
         ms(median(allAtOnce)));
    line("  every row selected, hidden: one by one, once", ms(median(oneByOne)));
    line("  every row selected, held and hidden, to its own procedure: at once", ms(median(heldAtOnce)));
    line("  every row selected, held and hidden, to its own procedure: one by one", ms(median(heldOneByOne)));
    line("  LVM_GETITEMCOUNT x 1,000, sent through the list's subclass", ms(median(sent)));
    line("  LVM_GETITEMCOUNT x 1,000, to the list's own procedure", ms(median(toOwn)));
    line("  SetScrollInfo, drawn", ms(median(scrollDrawn)));
    line("  SetScrollInfo, not drawn", ms(median(scrollHeld)));
    line("  LVM_SETITEMSTATE -1, no row selected", ms(median(clearNone)));
    line("  the sort mark again (HDM_SETITEM x 5)", ms(median(sortMark)));
    line("  drawing the list with its frame (the scroll bar)", ms(median(framedDraws)));
    // A refill with a new count draws the list whole, its scroll bar included.
    const double drawing = median(framedDraws);
    line("refill for <All> / (models + drawing)", ratio(median(all) / (median(allModel) + drawing)), "<= 1.25 x",
         median(all) <= 1.25 * (median(allModel) + drawing));
    line("refill for one group / (models + drawing)", ratio(median(work) / (median(workModel) + drawing)), "<= 1.25 x",
         median(work) <= 1.25 * (median(workModel) + drawing));
    line("  the same against the rows' drawing alone", ratio(median(all) / (median(allModel) + median(draws))) + ", " +
                                                           ratio(median(work) / (median(workModel) + median(draws))));
#endif
    // Back to the order the vault starts in.
    while (f.lvwBookmarks.sortColumn() != 0 || f.lvwBookmarks.sortDescending()) f.lvwBookmarks.columnClicked(0);
    return median(all);
}

// ---- The log-in against its parts ----

// The two parts of a log-in that run side by side, each timed alone: the key derivation and the listing
// of the stored values.
struct LogInParts {
    double kdf = 0, listing = 0;
};

LogInParts logInPartsAlone(Vault& v, const std::string& verifier) {
    LogInParts p;
    bool right = false;
    p.kdf = millisecondsOf([&] { right = static_cast<bool>(unlockVerifier(kPassword, verifier)); });
    if (!right) fail("unlockVerifier refused the password of the store");
    const std::string bookmarks = std::string(kVaultKey) + "\\Bookmarks";
#ifdef _WIN32
    (void)v;
    p.listing = bareEnumerate(bookmarks, kBookmarks);
#else
    std::size_t seen = 0;
    p.listing = millisecondsOf([&] {
        v.svc.registry.openKey(RootKey::CurrentUser, bookmarks, false)
            ->forEachValue([&](const std::string&, const std::optional<std::string>&) { ++seen; });
    });
    if (seen != kBookmarks) fail("the listing saw " + std::to_string(seen) + " values");
#endif
    return p;
}

// The log-in derives the key while it lists the stored values, then opens them and refills the list:
// each log-in is set against the larger of its two parts, each timed alone right after it (so that a
// machine whose load changes between runs moves both alike), and the refill.
void benchLogIn(Vault& v, const std::vector<double>& logIns, const std::vector<LogInParts>& parts, double refill) {
    std::vector<double> kdfs, listings, bounds, ratios;
    std::string spread;
    for (std::size_t i = 0; i < logIns.size(); ++i) {
        kdfs.push_back(parts[i].kdf);
        listings.push_back(parts[i].listing);
        bounds.push_back(1.25 * std::max(parts[i].kdf, parts[i].listing) + refill);
        ratios.push_back(logIns[i] / bounds.back());
        spread += (spread.empty() ? "" : ", ") + ratio(ratios.back());
    }
    const double kdf = median(kdfs), listing = median(listings), logIn = median(logIns);
    const int runs = static_cast<int>(logIns.size());
    std::printf("\nLog-in against its parts, each alone right after each log-in (median of %d)\n", runs);
    line("unlockVerifier", ms(kdf));
#ifdef _WIN32
    line("bare RegEnumValueA x " + count(kBookmarks) + " of the store", ms(listing));
#else
    line("forEachValue x " + count(kBookmarks) + " of the store", ms(listing));
#endif
    line("refill for <All>", ms(refill));
    line("log in / (1.25 x larger part + refill)", ratio(median(ratios)), "<= 1.00 x", median(ratios) <= 1.0);
    line("  each run", spread);
    line("  log in, against its median bound", ms(logIn), "<= " + ms(median(bounds)));

    // The vault's steps of a log-in in a session of their own: the check (the key derived while the
    // values are listed) and the load (opening them); the rest is the window's.
    std::vector<double> checks, loads;
    const int sessionRuns = std::min(runs, 3); // each derivation takes about half a second
    for (int run = 0; run < sessionRuns; ++run) {
        VaultSession session(v.svc.registry);
        session.open();
        VaultSession::Check check = VaultSession::Check::Wrong;
        checks.push_back(millisecondsOf([&] { check = session.checkPassword(kPassword); }));
        if (check != VaultSession::Check::Right) fail("the session refused the password of the store");
        VaultSession::Loaded loaded;
        loads.push_back(millisecondsOf([&] { loaded = session.load(); }));
        if (loaded.failure || loaded.bookmarks.size() != kBookmarks) fail("the session did not load the store whole");
    }
    std::printf("  where the time goes (median of %d):\n", sessionRuns);
    line("  checkPassword: Argon2id while listing", ms(median(checks)));
    line("  load: opening the values", ms(median(loads)));
    line("  the rest: the lists, the full view", ms(logIn - median(checks) - median(loads)));
}

// The store's values of these bookmarks as the store writes them: their names and sealed texts.
std::pair<std::vector<std::string>, std::vector<std::string>> sealedValues(const VaultKey& key,
                                                                           const StoreContents& c) {
    std::vector<std::string> names, sealed;
    ValueCipher cipher(key);
    for (std::size_t i = 0; i < c.bookmarks.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Favorite%05zu", i);
        names.push_back(name);
        sealed.push_back(cipher.seal("Favorite", recordText(c.bookmarks[i])));
    }
    return {std::move(names), std::move(sealed)};
}

// ---- Adding one bookmark ----

void benchAdd(Vault& v, const VaultKey& key, const StoreContents& c) {
    TfrmMain& f = *v.form;
    Bookmark added{"https://www.bench-added.example/new/?id=1", "added by the benchmark", "bench.user@example.net",
                   "Add!Pass#2024xy", "Work"};
    v.select("Work");
    f.comboGroupChange(false);
    v.svc.dialogs.fill = [&](ui::Form& form) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(form);
        d.edtSiteAddress.setText(added.site);
        d.edtSiteDesc.setText(added.description);
        d.edtUserName.setText(added.userName);
        d.edtPassword.setText(added.password);
        d.btnOK.click();
    };
#ifdef _WIN32
    // The bare baseline: the store's 10,000 values, sealed, written one by one into a fresh key.
    const auto [names, sealed] = sealedValues(key, c);
    std::vector<double> bare;
#else
    (void)key;
    (void)c;
#endif
    std::vector<double> adds, saves;
    const int visibleBefore = f.lvwBookmarks.rowCount();
    for (int run = 0; run < gRuns; ++run) {
        v.pump();
        adds.push_back(millisecondsOf([&] {
            f.btnAddClick();
            v.redraw();
        }));
        if (f.MainView.size() != kBookmarks + 1 || f.MainView.all().back() != added ||
            f.lvwBookmarks.rowCount() != visibleBefore + 1 || v.viewRows() != visibleBefore + 1)
            fail("the add did not put the bookmark into both lists");
        if (run == 0) {
            LoadResult r = v.readStore();
            if (r.failure || !r.keptBookmarks.empty() || r.bookmarks.size() != kBookmarks + 1 ||
                r.bookmarks.back() != added)
                fail("the store read back after the add holds " + std::to_string(r.bookmarks.size()) + " bookmarks");
        }
        // The add's save alone, of the same 10,001 bookmarks.
        saves.push_back(millisecondsOf([&] { f.savebookmarks(); }));
        // Each run adds to a store of 10,000 in step with the lists, as after a log-in.
        v.removeAddress(added.site);
        f.savebookmarks();
#ifdef _WIN32
        bare.push_back(bareWrite(kBareKey, names, sealed, names.size()));
#endif
    }
    v.svc.dialogs.fill = nullptr;
    if (v.svc.dialogs.modals != gRuns) fail("the add dialog was not opened once per add");
    f.savebookmarks(); // the store of 10,000 again
#ifdef _WIN32
    deleteTree("Software\\Quillory Bench");
#endif
    const double add = median(adds), save = median(saves);
    std::printf("\nAdding one bookmark to %s: the add dialog's OK, both lists, the store's write (median of %d)\n",
                count(kBookmarks).c_str(), gRuns);
    line("btnAddClick, store of " + count(kBookmarks), ms(add));
#ifdef _WIN32
    const double write = median(bare);
    line("bare RegSetValueExA x " + count(kBookmarks), ms(write));
    line("add / bare write", ratio(add / write), "<= 1.25 x", add / write <= 1.25);
#endif
    // An add writes one value when the store is in step with the lists; a whole save, for comparison:
    std::printf("  for comparison (median of %d):\n", gRuns);
    line("  savebookmarks, the whole store of " + count(kBookmarks + 1), ms(save));
#ifdef _WIN32
    line("  savebookmarks / bare write", ratio(save / write));
#endif
}

// ---- Moving a group's bookmarks through the clipboard ----

// Cut every bookmark of one group and paste them into another, back and forth: the paste finds and
// removes each cut bookmark's source in the master list and saves the whole store.
void benchPaste(Vault& v) {
    TfrmMain& f = *v.form;
    const char* groups[] = {"Work", "Travel"};
    auto move = [&](const char* from, const char* to) {
        v.select(from);
        f.comboGroupChange(false);
        const int rows = f.lvwBookmarks.rowCount();
        f.SelectAll1Click();
        f.Cut1Click();
        v.select(to);
        f.comboGroupChange(false);
        const int before = f.lvwBookmarks.rowCount();
        v.pump();
        const double t = millisecondsOf([&] {
            f.Paste1Click();
            v.redraw();
        });
        if (f.lvwBookmarks.rowCount() != before + rows || f.MainView.size() != kBookmarks)
            fail(std::string("the paste did not move the bookmarks of ") + from + " to " + to);
        return std::pair{t, rows};
    };
    std::vector<double> pastes, saves, refills, selections;
    int moved = 0;
    for (int run = 0; run < gRuns; ++run) {
        auto [t, rows] = move(groups[run % 2], groups[(run + 1) % 2]);
        pastes.push_back(t);
        moved = rows;
        saves.push_back(millisecondsOf([&] { f.savebookmarks(); }));
        // The list's two steps of the paste again, each drawn: the group's refill (which clears the
        // selection), then the pasted rows selected, the first made current.
        std::vector<int> pasted;
        for (int r = 0; r < f.lvwBookmarks.rowCount(); ++r)
            if (f.lvwBookmarks.isSelected(r)) pasted.push_back(r);
        v.pump();
        refills.push_back(millisecondsOf([&] {
            f.comboGroupChange(false);
            v.redraw();
        }));
        selections.push_back(millisecondsOf([&] {
            f.lvwBookmarks.selectRows(pasted);
            v.redraw();
        }));
    }
    if (gRuns % 2 != 0) move("Travel", "Work"); // back to the store the other steps expect
    const double paste = median(pastes), save = median(saves);
    std::printf("\nMoving %s bookmarks to another group: cut, then paste (median of %d)\n", count(moved).c_str(),
                gRuns);
    line("Paste1Click, the whole save included", ms(paste));
    line("  savebookmarks alone, for comparison", ms(save));
    line("  the group's refill in the list alone, drawn", ms(median(refills)));
    line("  selecting the " + count(moved) + " pasted rows in the list alone, drawn", ms(median(selections)));
    line("  the rest: reading the block, the master list", ms(paste - save - median(refills) - median(selections)));
    line("paste / whole save", ratio(paste / save), "<= 1.5 x", paste / save <= 1.5);
}

// ---- Pasting a copy block of many bookmarks ----

// The bare baseline of a paste: n sealed values of the bookmarks' size written one by one into a fresh
// key, through the registry alone (on Windows RegSetValueExA, natively the in-memory registry).
double bareWrites(Vault& v, const std::vector<std::string>& names, const std::vector<std::string>& sealed) {
#ifdef _WIN32
    (void)v;
    return bareWrite(kBareKey, names, sealed, names.size());
#else
    v.svc.registry.deleteKey(RootKey::CurrentUser, kBareKey);
    auto key = v.svc.registry.openKey(RootKey::CurrentUser, kBareKey, true);
    return millisecondsOf([&] {
        for (std::size_t i = 0; i < names.size(); ++i) key->writeString(names[i], sealed[i]);
    });
#endif
}

// A copy block of 10,000 bookmarks pasted into a group of an empty vault, as a user moves a vault in:
// the rows reach both lists and the store (a whole save of 10,000), against the bare writes of as
// many values of the same size in the same run. Then the same block into the vault of 10,000, against
// its whole save of 20,000.
void benchPasteCopy(Vault& v, const VaultKey& key, const StoreContents& c) {
    TfrmMain& f = *v.form;
    const auto [names, sealed] = sealedValues(key, c);
    if (!v.svc.clipboard.setText(copyBlock(c.bookmarks))) fail("the clipboard did not take the copy block");
    const int runs = std::min(gRuns, 5);
    auto paste = [&](std::size_t had) {
        v.select("Work");
        f.comboGroupChange(false);
        const int before = f.lvwBookmarks.rowCount();
        v.pump();
        const double t = millisecondsOf([&] {
            f.Paste1Click();
            v.redraw();
        });
        if (f.MainView.size() != had + kBookmarks ||
            f.lvwBookmarks.rowCount() != before + static_cast<int>(kBookmarks) ||
            v.viewRows() != f.lvwBookmarks.rowCount() || f.lvwBookmarks.selectedCount() != static_cast<int>(kBookmarks))
            fail("the paste did not put the " + count(kBookmarks) + " bookmarks into both lists");
        return t;
    };
    auto restore = [&](std::size_t n) {
        f.MainView.assign({c.bookmarks.begin(), c.bookmarks.begin() + static_cast<std::ptrdiff_t>(n)});
        f.comboGroupChange(false);
        f.savebookmarks();
    };
    std::vector<double> intoEmpty, bare, intoFull, fullSaves, reads, emptySaves, selections, adds;
    for (int run = 0; run < runs; ++run) {
        restore(0);
        intoEmpty.push_back(paste(0));
        if (run == 0 && v.readStore().bookmarks.size() != kBookmarks) fail("the store lacks the pasted bookmarks");
        emptySaves.push_back(millisecondsOf([&] { f.savebookmarks(); }));
        // The list's two steps of that paste again, each drawn: the rows added to the empty list in one
        // step, then every row selected, the first made current.
        std::vector<ui::ListView::Row> rows;
        for (int r = 0; r < f.lvwBookmarks.rowCount(); ++r) rows.push_back(f.lvwBookmarks.row(r));
        std::vector<int> all(rows.size());
        for (std::size_t r = 0; r < all.size(); ++r) all[r] = static_cast<int>(r);
        f.lvwBookmarks.clear();
        v.redraw();
        v.pump();
        adds.push_back(millisecondsOf([&] {
            f.lvwBookmarks.addRows(std::move(rows));
            v.redraw();
        }));
        selections.push_back(millisecondsOf([&] {
            f.lvwBookmarks.selectRows(all);
            v.redraw();
        }));
        reads.push_back(millisecondsOf([&] {
            if (!v.svc.clipboard.text()) fail("the clipboard lost its text");
        }));
        bare.push_back(bareWrites(v, names, sealed));
        restore(kBookmarks);
        intoFull.push_back(paste(kBookmarks));
        fullSaves.push_back(millisecondsOf([&] { f.savebookmarks(); }));
    }
    restore(kBookmarks); // the store the other steps expect
#ifdef _WIN32
    deleteTree("Software\\Quillory Bench");
#else
    v.svc.registry.deleteKey(RootKey::CurrentUser, kBareKey);
#endif
    const double empty = median(intoEmpty), write = median(bare), full = median(intoFull), fullSave = median(fullSaves);
    std::printf("\nPasting a copy block of %s bookmarks into a group (median of %d)\n", count(kBookmarks).c_str(),
                runs);
    line("Paste1Click into an empty vault, save included", ms(empty));
#ifdef _WIN32
    line("bare RegSetValueExA x " + count(kBookmarks), ms(write));
#else
    line("bare writes x " + count(kBookmarks) + " (in-memory registry)", ms(write));
#endif
    line("paste / bare writes", ratio(empty / write), "<= 3 x", empty / write <= 3);
    line("  its whole save of " + count(kBookmarks) + " alone", ms(median(emptySaves)));
    line("  reading the clipboard's text alone", ms(median(reads)));
    line("  the " + count(kBookmarks) + " rows added to the list alone, drawn", ms(median(adds)));
    line("  selecting them in the list alone, drawn", ms(median(selections)));
    line("Paste1Click into the vault of " + count(kBookmarks), ms(full));
    line("  its whole save of " + count(2 * kBookmarks) + " alone", ms(fullSave));
    line("  paste / whole save", ratio(full / fullSave));
}

#ifdef _WIN32
// ---- Capture from the browsers ----

// Results of timed work go here, so that the compiler cannot drop the work.
volatile std::size_t gSink = 0;
void keep(std::size_t x) { gSink = gSink + x; }

// One qlfakebrowser.exe serving a DDE service, ended by closing its window (or killed) when done.
class FakeBrowser {
public:
    FakeBrowser(const std::string& exe, const std::string& service, const std::string& reply) {
        std::string quoted = "\"";
        for (char ch : reply) quoted += ch == '"' ? std::string("\\\"") : std::string(1, ch);
        quoted += '"';
        std::string command = "\"" + exe + "\" " + service + " " + quoted;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
            fail("cannot start " + exe);
        const std::string caption = "qlfakebrowser " + service;
        for (int waited = 0; !(window_ = FindWindowA("QlFakeBrowser", caption.c_str())); waited += 50) {
            if (waited >= 30000 || WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0) {
                end();
                fail("the fake browser " + service + " did not come up");
            }
            Sleep(50);
        }
    }
    ~FakeBrowser() { end(); }
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    void end() {
        if (!pi_.hProcess) return;
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        pi_ = {};
        window_ = nullptr;
    }

private:
    PROCESS_INFORMATION pi_{};
    HWND window_ = nullptr;
};

std::string besideThisProgram(const std::string& relative) {
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.rfind('\\') + 1) + relative;
}

struct Page {
    const char* service;
    const char* address;
    const char* title;
};
const Page kPages[] = {{"Netscape", "https://www.example.org/from-netscape/page.html", "A page, open in Netscape"},
                       {"IExplore", "https://www.example.org/from-iexplore/page.html", "A page, open in Explorer"}};

// capture() as the add-bookmark hot key runs it; returns the median time. With pages, the chooser
// is ticked for every page and confirmed at once, and each page must land in both lists.
double timeCapture(Vault& v, bool withPages) {
    TfrmMain& f = *v.form;
    std::vector<double> times;
    for (int run = 0; run < gRuns; ++run) {
        const int rowsBefore = static_cast<int>(f.MainView.size());
        const int modalsBefore = v.svc.dialogs.modals;
        v.pump();
        times.push_back(millisecondsOf([&] {
            f.capture();
            v.redraw();
        }));
        if (withPages) {
            if (static_cast<int>(f.MainView.size()) != rowsBefore + 2 || v.svc.dialogs.modals != modalsBefore + 1)
                fail("the capture added " + std::to_string(static_cast<int>(f.MainView.size()) - rowsBefore) +
                     " bookmarks of two browsers");
            if (run == 0 && v.readStore().bookmarks.size() != static_cast<std::size_t>(rowsBefore) + 2)
                fail("the store read back after the capture lacks its pages");
            for (const Page& p : kPages) {
                if (f.findmasterrow({p.address, p.title, "", "", f.comboGroup.text()}) < 0)
                    fail(std::string("the capture did not add the page of ") + p.service);
                v.removeAddress(p.address);
            }
            f.savebookmarks(); // each run captures into the same store, in step with the lists
        } else if (static_cast<int>(f.MainView.size()) != rowsBefore || v.svc.dialogs.modals != modalsBefore) {
            fail("the capture without browsers changed the list");
        }
    }
    return median(times);
}

void benchCapture(Vault& v, const StoreContents& c) {
    TfrmMain& f = *v.form;
    f.settings.messages = false; // no "has been added" box
    v.select("Work");
    f.comboGroupChange(false);
    v.svc.dialogs.fill = [](ui::Form& form) {
        auto& d = dynamic_cast<TfrmBoth&>(form);
        for (ui::CheckBox* box : {&d.CheckBox1, &d.CheckBox2, &d.CheckBox3})
            if (box->visible()) box->setChecked(true);
        d.btnOK.click();
    };
    const std::string exe = besideThisProgram("..\\tests\\fakes\\qlfakebrowser.exe");
    std::printf("\nCapture: capture() with the real DDE client and window scan (median of %d)\n", gRuns);

    double dde = 0, scan = 0, save = 0, large = 0, small = 0;
    {
        std::vector<std::unique_ptr<FakeBrowser>> browsers;
        for (const Page& p : kPages)
            browsers.push_back(std::make_unique<FakeBrowser>(
                exe, p.service, std::string("\"") + p.address + "\",\"" + p.title + "\",\"\""));
        // The parts alone: both DDE requests, the scan of the top-level windows, one save.
        dde = medianOf(gRuns, [&] {
            for (const Page& p : kPages)
                if (!v.svc.dde.request(p.service, "WWW_GetWindowInfo", "0xFFFFFFFF", 10000).data)
                    fail(std::string("no reply from the fake browser ") + p.service);
        });
        scan = medianOf(gRuns, [&] { keep(v.svc.windows.topLevelCaptions().size()); });
        save = medianOf(gRuns, [&] { f.savebookmarks(); });
        large = timeCapture(v, true);

        // The same with a store of 100 bookmarks, the first of the 10,000.
        f.MainView.assign({c.bookmarks.begin(), c.bookmarks.begin() + 100});
        f.comboGroupChange(false);
        f.savebookmarks();
        small = timeCapture(v, true);
    }
    // The browsers are gone: no DDE server answers.
    const double none = timeCapture(v, false);
    v.svc.dialogs.fill = nullptr;

    line("two browsers, store of " + count(kBookmarks), ms(large), "< 300 ms", large < 300);
    line("two browsers, store of 100", ms(small), "< 300 ms", small < 300);
    line("no browser running", ms(none), "< 300 ms", none < 300);
    std::printf("  where the time goes (median of %d):\n", gRuns);
    line("  the two DDE requests alone", ms(dde));
    line("  the scan of the top-level windows alone", ms(scan));
    line("  savebookmarks, the whole store of " + count(kBookmarks) + " (a capture appends instead)", ms(save));
}

#endif

int run(bool overwriteVault) {
#ifdef _WIN32
    // The store's keys are fixed, so this runs only in a registry that may be overwritten.
    if (keyExists(kVaultKey) && !overwriteVault)
        fail("a vault exists in this registry; run in a scratch Wine prefix (scripts/bench.sh does) "
             "with --overwrite-vault");
#else
    (void)overwriteVault;
#endif
    cryptoInit();
    const StoreContents contents = makeContents(kBookmarks);
    NewVerifier verifier = makeVerifier(kPassword);
    // The store as a user's vault holds it, written before the vault starts.
    auto writeStore = [&](Vault& vault) {
        BookmarkStore store(vault.svc.registry);
        store.save(verifier.key, contents, &verifier.text);
        store.writeLastGroup(verifier.key, "<All>");
    };
    // A log-in happens once a run of the vault: each is timed in a vault of its own, the last one kept.
    const int logInRuns = std::min(gRuns, 5);
    std::vector<double> logIns;
    std::vector<LogInParts> parts;
    for (int run = 1; run < logInRuns; ++run) {
        Vault once(verifier.key);
        writeStore(once);
        logIns.push_back(once.logIn());
        parts.push_back(logInPartsAlone(once, verifier.text));
    }
    Vault v(verifier.key);
    writeStore(v);
    logIns.push_back(v.logIn());
    parts.push_back(logInPartsAlone(v, verifier.text));
    std::printf("Main window with %s bookmarks in %zu groups, logged in through the login panel (median of %d)\n",
                count(kBookmarks).c_str(), std::size(kGroups), logInRuns);
    const double logIn = median(logIns);
    line("log in: Argon2id, load, full view", ms(logIn));
    if (gPasteOnly) {
        benchPaste(v);
        benchPasteCopy(v, verifier.key, contents);
        return 0;
    }
    const double refill = benchLists(v);
    if (gLogInOnly) {
        benchLogIn(v, logIns, parts, refill);
        return 0;
    }
    benchSearch(v);
    if (gListsOnly) return 0;
    benchLogIn(v, logIns, parts, refill);
    benchAdd(v, verifier.key, contents);
    benchPaste(v);
    benchPasteCopy(v, verifier.key, contents);
#ifdef _WIN32
    benchCapture(v, contents);
    deleteTree(kVaultKey);
    deleteTree(kZovKey);
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool overwriteVault = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--overwrite-vault") == 0) {
            overwriteVault = true;
        } else if (std::strcmp(argv[i], "--paste") == 0) {
            gPasteOnly = true;
        } else if (std::strcmp(argv[i], "--lists") == 0) {
            gListsOnly = true;
        } else if (std::strcmp(argv[i], "--login") == 0) {
            gLogInOnly = true;
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            gRuns = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: ui_bench [--runs N] [--lists | --login | --paste] [--overwrite-vault]\n");
            return 2;
        }
    }
    return reportingErrors("ui_bench", [&] { return run(overwriteVault); });
}
