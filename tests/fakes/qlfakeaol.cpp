// A stand-in for the AOL client's main window, for the end-to-end tests: a top-level window
// captioned "America Online" whose child windows hold, in order, the texts given.
//
//   qlfakeaol [--caption text] <child text>...
//
// For example: qlfakeaol "Menu" "Keyword" "aol://4344:1" keeps its address in the window after "Keyword".
// The arguments are read as Windows hands them over (CommandLineToArgvW) and shown as UTF-8.
#include <windows.h>

#include <shellapi.h>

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
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; argv && i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string a(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, a.data(), n, nullptr, nullptr);
        a.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
        args.push_back(a);
    }
    LocalFree(argv);
    return args;
}
} // namespace

int main() {
    const std::vector<std::string> argv = arguments();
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
