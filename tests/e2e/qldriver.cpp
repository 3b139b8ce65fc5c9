// qldriver: drives the vault's windows from another process, one command per run.
//
// Forms are named by their model name (the "QlName" window property) or by their caption; controls
// by their model name. Texts are printed with CR, LF and CR LF as "\n", a tab as "\t" and any other
// byte outside printable ASCII as "\xNN". Exit code 0 on success, 1 when the check or wait failed,
// 2 on a usage error. Timeouts are in milliseconds. Its manifest makes the A functions speak UTF-8,
// as the vault's do; its arguments are read in UTF-8 too.
#include "menu_probe.h"
#include <vault/core/crypto.h>
#include <vault/core/scrambler.h>
#include <vault/core/vault_session.h>
#include <vault/import/aol_test_writer.h>
#include <vault/import/chromium_test_writer.h>
#include <vault/import/places_test_writer.h>

#include <platform/text.h>
#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_test_names.h>
#include <platform/win32/win32_text.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <io.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultTimeout = 10000;
constexpr UINT kSendTimeout = 5000;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "qldriver: %s\n", why.c_str());
    std::exit(1);
}

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "qldriver: %s\n", why.c_str());
    std::exit(2);
}

std::string escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

std::string windowText(HWND hwnd) {
    // WM_GETTEXT is marshalled across processes; a hung window must not hang the driver.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout, &length)) return {};
    std::vector<char> buf(length + 2, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG,
                        kSendTimeout, &got);
    return std::string(buf.data(), std::strlen(buf.data()));
}

// A top-level window's caption as the system keeps it: no message, so a busy window cannot stall us.
std::string captionOf(HWND hwnd) {
    char buf[512] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

std::string className(HWND hwnd) {
    char buf[256] = {};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

std::string modelName(HWND hwnd) { return ql::win32::testName(hwnd); }

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::vector<HWND> descendants(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

// A form: a top-level window of the vault with that model name, else one with that caption.
// Visible windows win over hidden ones of the same name.
HWND findForm(const std::string& name) {
    HWND byCaption = nullptr, hiddenByName = nullptr;
    for (HWND hwnd : topLevelWindows()) {
        const std::string model = modelName(hwnd);
        if (model.empty()) continue;
        if (model == name) {
            if (IsWindowVisible(hwnd)) return hwnd;
            if (!hiddenByName) hiddenByName = hwnd;
        } else if (!byCaption && captionOf(hwnd) == name) {
            byCaption = hwnd;
        }
    }
    return hiddenByName ? hiddenByName : byCaption;
}

HWND findControl(HWND form, const std::string& name) {
    for (HWND hwnd : descendants(form))
        if (modelName(hwnd) == name) return hwnd;
    return nullptr;
}

HWND requireForm(const std::string& name) {
    HWND form = findForm(name);
    if (!form) fail("no form " + name);
    return form;
}

HWND requireControl(const std::string& formName, const std::string& name) {
    HWND control = findControl(requireForm(formName), name);
    if (!control) fail("no control " + name + " on " + formName);
    return control;
}

// Polls until found() gives a window or the time is up.
template <typename Find> HWND waitFor(int timeout, Find found) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND hwnd = found()) return hwnd;
        if (static_cast<int>(GetTickCount() - start) >= timeout) return nullptr;
        Sleep(50);
    }
}

std::string rectText(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return buf;
}

// A message box of our programs on screen: a dialog of the system class captioned with the program's
// title ("Quillory", the installer's "Setup", the uninstaller's "Uninstall").
HWND findMessageBox() {
    for (HWND hwnd : topLevelWindows()) {
        if (!IsWindowVisible(hwnd) || className(hwnd) != "#32770") continue;
        const std::string caption = captionOf(hwnd);
        if (caption == "Quillory" || caption == "Setup" || caption == "Uninstall") return hwnd;
    }
    return nullptr;
}

HWND waitMessageBox(int timeout) {
    HWND box = waitFor(timeout, findMessageBox);
    if (!box) fail("no message box within " + std::to_string(timeout) + " ms");
    return box;
}

std::string withoutAmpersands(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

int timeoutArg(const std::vector<std::string>& args, std::size_t index) {
    return args.size() > index ? std::atoi(args[index].c_str()) : kDefaultTimeout;
}

UINT virtualKey(const std::string& key) {
    if (key == "RETURN" || key == "ENTER") return VK_RETURN;
    if (key == "ESCAPE" || key == "ESC") return VK_ESCAPE;
    if (key == "TAB") return VK_TAB;
    char* end = nullptr;
    const long vk = std::strtol(key.c_str(), &end, 0);
    if (*end || vk <= 0 || vk > 0xFE) usage("unknown key " + key);
    return static_cast<UINT>(vk);
}

// Memory in another process, for the messages whose parameters point at structures.
class RemoteBlock {
public:
    RemoteBlock(HWND hwnd, std::size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_CREATE_THREAD |
                                   PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                               FALSE, pid);
        if (!process_) fail("cannot open the process of the window");
        address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!address_) fail("cannot allocate memory in the process of the window");
    }
    ~RemoteBlock() {
        VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        CloseHandle(process_);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    char* at(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
    HANDLE process() const { return process_; }
    void write(std::size_t offset, const void* data, std::size_t size) const {
        if (offset + size > size_ || !WriteProcessMemory(process_, at(offset), data, size, nullptr))
            fail("cannot write to the process of the window");
    }
    void read(std::size_t offset, void* data, std::size_t size) const {
        if (offset + size > size_ || !ReadProcessMemory(process_, at(offset), data, size, nullptr))
            fail("cannot read from the process of the window");
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    std::size_t size_;
};

LRESULT sendTo(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, message, w, l, SMTO_ABORTIFHUNG, kSendTimeout, &result))
        fail("the window did not answer message " + std::to_string(message));
    return static_cast<LRESULT>(result);
}

HWND requireListView(const std::string& form, const std::string& name) {
    HWND list = requireControl(form, name);
    if (className(list) != WC_LISTVIEWA) fail(name + " is a " + className(list) + ", not a list view");
    return list;
}

int columnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(sendTo(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(sendTo(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

constexpr int kTextMax = 2048;

std::vector<std::string> columnTitles(HWND list) {
    std::vector<std::string> out;
    const int columns = columnCount(list);
    RemoteBlock block(list, sizeof(LVCOLUMNA) + kTextMax);
    for (int c = 0; c < columns; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = block.at(sizeof column);
        column.cchTextMax = kTextMax;
        const char empty = 0;
        block.write(0, &column, sizeof column);
        block.write(sizeof column, &empty, 1);
        if (!sendTo(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(block.at(0))))
            fail("cannot read column " + std::to_string(c));
        std::vector<char> text(kTextMax + 1, '\0');
        block.read(sizeof column, text.data(), kTextMax);
        out.emplace_back(text.data());
    }
    return out;
}

std::vector<std::vector<std::string>> listRows(HWND list) {
    std::vector<std::vector<std::string>> rows;
    const int count = static_cast<int>(sendTo(list, LVM_GETITEMCOUNT, 0, 0));
    const int columns = columnCount(list);
    RemoteBlock block(list, sizeof(LVITEMA) + kTextMax);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) {
            LVITEMA item{};
            item.iSubItem = c;
            item.pszText = block.at(sizeof item);
            item.cchTextMax = kTextMax;
            const char empty = 0;
            block.write(0, &item, sizeof item);
            block.write(sizeof item, &empty, 1);
            const auto length =
                sendTo(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(block.at(0)));
            std::vector<char> text(kTextMax + 1, '\0');
            block.read(sizeof item, text.data(), kTextMax);
            row.emplace_back(text.data(),
                             std::min<std::size_t>(static_cast<std::size_t>(length), std::strlen(text.data())));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Menus belong to the process that made them: their captions are read by menu_probe.dll, loaded into
// that process and run there on a thread of its own.
MenuProbeBlock probeMenu(HWND form, int mode, const std::string& path) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dll(self);
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + "qlmenuprobe.dll";

    HMODULE local = LoadLibraryA(dll.c_str());
    if (!local) fail("cannot load " + dll);
    auto* probe = reinterpret_cast<char*>(reinterpret_cast<void*>(GetProcAddress(local, "qlMenuProbe")));
    if (!probe) fail("qlMenuProbe is not exported by " + dll);
    const std::size_t probeOffset = static_cast<std::size_t>(probe - reinterpret_cast<char*>(local));

    MenuProbeBlock request{};
    request.form = form;
    request.mode = mode;
    if (path.size() >= sizeof request.path) usage("menu path too long");
    std::memcpy(request.path, path.c_str(), path.size());

    RemoteBlock block(form, sizeof request + MAX_PATH);
    block.write(sizeof request, dll.c_str(), dll.size() + 1);
    block.write(0, &request, sizeof request);

    // kernel32 lies at the same address in every process of the prefix.
    auto* loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    auto runRemote = [&](LPTHREAD_START_ROUTINE start, void* argument) {
        HANDLE thread = CreateRemoteThread(block.process(), nullptr, 0, start, argument, 0, nullptr);
        if (!thread) fail("cannot start a thread in the process of the window");
        if (WaitForSingleObject(thread, kSendTimeout) != WAIT_OBJECT_0) fail("the menu probe did not finish");
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        return code;
    };
    const DWORD remoteModule = runRemote(loadLibrary, block.at(sizeof request));
    if (!remoteModule) fail("the process of the window cannot load " + dll);
    auto* remoteProbe = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(remoteModule + probeOffset));
    runRemote(remoteProbe, block.at(0));
    MenuProbeBlock answer{};
    block.read(0, &answer, sizeof answer);
    answer.listing[sizeof answer.listing - 1] = '\0';
    return answer;
}

// As an earlier version wrote its values: bytes in the system's code page, through the A function of a
// program without a UTF-8 manifest, which the registry keeps as their UTF-16.
void writeOldFormString(HKEY key, const std::string& name, const std::string& bytes) {
    const UINT page = ql::win32::systemAnsiCodePage();
    const int n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring data(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), data.data(), n);
    if (RegSetValueExW(key, ql::win32::widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
        fail("cannot write " + name);
}

HKEY createKey(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        fail("cannot create HKCU\\" + path);
    return key;
}

std::string numbered(const char* kind, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%05d", kind, n);
    return buf;
}

// An old-form store: "Password" = scrambletext(password, password, marker), each record and group
// name scrambled with that verifier text as key. The values hold raw bytes, so none may be zero. The
// texts are given in UTF-8 and scrambled as the system code page's bytes, as an earlier version held them.
int seedOldStore(const std::vector<std::string>& args) {
    if (args.size() < 3) usage("seed-old-store <password> <marker> [-g group | record]...");
    const std::string password = ql::utf8ToSystemCodePage(args[1]);
    const long markerNumber =
        args[2].size() == 1 ? static_cast<unsigned char>(args[2][0]) : std::strtol(args[2].c_str(), nullptr, 0);
    if (markerNumber < 1 || markerNumber > 255) usage("the marker must be one character or a byte from 1 to 255");
    const char marker = static_cast<char>(markerNumber);
    auto scrambled = [&](const std::string& text, const std::string& key) {
        std::string value = ql::scrambletext(ql::utf8ToSystemCodePage(text), key, marker);
        if (value.find('\0') != std::string::npos) fail("scrambling \"" + text + "\" gives a zero byte");
        return value;
    };
    const std::string verifier = ql::scrambletext(password, password, marker);
    if (verifier.find('\0') != std::string::npos) fail("scrambling the password gives a zero byte");

    HKEY vault = createKey("Software\\Korvath\\Bookmarks");
    HKEY bookmarks = createKey("Software\\Korvath\\Bookmarks\\Bookmarks");
    HKEY groups = createKey("Software\\Korvath\\Bookmarks\\Groups");
    writeOldFormString(vault, "Password", verifier);
    int record = 0, group = 2;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "-g") {
            if (++i >= args.size()) usage("-g needs a group name");
            writeOldFormString(groups, numbered("Group", group++), scrambled(args[i], verifier));
        } else {
            writeOldFormString(bookmarks, numbered("Favorite", record++), scrambled(args[i], verifier));
        }
    }
    RegCloseKey(groups);
    RegCloseKey(bookmarks);
    RegCloseKey(vault);
    return 0;
}

// A current-form store made with the vault's own code: the verifier of the password (at the default
// cost) and the bookmarks, five fields each, sealed under its key. Groups come from the bookmarks.
int seedStore(const std::vector<std::string>& args) {
    if (args.size() < 2 || (args.size() - 2) % 5 != 0)
        usage("seed-store <password> [<site> <description> <user name> <password> <group>]...");
    ql::cryptoInit();
    ql::Win32Registry registry;
    ql::VaultSession vault(registry);
    vault.open();
    if (!vault.verifier().empty()) fail("a password is stored already");
    (void)vault.storeFirstPassword(args[1]);
    ql::StoreContents contents;
    contents.groupRows = {"<Default>", "<All>"};
    for (std::size_t i = 2; i < args.size(); i += 5) {
        contents.bookmarks.push_back({args[i], args[i + 1], args[i + 2], args[i + 3], args[i + 4]});
        const std::string& group = args[i + 4];
        if (!group.empty() &&
            std::find(contents.groupRows.begin(), contents.groupRows.end(), group) == contents.groupRows.end())
            contents.groupRows.push_back(group);
    }
    vault.save(std::move(contents));
    return 0;
}

// Counts where a needle stands in the committed private memory of a process (its heaps, its stacks,
// its own VirtualAlloc blocks; not its mapped files and images): each region read with
// ReadProcessMemory in pieces that overlap by the needle's length less one, so that no match is cut.
struct ScanResult {
    std::vector<std::size_t> hits; // per needle
    std::uint64_t bytes = 0;       // read in all
    std::size_t regions = 0;
};

ScanResult scanPrivateMemory(DWORD pid, const std::vector<std::string>& needles) {
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process) fail("cannot open process " + std::to_string(pid) + " for reading");
    ScanResult out;
    out.hits.assign(needles.size(), 0);
    std::size_t longest = 1;
    for (const std::string& n : needles) longest = std::max(longest, n.size());
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<char> buffer(kPiece + longest);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    auto* at = static_cast<char*>(system.lpMinimumApplicationAddress);
    auto* const end = static_cast<char*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region{};
    while (at < end && VirtualQueryEx(process, at, &region, sizeof region) == sizeof region) {
        char* const base = static_cast<char*>(region.BaseAddress);
        char* const next = base + region.RegionSize;
        const bool readable = region.State == MEM_COMMIT && region.Type == MEM_PRIVATE &&
                              !(region.Protect & (PAGE_NOACCESS | PAGE_GUARD));
        if (readable) {
            ++out.regions;
            std::size_t carried = 0; // the end of the last piece, kept in front of this one
            for (char* piece = base; piece < next;) {
                const std::size_t want = std::min<std::size_t>(kPiece, static_cast<std::size_t>(next - piece));
                SIZE_T got = 0;
                if (!ReadProcessMemory(process, piece, buffer.data() + carried, want, &got) || got == 0) break;
                out.bytes += got;
                const std::string_view text(buffer.data(), carried + got);
                for (std::size_t i = 0; i < needles.size(); ++i) {
                    // A match lying wholly in the carried bytes was counted with the last piece.
                    for (std::size_t pos = text.find(needles[i]); pos != std::string_view::npos;
                         pos = text.find(needles[i], pos + 1))
                        if (pos + needles[i].size() > carried) ++out.hits[i];
                }
                carried = std::min(longest - 1, text.size());
                std::memmove(buffer.data(), text.data() + text.size() - carried, carried);
                piece += got;
            }
        }
        if (next <= at) break;
        at = next;
    }
    CloseHandle(process);
    return out;
}

std::string utf16Bytes(const std::string& utf8) {
    const std::wstring wide = ql::win32::widen(utf8);
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// memscan <pid> <vault password> [text]...: prints "key N" for the 32-byte store key (derived from
// the password and the verifier stored, as the vault derives it), then "ascii N" and "utf16 N" lines
// for each text, in order; the bytes and regions read go to the standard error.
int memScan(const std::vector<std::string>& args) {
    if (args.size() < 3) usage("memscan <pid> <vault password> [text]...");
    const DWORD pid = std::strtoul(args[1].c_str(), nullptr, 10);
    ql::cryptoInit();
    ql::Win32Registry registry;
    ql::VaultSession vault(registry);
    vault.open();
    std::optional<ql::VaultKey> key = ql::unlockVerifier(args[2], vault.verifier());
    if (!key) fail("the password does not open the stored verifier");
    std::vector<std::string> needles{std::string(reinterpret_cast<const char*>(key->data()), ql::VaultKey::kSize)};
    for (std::size_t i = 3; i < args.size(); ++i) {
        needles.push_back(args[i]);
        needles.push_back(utf16Bytes(args[i]));
    }
    const ScanResult found = scanPrivateMemory(pid, needles);
    std::printf("key %zu\n", found.hits[0]);
    for (std::size_t i = 1; i < needles.size(); i += 2)
        std::printf("ascii %zu\nutf16 %zu\n", found.hits[i], found.hits[i + 1]);
    std::fprintf(stderr, "read %llu bytes in %zu regions\n", static_cast<unsigned long long>(found.bytes),
                 found.regions);
    return 0;
}

// "HKCU\..." or "HKLM\...".
HKEY openKeyPath(const std::string& path) {
    const std::size_t slash = path.find('\\');
    const std::string root = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    HKEY base = root == "HKCU" || root == "HKEY_CURRENT_USER"    ? HKEY_CURRENT_USER
                : root == "HKLM" || root == "HKEY_LOCAL_MACHINE" ? HKEY_LOCAL_MACHINE
                                                                 : nullptr;
    if (!base) usage("key paths start with HKCU\\ or HKLM\\");
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, rest.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) fail("no key " + path);
    return key;
}

std::string valueText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
    if (type == REG_DWORD && size >= 4) {
        DWORD v = 0;
        std::memcpy(&v, data.data(), 4);
        return std::to_string(v);
    }
    std::string text(reinterpret_cast<const char*>(data.data()), size);
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && !text.empty() && text.back() == '\0') text.pop_back();
    return escaped(text);
}

const char* typeName(DWORD type) {
    switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_DWORD: return "REG_DWORD";
    case REG_BINARY: return "REG_BINARY";
    default: return "OTHER";
    }
}

int regValues(const std::string& path) {
    HKEY key = openKeyPath(path);
    for (DWORD index = 0;; ++index) {
        char name[512];
        DWORD nameLength = sizeof name, type = 0, size = 0;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 2);
        nameLength = sizeof name;
        RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        printLine(std::string(name) + "\t" + typeName(type) + "\t" + valueText(type, data, size));
    }
    RegCloseKey(key);
    return 0;
}

int regRead(const std::string& path, const std::string& name) {
    HKEY key = openKeyPath(path);
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        fail("no value " + name + " in " + path);
    std::vector<BYTE> data(size + 2);
    RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    printLine(valueText(type, data, size));
    return 0;
}

void need(const std::vector<std::string>& args, std::size_t count, const char* form) {
    if (args.size() < count) usage(std::string("usage: ") + form);
}

// The window that takes typing for a control: a drop-down combo box's edit field, else the control.
HWND typingWindow(HWND control) {
    HWND edit = className(control) == "ComboBox" ? FindWindowExA(control, nullptr, "Edit", nullptr) : nullptr;
    return edit ? edit : control;
}

// focus <form> <control>: a click on the control (a combo box's edit field), which gives it the focus as
// the mouse does; the control that had it loses it.
int focusControl(const std::vector<std::string>& args) {
    need(args, 3, "focus <form> <control>");
    HWND target = typingWindow(requireControl(args[1], args[2]));
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    return 0;
}

// type <form> <control> <text>: one WM_CHAR per character (a backspace too), as the keyboard types them.
int typeText(const std::vector<std::string>& args) {
    need(args, 4, "type <form> <control> <text>");
    HWND target = typingWindow(requireControl(args[1], args[2]));
    for (wchar_t c : ql::win32::widen(args[3])) PostMessageW(target, WM_CHAR, c, 1);
    return 0;
}

// 1 when the process of the form runs with raised (administrator) rights, its token elevated; else 0.
int elevated(const std::vector<std::string>& args) {
    need(args, 2, "elevated <form>");
    DWORD pid = 0;
    GetWindowThreadProcessId(requireForm(args[1]), &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) fail("cannot open the process of " + args[1]);
    HANDLE token = nullptr;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool read = OpenProcessToken(process, TOKEN_QUERY, &token) &&
                      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    if (token) CloseHandle(token);
    CloseHandle(process);
    if (!read) fail("cannot read the token of " + args[1]);
    printLine(elevation.TokenIsElevated ? "1" : "0");
    return 0;
}

// Another program that keeps a file open (shared for reading, as a program reads a file it holds):
// a window "qldriver holds a file" shows once it is open, and the file stays open for that time.
int holdFile(const std::vector<std::string>& args) {
    need(args, 3, "hold-file <path> <ms>");
    const std::string& path = args[1];
    const long ms = std::atol(args[2].c_str());
    HANDLE file = CreateFileW(ql::win32::widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail("cannot open " + path);
    HWND marker = CreateWindowExA(0, "STATIC", "qldriver holds a file", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(20);
    }
    DestroyWindow(marker);
    CloseHandle(file);
    return 0;
}

// work-area [form]: the work area (the screen without the task bar) of the form's monitor, or of the
// primary one, as "x y w h".
int workArea(const std::vector<std::string>& args) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = args.size() > 1 ? MonitorFromWindow(requireForm(args[1]), MONITOR_DEFAULTTONEAREST)
                                       : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoA(monitor, &info)) fail("no monitor information");
    const RECT& r = info.rcWork;
    printLine(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
              std::to_string(r.bottom - r.top));
    return 0;
}

// dpi-changed <form> <dpi> <x> <y> <w> <h>: WM_DPICHANGED as Windows sends it when the window reaches a
// monitor of that scale, with the suggested rectangle. The rectangle lies in the form's process; the same
// address holds it in the driver too, in case the system copies the message's rectangle across.
int dpiChanged(const std::vector<std::string>& args) {
    need(args, 7, "dpi-changed <form> <dpi> <x> <y> <w> <h>");
    HWND form = requireForm(args[1]);
    const int dpi = std::atoi(args[2].c_str());
    const int x = std::atoi(args[3].c_str()), y = std::atoi(args[4].c_str());
    const RECT suggested{x, y, x + std::atoi(args[5].c_str()), y + std::atoi(args[6].c_str())};
    RemoteBlock block(form, sizeof suggested);
    block.write(0, &suggested, sizeof suggested);
    void* local = VirtualAlloc(block.at(0), sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (local) std::memcpy(local, &suggested, sizeof suggested);
    sendTo(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(block.at(0)));
    if (local) VirtualFree(local, 0, MEM_RELEASE);
    return 0;
}

// scroll <form> top|bottom: the vertical scroll bar's SB_TOP or SB_BOTTOM; prints 1 when the form has a
// vertical scroll bar, else 0.
int scrollForm(const std::vector<std::string>& args) {
    need(args, 3, "scroll <form> top|bottom");
    HWND form = requireForm(args[1]);
    if (args[2] != "top" && args[2] != "bottom") usage("scroll top or bottom");
    sendTo(form, WM_VSCROLL, args[2] == "top" ? SB_TOP : SB_BOTTOM, 0);
    printLine((GetWindowLongA(form, GWL_STYLE) & WS_VSCROLL) ? "1" : "0");
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) usage("no command; see tests/e2e/README.md");
    const std::string& cmd = args[0];
    if (cmd == "work-area") return workArea(args);
    if (cmd == "dpi-changed") return dpiChanged(args);
    if (cmd == "scroll") return scrollForm(args);

    if (cmd == "wait-window") {
        need(args, 2, "wait-window <caption> [timeout]");
        HWND hwnd = waitFor(timeoutArg(args, 2), [&]() -> HWND {
            // The vault's own windows first; message boxes are left to message-text.
            HWND fallback = nullptr;
            for (HWND h : topLevelWindows()) {
                if (!IsWindowVisible(h) || captionOf(h) != args[1]) continue;
                if (!modelName(h).empty()) return h;
                if (!fallback && className(h) != "#32770") fallback = h;
            }
            return fallback;
        });
        if (!hwnd) fail("no visible window \"" + args[1] + "\"");
        printLine(rectText(hwnd));
        return 0;
    }
    if (cmd == "wait-visible" || cmd == "wait-hidden") {
        need(args, 2, "wait-visible|wait-hidden <form> [timeout]");
        const bool wantVisible = cmd == "wait-visible";
        HWND hwnd = waitFor(timeoutArg(args, 2), [&]() -> HWND {
            HWND form = findForm(args[1]);
            const bool shown = form && IsWindowVisible(form);
            return shown == wantVisible ? (form ? form : GetDesktopWindow()) : nullptr;
        });
        if (!hwnd) fail(args[1] + (wantVisible ? " did not show" : " did not hide"));
        return 0;
    }
    if (cmd == "rect") {
        need(args, 2, "rect <form>");
        printLine(rectText(requireForm(args[1])));
        return 0;
    }
    if (cmd == "caption") {
        need(args, 2, "caption <form>");
        printLine(escaped(captionOf(requireForm(args[1]))));
        return 0;
    }
    if (cmd == "visible") {
        need(args, 2, "visible <form> [control]");
        HWND hwnd = args.size() > 2 ? requireControl(args[1], args[2]) : requireForm(args[1]);
        printLine(IsWindowVisible(hwnd) ? "1" : "0");
        return 0;
    }
    if (cmd == "state") {
        need(args, 3, "state <form> <control>");
        HWND hwnd = requireControl(args[1], args[2]);
        const LRESULT check = SendMessageA(hwnd, BM_GETCHECK, 0, 0);
        printLine(std::string(IsWindowEnabled(hwnd) ? "enabled" : "disabled") +
                  (check == BST_CHECKED ? " checked" : " unchecked"));
        return 0;
    }
    if (cmd == "topmost") {
        need(args, 2, "topmost <form>");
        printLine(GetWindowLongA(requireForm(args[1]), GWL_EXSTYLE) & WS_EX_TOPMOST ? "1" : "0");
        return 0;
    }
    if (cmd == "windows") {
        // Every top-level window: process id, class, model name, visibility, caption.
        for (HWND hwnd : topLevelWindows()) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            printLine(std::to_string(pid) + "\t" + className(hwnd) + "\t" + modelName(hwnd) + "\t" +
                      (IsWindowVisible(hwnd) ? "visible" : "hidden") + "\t" + escaped(captionOf(hwnd)));
        }
        return 0;
    }
    if (cmd == "controls") {
        need(args, 2, "controls <form>");
        for (HWND hwnd : descendants(requireForm(args[1]))) {
            const std::string name = modelName(hwnd);
            if (name.empty()) continue;
            printLine(name + "\t" + className(hwnd) + "\t" + (IsWindowVisible(hwnd) ? "visible" : "hidden") + "\t" +
                      rectText(hwnd) + "\t" + escaped(windowText(hwnd)));
        }
        return 0;
    }
    if (cmd == "set-text") {
        need(args, 4, "set-text <form> <control> <text>");
        HWND control = requireControl(args[1], args[2]);
        if (!sendTo(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[3].c_str()))) fail("WM_SETTEXT refused");
        return 0;
    }
    if (cmd == "get-text") {
        need(args, 3, "get-text <form> <control>");
        printLine(escaped(windowText(requireControl(args[1], args[2]))));
        return 0;
    }
    if (cmd == "password-char") {
        need(args, 3, "password-char <form> <control>");
        const auto c = static_cast<unsigned>(sendTo(requireControl(args[1], args[2]), EM_GETPASSWORDCHAR, 0, 0));
        printLine(c ? escaped(std::string(1, static_cast<char>(c))) : "");
        return 0;
    }
    if (cmd == "click") {
        need(args, 3, "click <form> <control>");
        PostMessageA(requireControl(args[1], args[2]), BM_CLICK, 0, 0);
        return 0;
    }
    if (cmd == "key") {
        need(args, 4, "key <form> <control> <vk>");
        HWND control = requireControl(args[1], args[2]);
        const UINT vk = virtualKey(args[3]);
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)) << 16;
        PostMessageA(control, WM_KEYDOWN, vk, scan | 1);
        PostMessageA(control, WM_KEYUP, vk, scan | 1 | static_cast<LPARAM>(0xC0000000u));
        return 0;
    }
    if (cmd == "close") {
        need(args, 2, "close <form>");
        // Another program's window (a fake browser) by its caption when no form of the vault has that name.
        HWND hwnd = findForm(args[1]);
        if (!hwnd) hwnd = FindWindowA(nullptr, args[1].c_str());
        if (!hwnd) fail("no form " + args[1]);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    if (cmd == "message-text") {
        HWND box = waitMessageBox(timeoutArg(args, 1));
        std::string text;
        for (HWND child : descendants(box)) {
            if (className(child) != "Static") continue;
            const std::string t = windowText(child);
            if (t.empty()) continue;
            if (!text.empty()) text += '\n';
            text += t;
        }
        printLine(escaped(text));
        return 0;
    }
    if (cmd == "message-buttons") {
        HWND box = waitMessageBox(timeoutArg(args, 1));
        std::string line;
        for (HWND child : descendants(box)) {
            if (className(child) != "Button" || !IsWindowVisible(child)) continue;
            if (!line.empty()) line += ' ';
            line += withoutAmpersands(windowText(child));
        }
        printLine(line);
        return 0;
    }
    if (cmd == "no-message") {
        // Succeeds when no message box of the vault shows up within the time.
        if (waitFor(timeoutArg(args, 1), findMessageBox)) fail("a message box is up");
        return 0;
    }
    if (cmd == "answer") {
        need(args, 2, "answer ok|yes|no [timeout]");
        const int id = args[1] == "ok" ? IDOK : args[1] == "yes" ? IDYES : args[1] == "no" ? IDNO : 0;
        if (!id) usage("answer ok, yes or no");
        const int timeout = timeoutArg(args, 2);
        HWND box = waitMessageBox(timeout);
        HWND button = GetDlgItem(box, id);
        if (!button || !IsWindowVisible(button)) fail("the message box has no " + args[1] + " button");
        PostMessageA(button, BM_CLICK, 0, 0);
        if (!waitFor(timeout, [&]() -> HWND { return IsWindow(box) && IsWindowVisible(box) ? nullptr : box; }))
            fail("the message box stayed up");
        return 0;
    }
    if (cmd == "menu" || cmd == "menu-items") {
        need(args, 2, "menu <form> <Top/Item> | menu-items <form> [Top]");
        const bool list = cmd == "menu-items";
        if (!list) need(args, 3, "menu <form> <Top/Item>");
        HWND form = requireForm(args[1]);
        const int mode = list ? kMenuList : kMenuFind;
        MenuProbeBlock answer = probeMenu(form, mode, args.size() > 2 ? args[2] : "");
        // A probe that wrote no answer at all (its thread ran before the block was read back, under a
        // loaded machine) is asked once more; a probe that answered with a reason is not.
        if (answer.status != kMenuOk && answer.listing[0] == '\0') {
            Sleep(300);
            answer = probeMenu(form, mode, args.size() > 2 ? args[2] : "");
        }
        if (answer.status != kMenuOk) fail(answer.listing[0] ? answer.listing : "the menu probe gave no answer");
        if (list) {
            std::fwrite(answer.listing, 1, std::strlen(answer.listing), stdout);
        } else {
            PostMessageA(form, WM_COMMAND, MAKEWPARAM(answer.id, 0), 0);
        }
        return 0;
    }
    if (cmd == "code-page") {
        need(args, 2, "code-page <form>");
        const MenuProbeBlock answer = probeMenu(requireForm(args[1]), kCodePage, "");
        if (answer.status != kMenuOk) fail(answer.listing);
        printLine(answer.listing);
        return 0;
    }
    if (cmd == "list-count") {
        need(args, 3, "list-count <form> <control>");
        printLine(std::to_string(sendTo(requireListView(args[1], args[2]), LVM_GETITEMCOUNT, 0, 0)));
        return 0;
    }
    if (cmd == "list-columns") {
        need(args, 3, "list-columns <form> <control>");
        std::string line;
        for (const std::string& title : columnTitles(requireListView(args[1], args[2])))
            line += (line.empty() ? "" : "\t") + escaped(title);
        printLine(line);
        return 0;
    }
    if (cmd == "list-widths") {
        // The client area's width, each column's width, and "hscroll" when the horizontal bar shows.
        need(args, 3, "list-widths <form> <control>");
        HWND list = requireListView(args[1], args[2]);
        RECT client{};
        GetClientRect(list, &client);
        std::string line = std::to_string(client.right);
        for (int i = 0, columns = columnCount(list); i < columns; ++i)
            line += " " + std::to_string(sendTo(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        if (GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL) line += " hscroll";
        printLine(line);
        return 0;
    }
    if (cmd == "list-style") {
        need(args, 3, "list-style <form> <control>");
        const LONG style = GetWindowLongA(requireListView(args[1], args[2]), GWL_STYLE);
        std::string line = (style & LVS_TYPEMASK) == LVS_REPORT ? "report" : "not-report";
        if (style & LVS_OWNERDATA) line += " ownerdata";
        printLine(line);
        return 0;
    }
    if (cmd == "list-rows") {
        need(args, 3, "list-rows <form> <control>");
        for (const auto& row : listRows(requireListView(args[1], args[2]))) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "\t" : "") + escaped(row[c]);
            printLine(line);
        }
        return 0;
    }
    if (cmd == "select") {
        // A combo box row by its text, then the notification the parent gets when the user picks it.
        need(args, 4, "select <form> <control> <text>");
        HWND combo = requireControl(args[1], args[2]);
        const LRESULT index =
            sendTo(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(args[3].c_str()));
        if (index == CB_ERR) fail("no row \"" + args[3] + "\" in " + args[2]);
        sendTo(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        return 0;
    }
    if (cmd == "combo-rows") {
        need(args, 3, "combo-rows <form> <control>");
        HWND combo = requireControl(args[1], args[2]);
        const int count = static_cast<int>(sendTo(combo, CB_GETCOUNT, 0, 0));
        RemoteBlock block(combo, kTextMax);
        for (int i = 0; i < count; ++i) {
            const auto length = sendTo(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length < 0 || length >= kTextMax) fail("row " + std::to_string(i) + " too long");
            // CB_GETLBTEXT is marshalled for combo boxes of other processes: a local buffer does. It is
            // asked in UTF-16, since Wine cuts the A form's text short in a UTF-8 program.
            std::vector<wchar_t> text(static_cast<std::size_t>(length) + 2, L'\0');
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()),
                                     SMTO_ABORTIFHUNG, kSendTimeout, &result))
                fail("the combo box does not answer");
            printLine(escaped(ql::win32::narrow(text.data())));
        }
        return 0;
    }
    if (cmd == "list-select") {
        // Selects exactly the rows given (0-based), focusing the first.
        need(args, 4, "list-select <form> <control> <row>...");
        HWND list = requireListView(args[1], args[2]);
        RemoteBlock block(list, sizeof(LVITEMA));
        auto setState = [&](int row, UINT state) {
            LVITEMA item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = state;
            block.write(0, &item, sizeof item);
            sendTo(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.at(0)));
        };
        setState(-1, 0);
        for (std::size_t i = 3; i < args.size(); ++i)
            setState(std::atoi(args[i].c_str()), LVIS_SELECTED | (i == 3 ? LVIS_FOCUSED : 0));
        SetForegroundWindow(GetAncestor(list, GA_ROOT));
        PostMessageA(list, WM_SETFOCUS, 0, 0);
        return 0;
    }
    if (cmd == "list-selected") {
        need(args, 3, "list-selected <form> <control>");
        HWND list = requireListView(args[1], args[2]);
        std::string line;
        for (int i = -1;
             (i = static_cast<int>(sendTo(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            line += (line.empty() ? "" : " ") + std::to_string(i);
        printLine(line);
        return 0;
    }
    if (cmd == "list-dblclick") {
        need(args, 4, "list-dblclick <form> <control> <row>");
        HWND list = requireListView(args[1], args[2]);
        RemoteBlock block(list, sizeof(RECT));
        RECT r{};
        r.left = LVIR_LABEL;
        block.write(0, &r, sizeof r);
        if (!sendTo(list, LVM_GETITEMRECT, static_cast<WPARAM>(std::atoi(args[3].c_str())),
                    reinterpret_cast<LPARAM>(block.at(0))))
            fail("no row " + args[3]);
        block.read(0, &r, sizeof r);
        const LPARAM at = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
        PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(list, WM_LBUTTONUP, 0, at);
        PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(list, WM_LBUTTONUP, 0, at);
        return 0;
    }
    if (cmd == "clipboard-text") {
        // Read as CF_UNICODETEXT, in UTF-8, as a Unicode program reads it.
        if (!OpenClipboard(nullptr)) fail("cannot open the clipboard");
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (!data) {
            CloseClipboard();
            fail("no text on the clipboard");
        }
        const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
        const std::string copy = text ? ql::win32::narrow(text) : std::string();
        GlobalUnlock(data);
        CloseClipboard();
        // Line ends print as they are, so that CR LF can be told from a lone LF.
        std::string out;
        for (char c : copy) {
            if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else
                out += escaped(std::string(1, c));
        }
        printLine(out);
        return 0;
    }
    if (cmd == "child-texts") {
        // Every child of a top-level window with that caption (any program), one text a line.
        need(args, 2, "child-texts <caption>");
        HWND top = FindWindowA(nullptr, args[1].c_str());
        if (!top) fail("no window \"" + args[1] + "\"");
        for (HWND child : descendants(top)) printLine(escaped(windowText(child)));
        return 0;
    }
    if (cmd == "tray") {
        need(args, 2, "tray <lParam>");
        HWND tray = FindWindowA("QuilloryTrayIcon", nullptr);
        if (!tray) fail("no tray icon window");
        PostMessageA(tray, WM_USER + 1, 0, static_cast<LPARAM>(std::atoi(args[1].c_str())));
        return 0;
    }
    if (cmd == "popup-key") {
        // Keys for the pop-up menu on screen (class #32768): its tracking loop reads the keyboard messages
        // of its thread, so they are posted to the pop-up itself.
        need(args, 2, "popup-key <vk>...");
        HWND popup = waitFor(kDefaultTimeout, []() -> HWND {
            for (HWND h : topLevelWindows())
                if (IsWindowVisible(h) && className(h) == "#32768") return h;
            return nullptr;
        });
        if (!popup) fail("no pop-up menu");
        for (std::size_t i = 1; i < args.size(); ++i) {
            const UINT vk = virtualKey(args[i]);
            const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)) << 16;
            PostMessageA(popup, WM_KEYDOWN, vk, scan | 1);
            PostMessageA(popup, WM_KEYUP, vk, scan | 1 | static_cast<LPARAM>(0xC0000000u));
            Sleep(100);
        }
        return 0;
    }
    if (cmd == "seed-old-store") return seedOldStore(args);
    if (cmd == "seed-store") return seedStore(args);
    if (cmd == "memscan") return memScan(args);
    if (cmd == "focus") return focusControl(args);
    if (cmd == "type") return typeText(args);
    if (cmd == "reg-read") {
        need(args, 3, "reg-read <key path> <value>");
        return regRead(args[1], args[2]);
    }
    if (cmd == "reg-values") {
        need(args, 2, "reg-values <key path>");
        return regValues(args[1]);
    }
    if (cmd == "pid") {
        need(args, 2, "pid <form>");
        DWORD pid = 0;
        GetWindowThreadProcessId(requireForm(args[1]), &pid);
        printLine(std::to_string(pid));
        return 0;
    }
    if (cmd == "hold-hotkey") {
        // Another program that holds Ctrl+Alt+<vk>: a window shows once the key is registered, and the
        // key is held until the time is up.
        need(args, 3, "hold-hotkey <vk> <ms>");
        if (!RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, virtualKey(args[1]))) fail("the hot key is taken");
        HWND marker = CreateWindowExA(0, "STATIC", "qldriver holds a hot key", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                      nullptr, nullptr, nullptr, nullptr);
        const DWORD until = GetTickCount() + static_cast<DWORD>(std::atol(args[2].c_str()));
        MSG msg;
        while (GetTickCount() < until) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(20);
        }
        DestroyWindow(marker);
        UnregisterHotKey(nullptr, 1);
        return 0;
    }
    if (cmd == "hold-file") return holdFile(args);
    if (cmd == "elevated") return elevated(args);
    if (cmd == "tray-shown") {
        // The shell changes only an icon that it shows: an empty change tells whether the vault's is there.
        HWND tray = FindWindowA("QuilloryTrayIcon", nullptr);
        if (!tray) fail("no tray icon window");
        NOTIFYICONDATAA record{};
        record.cbSize = offsetof(NOTIFYICONDATAA, szTip) + 64;
        record.hWnd = tray;
        record.uID = 0;
        printLine(Shell_NotifyIconA(NIM_MODIFY, &record) ? "1" : "0");
        return 0;
    }
    if (cmd == "tray-forget" || cmd == "taskbar-created") {
        // A shell that restarts forgets every icon and then tells every top-level window "TaskbarCreated".
        HWND tray = FindWindowA("QuilloryTrayIcon", nullptr);
        if (!tray) fail("no tray icon window");
        if (cmd == "taskbar-created") {
            PostMessageA(tray, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
            return 0;
        }
        NOTIFYICONDATAA record{};
        record.cbSize = offsetof(NOTIFYICONDATAA, szTip) + 64;
        record.hWnd = tray;
        record.uID = 0;
        if (!Shell_NotifyIconA(NIM_DELETE, &record)) fail("the shell shows no icon of the vault");
        return 0;
    }
    if (cmd == "set-clipboard") {
        need(args, 2, "set-clipboard <text>");
        if (!OpenClipboard(nullptr)) fail("cannot open the clipboard");
        EmptyClipboard();
        const std::wstring text = ql::win32::widen(args[1]);
        const std::size_t size = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(block), text.c_str(), size);
        GlobalUnlock(block);
        const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
        if (!set) fail("the clipboard took no text");
        return 0;
    }
    if (cmd == "foreground") {
        // The window in front: its model name (or class) and caption, and the named control with the focus.
        HWND front = GetForegroundWindow();
        if (!front) fail("no foreground window");
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(front, nullptr), &info);
        const std::string name = modelName(front);
        printLine((name.empty() ? className(front) : name) + "\t" + escaped(captionOf(front)) + "\t" +
                  (info.hwndFocus ? modelName(info.hwndFocus) : std::string()));
        return 0;
    }
    if (cmd == "post") {
        // A message as Windows posts it to the form (numbers in C form: 0x2B1 7), e.g. the session's lock.
        need(args, 4, "post <form> <message> <wparam> [lparam]");
        auto number = [](const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); };
        const LPARAM lParam = args.size() > 4 ? static_cast<LPARAM>(number(args[4])) : 0;
        if (!PostMessageA(requireForm(args[1]), number(args[2]), number(args[3]), lParam)) fail("PostMessage refused");
        return 0;
    }
    if (cmd == "syscommand") {
        // What the title-bar buttons do: WM_SYSCOMMAND with SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE.
        need(args, 3, "syscommand <form> minimize|maximize|restore");
        const WPARAM sc = args[2] == "minimize"   ? SC_MINIMIZE
                          : args[2] == "maximize" ? SC_MAXIMIZE
                          : args[2] == "restore"  ? SC_RESTORE
                                                  : 0;
        if (!sc) usage("syscommand minimize, maximize or restore");
        PostMessageA(requireForm(args[1]), WM_SYSCOMMAND, sc, 0);
        return 0;
    }
    if (cmd == "frame") {
        // The frame: sizeable or fixed, with or without the maximise box, and normal, minimized or maximized.
        need(args, 2, "frame <form>");
        HWND form = requireForm(args[1]);
        const LONG style = GetWindowLongA(form, GWL_STYLE);
        printLine(std::string(style & WS_THICKFRAME ? "sizeable" : "fixed") +
                  (style & WS_MAXIMIZEBOX ? " maximizebox" : "") +
                  (IsIconic(form)   ? " minimized"
                   : IsZoomed(form) ? " maximized"
                                    : " normal"));
        return 0;
    }
    if (cmd == "client") {
        need(args, 2, "client <form>");
        RECT r{};
        GetClientRect(requireForm(args[1]), &r);
        printLine(std::to_string(r.right) + " " + std::to_string(r.bottom));
        return 0;
    }
    if (cmd == "resize") {
        // Asks the form's window for a size, as dragging its frame would; the window may keep a minimum.
        need(args, 4, "resize <form> <width> <height>");
        SetWindowPos(requireForm(args[1]), nullptr, 0, 0, std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (cmd == "sort-mark") {
        // Each column's sort mark: "left up|down" for an image left of the caption, "right up|down" for one
        // at the right, "-" for none.
        need(args, 3, "sort-mark <form> <control>");
        HWND header = reinterpret_cast<HWND>(sendTo(requireListView(args[1], args[2]), LVM_GETHEADER, 0, 0));
        if (!header) fail("the list has no header");
        RemoteBlock block(header, sizeof(HDITEMA));
        const int count = static_cast<int>(sendTo(header, HDM_GETITEMCOUNT, 0, 0));
        std::string line;
        for (int i = 0; i < count; ++i) {
            HDITEMA item{};
            item.mask = HDI_FORMAT | HDI_IMAGE;
            block.write(0, &item, sizeof item);
            sendTo(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(block.at(0)));
            block.read(0, &item, sizeof item);
            std::string mark = "-";
            if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN))
                mark = std::string("right ") + (item.fmt & HDF_SORTUP ? "up" : "down");
            else if (item.fmt & HDF_IMAGE)
                mark = std::string(item.fmt & HDF_BITMAP_ON_RIGHT ? "right " : "left ") + (item.iImage ? "down" : "up");
            line += (i ? "\t" : "") + mark;
        }
        printLine(line);
        return 0;
    }
    if (cmd == "link-target") {
        // A shell link's target, read back through IShellLinkW and IPersistFile as the shell reads it.
        need(args, 2, "link-target <path.lnk>");
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) fail("no COM");
        IShellLinkW* link = nullptr;
        IPersistFile* file = nullptr;
        wchar_t path[MAX_PATH + 1] = {};
        std::wstring name(args[1].begin(), args[1].end()); // the scenarios' paths are ASCII
        const bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                     reinterpret_cast<void**>(&link))) &&
                          SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                          SUCCEEDED(file->Load(name.c_str(), STGM_READ)) &&
                          link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK;
        if (file) file->Release();
        if (link) link->Release();
        CoUninitialize();
        if (!read) fail("no readable shell link: " + args[1]);
        std::string target;
        for (const wchar_t* c = path; *c; ++c) target += *c < 0x80 ? static_cast<char>(*c) : '?';
        printLine(target);
        return 0;
    }
    if (cmd == "aol-write") {
        need(args, 3, "aol-write <favorites file> <mirror file>");
        // A screen name's favorites as the AOL client keeps them: "News" (slot 3) with a web, an AOL and a
        // web favorite, and a web favorite in no group (13); the mirror holds the same slots elsewhere.
        using Fav = ql::aol_test::AolDatabaseWriter::Favorite;
        ql::aol_test::AolDatabaseWriter w(15);
        w.mirrorPath(args[2])
            .chain(3, "News",
                   {Fav{4, 5, "Daily", "http://Daily.Example/Path"}, Fav{6, 7, "Keyword", "aol://4344:1"},
                    Fav{8, 9, "Weekly", "https://weekly.example/"}})
            .entry(13, "Loose", {.link = 14})
            .address(14, "www.loose.example");
        for (const auto& [path, image] :
             {std::pair{args[1], w.build()}, std::pair{args[2], w.build({.tableRoom = 6, .gap = 40})}}) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.bytes.data()),
                      static_cast<std::streamsize>(image.bytes.size()));
            if (!out) fail("cannot write " + path);
        }
        return 0;
    }
    if (cmd == "browser-write") {
        need(args, 3, "browser-write <Bookmarks file> <places.sqlite>");
        // Today's browsers' stores as the tests' writers make them: a Chromium Bookmarks file with links in
        // folders of the bar and one directly in it, and a Firefox places.sqlite with folders in the menu
        // and the toolbar, and a separator, a tag and a saved search, which are no bookmarks.
        const std::string json =
            ql::chromium_test::bookmarksJson({{"Daily News", "https://news.example/daily", "News"},
                                              {"Start page", "https://start.example/", ""},
                                              {"Scores", "https://sport.example/scores", "Sport"},
                                              {"Caf\xC3\xA9 menu", "https://cafe.example/", "Food & Drink"},
                                              {"Weekly", "https://news.example/weekly", "News"}});
        std::ofstream out(args[1], std::ios::binary);
        out.write(json.data(), static_cast<std::streamsize>(json.size()));
        if (!out) fail("cannot write " + args[1]);
        using ql::places_test::PlacesWriter;
        PlacesWriter w(args[2], {});
        const std::int64_t reading = w.folder(PlacesWriter::kMenu, "Reading");
        w.bookmark(reading, "https://fox.example/article", "Fox article");
        w.separator(reading);
        w.bookmark(w.folder(reading, "Deep"), "https://fox.example/deep", "Deep one");
        w.bookmark(PlacesWriter::kToolbar, "https://toolbar.example/", "Toolbar link");
        w.bookmark(w.folder(PlacesWriter::kToolbar, "Work"), "https://work.example/tickets", "Tickets");
        w.bookmark(PlacesWriter::kMenu, "place:sort=8&maxResults=10", "Most visited");
        w.tag("later", "https://fox.example/article");
        w.close();
        return 0;
    }
    if (cmd == "aol-slots") {
        need(args, 3, "aol-slots <file> <slot>...");
        // The words of the slot table at P + 12, P being the word at 16; a word past the end prints "-".
        std::ifstream in(args[1], std::ios::binary);
        const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto word = [&](std::size_t at) -> long {
            if (at + 1 >= b.size()) return -1;
            return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
        };
        const long p = word(16);
        std::string line;
        for (std::size_t i = 2; i < args.size(); ++i) {
            const long w = p < 0 ? -1 : word(static_cast<std::size_t>(p) + 12 + 4 * std::stoul(args[i]));
            line += (line.empty() ? "" : " ") + (w < 0 ? std::string("-") : std::to_string(w));
        }
        printLine(line);
        return 0;
    }
    usage("unknown command " + cmd);
}

} // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args = ql::win32::commandLine().value_or(std::vector<std::string>{});
    if (!args.empty()) args.erase(args.begin()); // the driver's own name
    const int rc = run(args);
    std::fflush(stdout);
    return rc;
}
