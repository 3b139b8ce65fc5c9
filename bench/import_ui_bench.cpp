// import_ui_bench: the import dialog's Netscape list filled with the 10,000 bookmarks of a profile's
// bookmark file, through the dialog's own code (the file read, its lines parsed, the rows sorted into
// the list and, on Windows, the list window drawn), beside what the same fill needs at the least: the
// parse alone and, on Windows, the bare list-view calls of a virtual list of as many rows (the count
// set and the list drawn, its cells answered from a plain array); then what the sort's keys cost, and
// for comparison a plain list view that holds and sorts its items itself. Natively the dialog has no
// views.
// Then the page of today's browsers filled from a Chrome Bookmarks file of 10,000 bookmarks (the profile
// found, the file read, its JSON walked, the rows sorted into the list and drawn) against parsing the
// same JSON alone into nlohmann-json's tree.
// The bookmarks and the cache live in the in-memory file system and registry. Figures are medians.

#include "bench_util.h"
#include <vault/import/chromium_test_writer.h>
#include <vault/import/netscape_bookmarks.h>
#include <vault/ui/frm_import.h>

#include <platform/text.h>

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>
#include <platform/memory/system_folders_memory.h>
#include <widgets/testing/scripted_host.h>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <widgets/win32/win32_ui.h>
#include <windows.h>

#include <commctrl.h>
#endif

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ql;
using namespace ql::bench;

int gRuns = 7;
constexpr int kBookmarks = 10000;
const char* const kFile = "C:\\NS\\john\\bookmark.htm";

// A bookmark file in the shape browsers write: 40 folders of 250 links each.
std::string bookmarkFile() {
    std::string f = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                    "charset=UTF-8\">\r\n<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n<DL><p>\r\n";
    for (int folder = 0; folder < 40; ++folder) {
        f += "    <DT><H3 ADD_DATE=\"1700000000\">Folder " + std::to_string(folder) + "</H3>\r\n    <DL><p>\r\n";
        for (int i = 0; i < kBookmarks / 40; ++i) {
            const std::string n = std::to_string(folder * 1000 + i);
            f += "        <DT><A HREF=\"https://www.site" + n + ".example/path/page.html?q=" + n +
                 "\" ADD_DATE=\"1700000000\">Site " + n + " &amp; its page</A>\r\n";
        }
        f += "    </DL><p>\r\n";
    }
    return f + "</DL><p>\r\n";
}

#ifdef _WIN32
// The bare virtual list: its cells come from this array.
std::vector<std::array<std::string, 3>> gBareRows;

LRESULT CALLBACK bareParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOA) {
        LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(lParam)->item;
        if ((item.mask & LVIF_TEXT) && item.iItem >= 0 && item.iItem < static_cast<int>(gBareRows.size()) &&
            item.iSubItem >= 0 && item.iSubItem < 3)
            lstrcpynA(item.pszText,
                      gBareRows[static_cast<std::size_t>(item.iItem)][static_cast<std::size_t>(item.iSubItem)].c_str(),
                      item.cchTextMax);
        if (item.mask & LVIF_STATE) {
            item.state = INDEXTOSTATEIMAGEMASK(1U);
            item.stateMask = LVIS_STATEIMAGEMASK;
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A window of the benchmark's own class holding a report list of the given style, with the dialog's
// three columns and boxes.
struct BenchList {
    HWND parent, list;
};
BenchList makeList(DWORD style, int width, int height) {
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = bareParent;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QuilloryBenchBare";
        return RegisterClassA(&wc) != 0;
    }();
    if (!registered) fail("the bare window class cannot be registered");
    HWND parent = CreateWindowExA(0, "QuilloryBenchBare", "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40,
                                  height + 60, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0,
                                width, height, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!parent || !list) fail("the bare list cannot be made");
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_CHECKBOXES);
    const char* captions[] = {"Bookmarks", "Group", "Description"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<char*>(captions[i]);
        col.cx = 200;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
    return {parent, list};
}

// Lets a list draw again after its changes, and draws it.
void drawAfterChanges(const BenchList& l) {
    SendMessageA(l.list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(l.list, nullptr, FALSE);
    RedrawWindow(l.parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The list-view calls that a fill of a virtual list needs: the new count, and the drawing.
double bareFill(int width, int height) {
    const BenchList l = makeList(LVS_OWNERDATA, width, height);
    ListView_SetCallbackMask(l.list, LVIS_STATEIMAGEMASK);
    std::vector<double> times;
    for (int run = 0; run < gRuns; ++run) {
        SendMessageA(l.list, LVM_SETITEMCOUNT, 0, LVSICF_NOSCROLL);
        RedrawWindow(l.parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        pump();
        times.push_back(millisecondsOf([&] {
            SendMessageA(l.list, WM_SETREDRAW, FALSE, 0);
            SendMessageA(l.list, LVM_SETITEMCOUNT, static_cast<WPARAM>(gBareRows.size()), LVSICF_NOSCROLL);
            drawAfterChanges(l);
        }));
    }
    DestroyWindow(l.parent);
    return median(times);
}

// For comparison, the plainest sorted list: a list view that holds its items and sorts them itself
// (LVS_SORTASCENDING), filled item by item with the drawing held, then drawn. Once: under Wine it
// takes most of a minute.
double plainSortedFill(int width, int height) {
    const BenchList l = makeList(LVS_SORTASCENDING, width, height);
    const double time = millisecondsOf([&] {
        SendMessageA(l.list, WM_SETREDRAW, FALSE, 0);
        for (auto& row : gBareRows) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = INT_MAX;
            item.pszText = row[0].data();
            const auto at = SendMessageA(l.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            for (int sub = 1; sub < 3; ++sub) {
                item.iSubItem = sub;
                item.pszText = row[static_cast<std::size_t>(sub)].data();
                SendMessageA(l.list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
            }
        }
        drawAfterChanges(l);
    });
    DestroyWindow(l.parent);
    return time;
}
#endif

// 10,000 bookmarks in 100 folders of the bookmarks bar.
std::string chromeFile() {
    std::vector<chromium_test::Link> links;
    for (int i = 0; i < kBookmarks; ++i) {
        const std::string n = std::to_string(i);
        links.push_back({"Site " + n + " & its page", "https://www.site" + n + ".example/path/page.html?q=" + n,
                         "Folder " + std::to_string(i % 100)});
    }
    return chromium_test::bookmarksJson(links);
}

template <class Draw>
void chromePage(TfrmImport& f, MemoryFolders& folders, FixedSystemFolders& system, const Draw& draw) {
    const std::string json = chromeFile();
    folders.addFile(system.localAppData + "\\Google\\Chrome\\User Data\\Default\\Bookmarks", json);
    f.ImportPages.setActivePage(f.Browsers);
    const double page = medianOf(gRuns, [&] {
        f.LoadBrowsersPage();
        draw();
    });
    if (f.lvwBrowserBookmarks.rowCount() != kBookmarks)
        fail("the page lists " + std::to_string(f.lvwBrowserBookmarks.rowCount()) + " bookmarks");
    const double parse = medianOf(gRuns, [&] {
        const nlohmann::json tree = nlohmann::json::parse(json);
        if (!tree.is_object()) fail("not parsed");
    });
    std::printf("\nThe page of today's browsers filled from a Chrome Bookmarks file of %d bookmarks (%.1f MB)\n",
                kBookmarks, static_cast<double>(json.size()) / 1e6);
    line("the page's fill (find, read, walk, sort, draw)", ms(page));
    line("  parsing the JSON alone (nlohmann-json's tree)", ms(parse));
    line("page / parsing the JSON alone", ratio(page / parse), "<= 1.5 x", page / parse <= 1.5);
}

int run() {
    MemoryRegistry registry;
    MemoryRegistrySubkeys subkeys{registry};
    MemoryFolders folders;
    ScriptedWindows windows;
    ui::ScriptedDialogs dialogs;
    const std::string file = bookmarkFile();
    folders.addFile(kFile, file);
    SaveCachedProfiles(registry, {"john"}, {kFile});
#ifdef _WIN32
    auto ui = std::make_unique<ui::Win32Ui>(GetModuleHandleA(nullptr), "Quillory");
    ui::Application& app = ui->application();
#else
    ui::RecordingApplication app;
#endif
    FixedSystemFolders system;
    TfrmImport f(ImportServices{registry, subkeys, folders, windows, dialogs, app, &system});
#ifdef _WIN32
    ui->createView(f, true);
    f.show();
    pump();
    HWND window = ui->windowOf(f);
    const auto draw = [&] { RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); };
#else
    const auto draw = [] {};
#endif
    f.ImportPages.setActivePage(f.Netscape);
    f.LoadNetscapePage();
    if (f.lvwNSBookmarks.rowCount() != kBookmarks)
        fail("the list holds " + std::to_string(f.lvwNSBookmarks.rowCount()) + " rows");

    NetscapeLinks parsed;
    // The reader takes the bytes over, as the dialog hands it the file it read: a copy for each run.
    std::vector<std::string> copies(static_cast<std::size_t>(gRuns), file);
    const double parse = medianOf(gRuns, [&] {
        NetscapeLinks links = ql::LoadNSBookmarks(std::move(copies.back()));
        copies.pop_back();
        parsed = std::move(links);
    });
    const double fill = medianOf(gRuns, [&] {
        f.LoadNSBookmarks();
        draw();
    });
    std::printf("\nThe import dialog's Netscape list filled from a file of %d bookmarks (%.1f MB), median of %d\n",
                kBookmarks, static_cast<double>(file.size()) / 1e6, gRuns);
    line("the dialog's fill (read, parse, sort, draw)", ms(fill));
    line("  the parse alone", ms(parse));
#ifdef _WIN32
    // Where the time goes: the dialog's fill with the list's view detached (the models' work alone).
    ui::ControlView* view = f.lvwNSBookmarks.view();
    f.lvwNSBookmarks.attach(nullptr);
    const double models = medianOf(gRuns, [&] { f.LoadNSBookmarks(); });
    f.lvwNSBookmarks.attach(view);
    f.LoadNSBookmarks();
    draw();
    line("  the fill without the list's view", ms(models));
    const ui::Rect& r = f.lvwNSBookmarks.bounds();
    for (const NetscapeLinks::Link& b : parsed)
        gBareRows.push_back({std::string(b.address), std::string(b.group), std::string(b.description)});
    const double bare = bareFill(r.width, r.height);
    line("  bare list-view calls (count and drawing)", ms(bare));
    line("fill / (parse + bare calls)", ratio(fill / (parse + bare)), "<= 1.5 x", fill / (parse + bare) <= 1.5);
    // What the sort costs: the keys of the system's collation (LCMapStringEx), each made once.
    std::vector<std::string_view> addresses;
    for (const NetscapeLinks::Link& b : parsed) addresses.push_back(b.address);
    const double keys = medianOf(gRuns, [&] {
        std::string all;
        for (std::string_view a : addresses) appendSortKeyIgnoringCase(all, a);
    });
    line("  of the fill, the sort keys (LCMapStringEx)", ms(keys));
    line("for comparison, a list view sorting itself (once)", ms(plainSortedFill(r.width, r.height)));
#else
    line("fill / parse", ratio(fill / parse));
#endif
    chromePage(f, folders, system, draw);
#ifdef _WIN32
    ui.reset();
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!runsFromArguments(argc, argv, "import_ui_bench", gRuns)) return 2;
    return reportingErrors("import_ui_bench", run);
}
