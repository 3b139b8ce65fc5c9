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
        bool asUser = false; // asked for with the user's own rights (startAsUser)
        bool operator==(const Start&) const = default;
    };
    bool start(const std::string& program, const std::optional<std::string>& argument) override {
        starts.push_back({program, argument, false});
        return succeed;
    }
    bool startAsUser(const std::string& program, const std::optional<std::string>& argument) override {
        starts.push_back({program, argument, true});
        return succeed && startsAsUser;
    }
    bool windowExists(const std::string& caption) override { return windows.count(caption) > 0; }
    bool mutexExists(const std::string& name) override { return mutexes.count(name) > 0; }

    std::vector<Start> starts;
    bool succeed = true;
    bool startsAsUser = true; // false: as from a raised process whose shell cannot be asked
    std::set<std::string> windows, mutexes;
};

} // namespace ql
