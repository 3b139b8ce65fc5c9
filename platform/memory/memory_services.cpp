/*
 * Implements two test doubles: a set of folder paths held in one normal form, and timers that run
 * on a counter moved by hand. Adding and looking up a folder use the same normalisation, so
 * differences of case, slash and trailing backslash vanish. Handlers run inside the call that
 * advances the time, on its caller's thread.
 */
#include "memory_services.h"

#include <platform/text.h>

#include <algorithm>

namespace ql {

std::string MemoryFileSystem::normal(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    while (!p.empty() && p.back() == '\\') p.pop_back();
    return portable_text::upperCased(p); // names ignore case, as Windows's do
}

void MemoryFileSystem::addFolder(const std::string& path) {
    std::string p = normal(path);
    // The parents of a folder exist too.
    for (std::size_t pos = p.find('\\'); pos != std::string::npos; pos = p.find('\\', pos + 1))
        folders_.insert(p.substr(0, pos));
    folders_.insert(p);
}

bool MemoryFileSystem::folderExists(const std::string& path) { return folders_.count(normal(path)) > 0; }

TimerId ManualTimers::start(unsigned intervalMs, std::function<void()> onFire) {
    TimerId id = next_++;
    timers_[id] = Entry{intervalMs, now_ + intervalMs, std::move(onFire)};
    return id;
}

void ManualTimers::stop(TimerId id) { timers_.erase(id); }

void ManualTimers::advance(std::uint64_t ms) {
    const std::uint64_t end = now_ + ms;
    for (;;) {
        auto next = std::min_element(timers_.begin(), timers_.end(),
                                     [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (next == timers_.end() || next->second.due > end) break;
        now_ = next->second.due;
        // Set before the handler runs, so the handler may erase this entry. With interval 10,
        // advance(25) fires at 10 and 20; the minimum step of 1 keeps interval 0 from looping
        // forever.
        next->second.due += std::max(1u, next->second.interval);
        std::function<void()> fire = next->second.onFire; // the handler may stop its own timer
        fire();
    }
    now_ = end;
}

} // namespace ql
