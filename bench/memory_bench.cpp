// memory_bench: the private memory and the working set of the real qlvault.exe with 10,000 bookmarks loaded.
//
// Writes a store of 10,000 bookmarks under a verifier of a known password into this registry,
// starts qlvault.exe (beside this program in the build tree), waits for its login panel, types the
// password into "Edit1" and clicks "btnPasswordOK" (the windows are found by their "QlName"
// property), waits until the list shows all 10,000 rows, lets the load settle and reads the
// process's memory counters (GetProcessMemoryInfo). Then it ends the vault. Every wait is bounded.
//
// The figures that count are of the private memory (PrivateUsage): what the vault itself holds.
// Argon2id takes 64 MiB (m=65536 KiB) while it runs, by design, and gives them back once the key is
// derived; a thread of this program samples the private memory during the log-in for its peak, since
// Wine keeps no peak of it, and that peak may exceed the derivation's own memory by 32 MB at most.
// Under Wine the counters come from the Unix process: the working set is its resident memory, mostly
// the pages of Wine's own libraries, which are shared, so it is reported without a target; the private
// memory is its anonymous resident pages.

#include "bench_util.h"
#include <vault/core/crypto.h>
#include <vault/core/store.h>

#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_test_names.h>
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

using namespace ql;
using namespace ql::bench;

const std::size_t kBookmarks = 10000;
const char* const kPassword = "bench password 1";
const double kMB = 1000.0 * 1000.0; // the target's unit
const double kPrivateGrowthTargetMB = 10;
// The private memory's peak during the log-in: the key derivation's own memory and at most this beside it.
const double kPeakBesideKdfMB = 32;

std::string mb(double bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", bytes / kMB);
    return buf;
}

// The private memory: PrivateUsage, or PagefileUsage where the system leaves it empty (Wine does);
// Windows documents both as the memory committed for the process alone.
SIZE_T privateBytes(const PROCESS_MEMORY_COUNTERS_EX& c) {
    const SIZE_T bytes = c.PrivateUsage ? c.PrivateUsage : c.PagefileUsage;
    if (bytes == 0) fail("the counters hold no private memory");
    return bytes;
}

std::string besideThisProgram(const std::string& relative) {
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.rfind('\\') + 1) + relative;
}

std::string modelName(HWND hwnd) { return ql::win32::testName(hwnd); }

// A top-level window of the process, or a descendant of parent, with that model name.
struct Search {
    DWORD pid;
    const char* name;
    HWND found;
};

BOOL CALLBACK match(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if ((s->pid == 0 || pid == s->pid) && modelName(hwnd) == s->name) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND findWindow(DWORD pid, HWND parent, const char* name) {
    Search s{pid, name, nullptr};
    if (parent)
        EnumChildWindows(parent, match, reinterpret_cast<LPARAM>(&s));
    else
        EnumWindows(match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::string caption(HWND hwnd) {
    char buf[256] = "";
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

// The vault's process, ended when this goes (nothing is unsaved: the store was only read).
class VaultProcess {
public:
    explicit VaultProcess(const std::string& exe) {
        std::string command = "\"" + exe + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
            fail("cannot start " + exe);
        // The counters are read through a handle with no more rights than they need.
        query_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pi_.dwProcessId);
        if (!query_) fail("cannot open the vault's process for its counters");
    }
    ~VaultProcess() {
        if (query_) CloseHandle(query_);
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 10000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    VaultProcess(const VaultProcess&) = delete;
    VaultProcess& operator=(const VaultProcess&) = delete;

    DWORD pid() const { return pi_.dwProcessId; }
    bool running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

    PROCESS_MEMORY_COUNTERS_EX counters() const {
        PROCESS_MEMORY_COUNTERS_EX c{};
        c.cb = sizeof c;
        if (!GetProcessMemoryInfo(query_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof c))
            fail("GetProcessMemoryInfo failed");
        return c;
    }

    // Polls until found() gives a window, for at most timeoutMs; fails when the vault ends or the time is up.
    template <typename Find> HWND waitFor(const char* what, DWORD timeoutMs, Find found) const {
        const ULONGLONG start = GetTickCount64();
        for (;;) {
            if (HWND hwnd = found()) return hwnd;
            if (!running()) fail(std::string("the vault ended while waiting for ") + what);
            if (GetTickCount64() - start > timeoutMs)
                fail(std::string("no ") + what + " within " + std::to_string(timeoutMs / 1000) + " s");
            Sleep(20);
        }
    }

    // The counters once they stop changing: the working set and the private memory of two readings
    // 250 ms apart within 1%, or after 10 s.
    PROCESS_MEMORY_COUNTERS_EX settled() const {
        auto steady = [](SIZE_T before, SIZE_T after) {
            const double a = static_cast<double>(before), b = static_cast<double>(after);
            return b > 0 && (a > b ? a - b : b - a) / b < 0.01;
        };
        PROCESS_MEMORY_COUNTERS_EX last = counters();
        for (int i = 0; i < 40; ++i) {
            Sleep(250);
            PROCESS_MEMORY_COUNTERS_EX now = counters();
            const bool done =
                steady(last.WorkingSetSize, now.WorkingSetSize) && steady(privateBytes(last), privateBytes(now));
            last = now;
            if (done) break;
        }
        return last;
    }

private:
    PROCESS_INFORMATION pi_{};
    HANDLE query_ = nullptr;
};

int listCount(HWND list) {
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &n)) return -1;
    return static_cast<int>(n);
}

int run(bool overwriteVault) {
    if (keyExists(kVaultKey) && !overwriteVault)
        fail("a vault exists in this registry; run in a scratch Wine prefix (scripts/bench.sh does) "
             "with --overwrite-vault");
    cryptoInit();
    {
        // The store as a user's vault holds it, written before the vault starts.
        NewVerifier verifier = makeVerifier(kPassword);
        Win32Registry registry;
        BookmarkStore store(registry);
        store.save(verifier.key, makeContents(kBookmarks), &verifier.text);
        store.writeLastGroup(verifier.key, "<All>");
    }
    {
        const std::string exe = besideThisProgram("..\\vault\\ui\\win32\\qlvault.exe");
        VaultProcess vault(exe);
        const DWORD pid = vault.pid();
        HWND form = vault.waitFor("login panel", 60000, [&]() -> HWND {
            HWND f = findWindow(pid, nullptr, "frmMain");
            return f && IsWindowVisible(f) && caption(f) == "Enter Password" ? f : nullptr;
        });
        HWND edit = findWindow(pid, form, "Edit1"), ok = findWindow(pid, form, "btnPasswordOK");
        HWND list = findWindow(pid, form, "lvwBookmarks");
        if (!edit || !ok || !list) fail("the login panel lacks Edit1, btnPasswordOK or lvwBookmarks");
        const PROCESS_MEMORY_COUNTERS_EX atLogin = vault.settled();

        // The user types the password and clicks OK.
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPassword), SMTO_ABORTIFHUNG, 5000,
                                 &result))
            fail("the password field did not take the text");
        // The peak of the private memory during the log-in, sampled on a thread of its own: the waits
        // below block while the vault's window thread derives the key.
        std::atomic<bool> loggedIn{false};
        SIZE_T peakPrivate = privateBytes(atLogin);
        std::exception_ptr samplingFailed;
        std::thread sampler([&] {
            try {
                for (; !loggedIn; Sleep(5)) peakPrivate = std::max(peakPrivate, privateBytes(vault.counters()));
            } catch (...) {
                samplingFailed = std::current_exception();
            }
        });
        const ULONGLONG clicked = GetTickCount64();
        PostMessageA(ok, BM_CLICK, 0, 0);
        try {
            vault.waitFor("full view with all bookmarks", 120000, [&]() -> HWND {
                return caption(form) == "Quillory" && listCount(list) == static_cast<int>(kBookmarks) ? form : nullptr;
            });
        } catch (...) {
            loggedIn = true;
            sampler.join();
            throw;
        }
        const double loginMs = static_cast<double>(GetTickCount64() - clicked);
        loggedIn = true;
        sampler.join();
        if (samplingFailed) std::rethrow_exception(samplingFailed);
        const PROCESS_MEMORY_COUNTERS_EX loaded = vault.settled();

        std::printf("qlvault.exe (pid %lu) with %s bookmarks loaded\n", pid, count(kBookmarks).c_str());
        line("login to the full view (Argon2id, load)", ms(loginMs));
        const double privateAtLogin = static_cast<double>(privateBytes(atLogin));
        const double privateLoaded = static_cast<double>(privateBytes(loaded));
        line(std::string("private memory at the login panel (") +
                 (loaded.PrivateUsage ? "PrivateUsage" : "PagefileUsage, PrivateUsage empty") + ")",
             mb(privateAtLogin));
        const double kdfBytes = static_cast<double>(KdfParams{}.memoryKiB) * 1024.0;
        const double peakTarget = kdfBytes + kPeakBesideKdfMB * kMB;
        line("  peak during the log-in", mb(static_cast<double>(peakPrivate)), "<= " + mb(peakTarget),
             static_cast<double>(peakPrivate) <= peakTarget);
        line("    beside Argon2id's own " + mb(kdfBytes), mb(static_cast<double>(peakPrivate) - kdfBytes));
        line("private memory after the load settles", mb(privateLoaded));
        line("  growth since the login panel", mb(privateLoaded - privateAtLogin), "< 10 MB",
             (privateLoaded - privateAtLogin) / kMB < kPrivateGrowthTargetMB);
        const double peak = static_cast<double>(loaded.PeakWorkingSetSize);
        const double settled = static_cast<double>(loaded.WorkingSetSize);
        line("working set at the login panel", mb(static_cast<double>(atLogin.WorkingSetSize)));
        line("peak working set (includes Argon2id's 64 MiB)", mb(peak));
        line("working set after the load settles", mb(settled));
        line("  growth since the login panel", mb(settled - static_cast<double>(atLogin.WorkingSetSize)));
    } // the vault ends here
    deleteTree(kVaultKey);
    deleteTree(kZovKey);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool overwriteVault = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--overwrite-vault") == 0) {
            overwriteVault = true;
        } else {
            std::fprintf(stderr, "usage: memory_bench [--overwrite-vault]\n");
            return 2;
        }
    }
    return reportingErrors("memory_bench", [&] { return run(overwriteVault); });
}
