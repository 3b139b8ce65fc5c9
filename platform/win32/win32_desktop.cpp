#include "win32_compat.h"
#include "win32_platform.h"

#include <platform/text.h>

#include <ddeml.h>

namespace ql {
namespace {

// DDEML calls back for every transaction; a client-only instance needs no answers.
HDDEDATA CALLBACK ddeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// The string handles of one request, freed when it ends.
class DdeStrings {
public:
    explicit DdeStrings(DWORD instance) : instance_(instance) {}
    ~DdeStrings() {
        for (HSZ s : strings_) DdeFreeStringHandle(instance_, s);
    }
    DdeStrings(const DdeStrings&) = delete;
    DdeStrings& operator=(const DdeStrings&) = delete;
    HSZ make(const std::string& s) {
        HSZ h = DdeCreateStringHandleA(instance_, s.c_str(), CP_WINANSI);
        if (h) strings_.push_back(h);
        return h;
    }

private:
    DWORD instance_;
    std::vector<HSZ> strings_;
};

} // namespace

// One conversation, one synchronous XTYP_REQUEST in CF_TEXT, then the link is closed:
//   client -> server  WM_DDE_INITIATE (service, topic)      no answer: no conversation, no page
//   client -> server  WM_DDE_REQUEST  (CF_TEXT, item)        within timeoutMs
//   server -> client  WM_DDE_DATA     (text, NUL-terminated) or WM_DDE_ACK negative: no data
// The browser's CF_TEXT is in the system's ANSI code page (the browser declares no UTF-8), so the
// reply is converted from it.
Win32DdeClient::~Win32DdeClient() {
    if (instance_) DdeUninitialize(instance_);
}

// The instance stays for the program's life: Wine's server has been seen to fail when a message box
// follows the end of a DDEML instance whose conversation just closed.
DdeClient::Reply Win32DdeClient::request(const std::string& service, const std::string& topic, const std::string& item,
                                         unsigned timeoutMs) {
    if (!instance_) {
        DWORD id = 0;
        if (DdeInitializeA(&id, ddeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return {std::nullopt, true};
        instance_ = id;
    }
    const DWORD instance = instance_;
    DdeStrings strings(instance);
    HSZ hService = strings.make(service), hTopic = strings.make(topic), hItem = strings.make(item);
    if (!hService || !hTopic || !hItem) return {std::nullopt, true};
    HCONV conv = DdeConnect(instance, hService, hTopic, nullptr);
    if (!conv) return {}; // the browser is not running or refused
    Reply reply;
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, hItem, CF_TEXT, XTYP_REQUEST, timeoutMs, nullptr);
    if (data) {
        DWORD size = DdeGetData(data, nullptr, 0, 0);
        std::string text(size, '\0');
        if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        reply.data = systemCodePageToUtf8(text);
        DdeFreeDataHandle(data);
    } else {
        // A refused request is no page; a broken exchange is a failure the user hears of.
        UINT error = DdeGetLastError(instance);
        reply.failed = error != DMLERR_NO_ERROR && error != DMLERR_NOTPROCESSED && error != DMLERR_DATAACKTIMEOUT;
    }
    DdeDisconnect(conv);
    return reply;
}

std::vector<std::string> Win32WindowTexts::topLevelCaptions() {
    std::vector<std::string> captions;
    for (HWND w = FindWindowA(nullptr, nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char text[256];
        int n = GetWindowTextA(w, text, sizeof text);
        if (n > 0) captions.emplace_back(text, static_cast<std::size_t>(n));
    }
    return captions;
}

namespace {
struct ChildVisit {
    const std::function<bool(const std::string&)>* visit;
};

BOOL CALLBACK childText(HWND child, LPARAM param) {
    auto* v = reinterpret_cast<ChildVisit*>(param);
    char text[2048];
    DWORD_PTR n = 0;
    // A hung window must not hang the vault: its text counts as empty.
    if (!SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                             &n))
        n = 0;
    return (*v->visit)(std::string(text, std::min<std::size_t>(n, sizeof text - 1))) ? TRUE : FALSE;
}
} // namespace

bool Win32WindowTexts::forEachChildText(const std::string& caption,
                                        const std::function<bool(const std::string&)>& visit) {
    HWND w = FindWindowA(nullptr, caption.c_str());
    if (!w) return false;
    ChildVisit v{&visit};
    EnumChildWindows(w, childText, reinterpret_cast<LPARAM>(&v));
    return true;
}

} // namespace ql
