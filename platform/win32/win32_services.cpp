#include "win32_compat.h"
#include "win32_platform.h"
#include "win32_text.h"

#include <platform/text.h>

#include <shellapi.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace ql {

bool Win32Shell::open(const std::string& target, const std::string& parameters, const std::string& workingFolder,
                      ShellVerb verb) {
    HINSTANCE rc = ShellExecuteA(owner_, verb == ShellVerb::Open ? "open" : nullptr, target.c_str(),
                                 parameters.empty() ? nullptr : parameters.c_str(),
                                 workingFolder.empty() ? nullptr : workingFolder.c_str(), SW_SHOWNORMAL);
    // ShellExecute reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(rc) > 32;
}

SingleInstance::SingleInstance(const char* name) {
    mutex_ = CreateMutexA(nullptr, TRUE, name);
    const DWORD error = GetLastError();
    if (!mutex_) {
        outcome_ = Outcome::Failed;
        error_ = error;
    } else if (error == ERROR_ALREADY_EXISTS) {
        outcome_ = Outcome::AlreadyRunning;
    }
}

SingleInstance::~SingleInstance() {
    if (mutex_) CloseHandle(mutex_);
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Rounded down, so that a window of the screen's logical size fits in its pixels.
int Win32Screen::width() { return GetSystemMetrics(SM_CXSCREEN) * 96 / screenDpi(); }
int Win32Screen::height() { return GetSystemMetrics(SM_CYSCREEN) * 96 / screenDpi(); }

bool setWindowDisplayAffinity(HWND window, DisplayAffinity affinity) {
    const DWORD value = affinity == DisplayAffinity::ExcludeFromCapture ? WDA_EXCLUDEFROMCAPTURE
                        : affinity == DisplayAffinity::Monitor          ? WDA_MONITOR
                                                                        : WDA_NONE;
    return SetWindowDisplayAffinity(window, value) != FALSE;
}

namespace {
// Holds the clipboard open; another program may have it for a moment, so opening is retried briefly.
class OpenClipboardGuard {
public:
    OpenClipboardGuard() {
        for (int attempt = 0; attempt < 10 && !(open_ = OpenClipboard(nullptr)); ++attempt) Sleep(20);
    }
    ~OpenClipboardGuard() {
        if (open_) CloseClipboard();
    }
    OpenClipboardGuard(const OpenClipboardGuard&) = delete;
    OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;
    explicit operator bool() const { return open_; }

private:
    BOOL open_ = FALSE;
};
} // namespace

// Windows makes each of CF_UNICODETEXT and CF_TEXT from the other, so the Unicode form is there whenever
// text is; CF_TEXT alone is read as the system's code page.
std::optional<std::string> Win32Clipboard::text() {
    const bool unicode = IsClipboardFormatAvailable(CF_UNICODETEXT);
    if (!unicode && !IsClipboardFormatAvailable(CF_TEXT)) return std::nullopt;
    OpenClipboardGuard open;
    if (!open) return std::nullopt;
    HANDLE data = GetClipboardData(unicode ? CF_UNICODETEXT : CF_TEXT);
    if (!data) return std::nullopt;
    const void* p = GlobalLock(data);
    if (!p) return std::nullopt;
    // The text ends at its zero or at the end of the block, whichever comes first.
    const std::size_t size = GlobalSize(data);
    std::string result;
    if (unicode) {
        const auto* w = static_cast<const wchar_t*>(p);
        std::size_t n = 0;
        while (n < size / sizeof(wchar_t) && w[n]) ++n;
        result = win32::narrow(std::wstring_view(w, n));
    } else {
        const auto* c = static_cast<const char*>(p);
        std::size_t n = 0;
        while (n < size && c[n]) ++n;
        result = systemCodePageToUtf8(std::string_view(c, n));
    }
    GlobalUnlock(data);
    return result;
}

namespace {
// Puts a movable block holding size bytes from data on the open clipboard; the clipboard then owns it.
bool putBlock(UINT format, const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(block);
    if (!SetClipboardData(format, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

// The registered formats that keep data out of the clipboard history (Windows 10 1809 and later),
// the cloud clipboard and clipboard monitors. The first is present with any data; the others hold a
// DWORD, 0 for "no".
bool markPrivate() {
    const DWORD no = 0;
    for (const char* name : {"ExcludeClipboardContentFromMonitorProcessing", "CanIncludeInClipboardHistory",
                             "CanUploadToCloudClipboard"}) {
        const UINT format = RegisterClipboardFormatA(name);
        if (!format || !putBlock(format, &no, sizeof no)) return false;
    }
    return true;
}
} // namespace

bool Win32Clipboard::setText(const std::string& text) {
    OpenClipboardGuard open;
    if (!open || !EmptyClipboard()) return false;
    const std::wstring wide = win32::widen(text);
    if (putBlock(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)) && markPrivate()) return true;
    EmptyClipboard(); // no unmarked text stays behind
    return false;
}

std::uint32_t Win32Clipboard::sequenceNumber() { return GetClipboardSequenceNumber(); }

bool Win32Clipboard::clear() {
    OpenClipboardGuard open;
    return open && EmptyClipboard();
}

bool Win32FileSystem::folderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

const char* const kTimerWindowClass = "QuilloryTimers";

LRESULT CALLBACK timerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        if (auto* timers = reinterpret_cast<Win32Timers*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
            timers->fire(static_cast<TimerId>(wParam));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

Win32Timers::Win32Timers() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = timerWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTimerWindowClass;
    RegisterClassA(&wc); // fails harmlessly when already registered
    window_ = CreateWindowExA(0, kTimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!window_)
        throw std::runtime_error("The timers' window cannot be made (error " + std::to_string(GetLastError()) + ")");
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Timers::~Win32Timers() {
    if (window_) DestroyWindow(window_);
}

TimerId Win32Timers::start(unsigned intervalMs, std::function<void()> onFire) {
    TimerId id = next_++;
    callbacks_[id] = std::move(onFire);
    if (!SetTimer(window_, id, intervalMs, nullptr)) {
        callbacks_.erase(id);
        throw std::runtime_error("A timer cannot be started (error " + std::to_string(GetLastError()) + ")");
    }
    return id;
}

void Win32Timers::stop(TimerId id) {
    KillTimer(window_, id);
    callbacks_.erase(id);
}

std::uint64_t Win32Timers::nowMs() { return GetTickCount64(); }

void Win32Timers::fire(TimerId id) {
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) return;
    std::function<void()> fn = it->second; // the callback may stop its own timer
    if (guard)
        guard(fn);
    else
        fn();
}

} // namespace ql
