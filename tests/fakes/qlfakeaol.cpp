// A stand-in for the AOL client's main window, for the end-to-end tests: a top-level window
// captioned "America Online" whose child windows hold, in order, the texts given.
//
//   qlfakeaol [--caption text] <child text>...
//
// For example: qlfakeaol "Menu" "Keyword" "aol://4344:1" keeps its address in the window after "Keyword".
// The arguments are read as Windows hands them over (CommandLineToArgvW) and shown as UTF-8.
#include <platform/win32/win32_text.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {
LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
} // namespace

int main() {
    const std::vector<std::string> argv = ql::win32::commandLine().value_or(std::vector<std::string>{});
    const int argc = static_cast<int>(argv.size());
    std::string caption = "America Online";
    int first = 1;
    if (argc > 2 && argv[1] == "--caption") {
        caption = argv[2];
        first = 3;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "QlFakeAol";
    RegisterClassA(&wc);
    HWND main = CreateWindowExA(0, wc.lpszClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420,
                                60 + 26 * (argc - first), nullptr, nullptr, wc.hInstance, nullptr);
    for (int i = first; i < argc; ++i)
        CreateWindowExA(0, "EDIT", argv[i].c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 8 + 26 * (i - first), 390, 22,
                        main, nullptr, wc.hInstance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
