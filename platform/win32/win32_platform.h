// The Win32 implementations of the platform services.
#pragma once

#include <platform/capture_shield.h>
#include <platform/desktop.h>
#include <platform/registry.h>
#include <platform/services.h>
#include <platform/timers.h>

#include "dll_search_win32.h"

#include <map>

struct HWND__;

namespace ql {

class Win32Registry final : public Registry {
public:
    std::unique_ptr<RegistryKey> openKey(RootKey root, const std::string& path, bool create) override;
    bool keyExists(RootKey root, const std::string& path) override;
    void deleteKey(RootKey root, const std::string& path) override;
    void renameKey(RootKey root, const std::string& path, const std::string& newName) override;
};

class Win32Shell final : public Shell {
public:
    bool open(const std::string& target, const std::string& parameters, const std::string& workingFolder,
              ShellVerb verb) override;
    // The window that owns the shell's messages: the main window, once it exists.
    void setOwner(HWND__* owner) { owner_ = owner; }

private:
    HWND__* owner_ = nullptr;
};

// SetWindowDisplayAffinity for one window; false when the system refused that affinity.
[[nodiscard]] bool setWindowDisplayAffinity(HWND__* window, DisplayAffinity affinity);

// The screen's dots per inch (96 at 100 %), by which logical units become pixels.
int screenDpi();

class Win32Screen final : public Screen {
public:
    int width() override;
    int height() override;
};

class Win32Clipboard final : public Clipboard {
public:
    std::optional<std::string> text() override;
    bool setText(const std::string& text) override;
    std::uint32_t sequenceNumber() override;
    bool clear() override;
};

// One DDEML client instance for the life of the program, made at the first request.
class Win32DdeClient final : public DdeClient {
public:
    Win32DdeClient() = default;
    ~Win32DdeClient() override;
    Win32DdeClient(const Win32DdeClient&) = delete;
    Win32DdeClient& operator=(const Win32DdeClient&) = delete;
    Reply request(const std::string& service, const std::string& topic, const std::string& item,
                  unsigned timeoutMs) override;

private:
    unsigned long instance_ = 0; // the DDEML instance id; 0 until the first request
};

class Win32WindowTexts final : public WindowTexts {
public:
    std::vector<std::string> topLevelCaptions() override;
    bool forEachChildText(const std::string& caption, const std::function<bool(const std::string&)>& visit) override;
};

// One running copy of the vault per user session. The guard is a named mutex, which Windows
// releases when its process ends, so a copy that crashed never blocks the next start.
class SingleInstance {
public:
    // Failed: the guard could not be made (the name is taken by another kind of object, say), so
    // nothing tells whether another copy runs.
    enum class Outcome { First, AlreadyRunning, Failed };
    explicit SingleInstance(const char* name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    [[nodiscard]] Outcome outcome() const { return outcome_; }
    [[nodiscard]] bool first() const { return outcome_ == Outcome::First; }
    // The system's error code when Failed.
    [[nodiscard]] unsigned long error() const { return error_; }

private:
    void* mutex_ = nullptr;
    Outcome outcome_ = Outcome::First;
    unsigned long error_ = 0;
};

class Win32FileSystem final : public FileSystem {
public:
    bool folderExists(const std::string& path) override;
};

// SetTimer on a message-only window of the calling thread.
class Win32Timers final : public Timers {
public:
    Win32Timers();
    ~Win32Timers() override;
    Win32Timers(const Win32Timers&) = delete;
    Win32Timers& operator=(const Win32Timers&) = delete;
    TimerId start(unsigned intervalMs, std::function<void()> onFire) override;
    void stop(TimerId id) override;
    std::uint64_t nowMs() override;
    void fire(TimerId id);
    // Runs each callback; the program sets one that reports failures instead of ending.
    std::function<void(const std::function<void()>&)> guard;

private:
    HWND__* window_ = nullptr;
    std::map<TimerId, std::function<void()>> callbacks_;
    TimerId next_ = 1;
};

} // namespace ql
