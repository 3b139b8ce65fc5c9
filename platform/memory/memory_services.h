// In-memory twins of the small services, for tests.
#pragma once

#include <platform/desktop.h>
#include <platform/services.h>
#include <platform/timers.h>

#include <map>
#include <set>
#include <vector>

namespace ql {

class RecordingShell final : public Shell {
public:
    struct Call {
        std::string target, parameters, workingFolder;
        ShellVerb verb;
    };
    bool open(const std::string& target, const std::string& parameters, const std::string& workingFolder,
              ShellVerb verb) override {
        calls.push_back({target, parameters, workingFolder, verb});
        return succeed;
    }
    std::vector<Call> calls;
    bool succeed = true;
};

class FixedScreen final : public Screen {
public:
    FixedScreen(int w, int h) : w_(w), h_(h) {}
    int width() override { return w_; }
    int height() override { return h_; }

private:
    int w_, h_;
};

class MemoryClipboard final : public Clipboard {
public:
    std::optional<std::string> text() override { return content; }
    bool setText(const std::string& t) override {
        if (busy) return false;
        content = t;
        marked = true;
        ++sequence;
        return true;
    }
    std::uint32_t sequenceNumber() override { return sequence; }
    bool clear() override {
        if (busy) return false;
        content.reset();
        marked = false;
        ++sequence;
        return true;
    }
    // Another program puts its own text there.
    void setByAnotherProgram(const std::string& t) {
        content = t;
        marked = false;
        ++sequence;
    }
    std::optional<std::string> content;
    bool marked = false; // kept out of history and cloud sync
    bool busy = false;   // another program holds the clipboard open
    std::uint32_t sequence = 1;
};

// DDE servers of a test: each service answers its reply, fails, or is absent.
class ScriptedDde final : public DdeClient {
public:
    struct Server {
        std::optional<std::string> reply;
        bool fails = false;
    };
    Reply request(const std::string& service, const std::string& topic, const std::string& item,
                  unsigned timeoutMs) override {
        asked.push_back(service + "|" + topic + "|" + item + "|" + std::to_string(timeoutMs));
        if (whileWaiting) whileWaiting(); // a real request runs a message loop while it waits
        auto it = servers.find(service);
        if (it == servers.end()) return {};
        return {it->second.reply, it->second.fails};
    }
    std::map<std::string, Server> servers;
    std::vector<std::string> asked;
    std::function<void()> whileWaiting;
};

// A desktop of windows given by a test: top-level captions, each with the texts of its children.
class ScriptedWindows final : public WindowTexts {
public:
    std::vector<std::string> topLevelCaptions() override {
        std::vector<std::string> out;
        for (const auto& w : windows)
            if (!w.first.empty()) out.push_back(w.first);
        return out;
    }
    bool forEachChildText(const std::string& caption, const std::function<bool(const std::string&)>& visit) override {
        for (const auto& [c, children] : windows) {
            if (c != caption) continue;
            for (const std::string& t : children) {
                ++textsRead;
                if (!visit(t)) break;
            }
            return true;
        }
        return false;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> windows;
    int textsRead = 0;
};

// Folders with Windows path rules: a trailing backslash is ignored and names compare without case.
class MemoryFileSystem final : public FileSystem {
public:
    void addFolder(const std::string& path);
    bool folderExists(const std::string& path) override;

private:
    static std::string normal(const std::string& path);
    std::set<std::string> folders_;
};

// Timers driven by a test: advance(ms) fires every due timer in time order.
class ManualTimers final : public Timers {
public:
    TimerId start(unsigned intervalMs, std::function<void()> onFire) override;
    void stop(TimerId id) override;
    std::uint64_t nowMs() override { return now_; }
    void advance(std::uint64_t ms);
    [[nodiscard]] bool running(TimerId id) const { return timers_.count(id) > 0; }
    [[nodiscard]] std::size_t runningCount() const { return timers_.size(); }

private:
    struct Entry {
        unsigned interval;
        std::uint64_t due;
        std::function<void()> onFire;
    };
    std::map<TimerId, Entry> timers_;
    std::uint64_t now_ = 0;
    TimerId next_ = 1;
};

} // namespace ql
