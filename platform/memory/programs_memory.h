// Other programs for tests: the starts are recorded, the windows and mutexes that exist are set.
#pragma once

#include <platform/programs.h>

#include <set>
#include <vector>

namespace ql {

class RecordingPrograms final : public Programs {
public:
    struct Start {
        std::string program;
        std::optional<std::string> argument;
        bool operator==(const Start&) const = default;
    };
    bool start(const std::string& program, const std::optional<std::string>& argument) override {
        starts.push_back({program, argument});
        return succeed;
    }
    bool windowExists(const std::string& caption) override { return windows.count(caption) > 0; }
    bool mutexExists(const std::string& name) override { return mutexes.count(name) > 0; }

    std::vector<Start> starts;
    bool succeed = true;
    std::set<std::string> windows, mutexes;
};

} // namespace ql
