// qlconnect.exe: the native messaging host of the Quillory extension. The browser starts it when the
// extension opens its port and keeps it while the port is open; its messages come framed on standard
// input and go framed to standard output (platform/frames.h). The host passes them to the running
// vault over the session pipe, and connects again whenever a vault starts.
#include "host_session.h"

#include <platform/win32/win32_pipe.h>

#include <windows.h>

#include <mutex>
#include <thread>

namespace {

constexpr DWORD kReconnectMs = 250; // how soon a vault that starts is found

bool writeStdout(HANDLE out, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(out, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &n, nullptr) || n == 0)
            return false;
        at += n;
    }
    return true;
}

} // namespace

int main() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || in == nullptr || out == nullptr) return 1;

    ql::Win32PipeClient vault(ql::currentSessionPipeName());
    std::mutex turn; // one message handled at a time, whichever side it came from
    std::mutex writingOut;
    ql::HostSession session(
        [out, &writingOut](const std::string& message) {
            const std::lock_guard<std::mutex> hold(writingOut);
            if (!writeStdout(out, ql::frameMessage(message))) ExitProcess(0); // the browser has gone
        },
        [&vault](const std::string& message) { (void)vault.write(message); });

    // The first attempt before the first message, so that a running vault is never answered as absent.
    bool connected = vault.connect();
    if (connected) session.vaultConnected();
    std::thread pipe([&] {
        for (;;) {
            if (!connected) {
                Sleep(kReconnectMs);
                connected = vault.connect();
                if (!connected) continue;
                const std::lock_guard<std::mutex> hold(turn);
                session.vaultConnected();
            }
            while (std::optional<std::string> message = vault.read()) {
                const std::lock_guard<std::mutex> hold(turn);
                session.vaultMessage(*message);
            }
            vault.close();
            connected = false;
            const std::lock_guard<std::mutex> hold(turn);
            session.vaultGone();
        }
    });
    pipe.detach();

    std::string buffer(64 * 1024, '\0');
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) || n == 0) break;
        const std::lock_guard<std::mutex> hold(turn);
        session.extensionBytes({buffer.data(), n});
    }
    // The port was closed: the browser or the extension ended. The pipe's thread ends with the process.
    ExitProcess(0);
}
