// A stand-in for a web browser's DDE server, for the end-to-end tests and the benchmarks.
//
//   qlfakebrowser <service> <reply> [--slow ms]
//
// Registers <service> (for example "Netscape" or "IExplore") and answers the request
// topic "WWW_GetWindowInfo", item "0xFFFFFFFF", format CF_TEXT with <reply> as NUL-terminated text,
// after waiting ms first when --slow is given. It runs until its window is closed (WM_CLOSE) or it
// is killed; a window captioned "qlfakebrowser <service>", visible but off the screen, shows that it is ready.
// The reply is sent as the argument's UTF-8, except that "\xNN" stands for the byte NN, so that a reply
// in a browser's own code page (for example "Caf\xE9" in Windows-1252) can be given.
#include <platform/win32/win32_text.h>

#include <windows.h>

#include <ddeml.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

DWORD g_instance = 0;
HSZ g_service = nullptr, g_topic = nullptr, g_item = nullptr;
std::string g_reply;
DWORD g_delayMs = 0;

HDDEDATA CALLBACK serve(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(static_cast<INT_PTR>(DdeCmpStringHandles(topic, g_topic) == 0));
    case XTYP_REQUEST:
        if (format != CF_TEXT || DdeCmpStringHandles(topic, g_topic) != 0 || DdeCmpStringHandles(item, g_item) != 0)
            return nullptr;
        if (g_delayMs) Sleep(g_delayMs);
        return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(const_cast<char*>(g_reply.c_str())),
                                   static_cast<DWORD>(g_reply.size() + 1), 0, g_item, CF_TEXT, 0);
    default: return nullptr;
    }
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::string withByteEscapes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size()) {
            out += static_cast<char>(std::strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

int main() {
    const std::vector<std::string> argv = ql::win32::commandLine().value_or(std::vector<std::string>{});
    const std::size_t argc = argv.size();
    if (argc < 3) {
        std::fputs("usage: qlfakebrowser <service> <reply> [--slow ms]\n", stderr);
        return 2;
    }
    g_reply = withByteEscapes(argv[2]);
    if (argc >= 5 && argv[3] == "--slow") g_delayMs = static_cast<DWORD>(std::atoi(argv[4].c_str()));
    if (DdeInitializeA(&g_instance, serve, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) != DMLERR_NO_ERROR)
        return 1;
    g_service = DdeCreateStringHandleA(g_instance, argv[1].c_str(), CP_WINANSI);
    g_topic = DdeCreateStringHandleA(g_instance, "WWW_GetWindowInfo", CP_WINANSI);
    g_item = DdeCreateStringHandleA(g_instance, "0xFFFFFFFF", CP_WINANSI);
    if (!DdeNameService(g_instance, g_service, nullptr, DNS_REGISTER)) return 1;

    WNDCLASSA wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QlFakeBrowser";
    RegisterClassA(&wc);
    const std::string caption = "qlfakebrowser " + argv[1];
    CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, caption.c_str(), WS_POPUP | WS_VISIBLE, -200, -200, 10, 10,
                    nullptr, nullptr, wc.hInstance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DdeNameService(g_instance, g_service, nullptr, DNS_UNREGISTER);
    DdeUninitialize(g_instance);
    return 0;
}
