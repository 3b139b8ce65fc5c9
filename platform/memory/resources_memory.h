// A program's resources for tests, as set.
#pragma once

#include <platform/resources.h>

#include <map>

namespace ql {

class MemoryResources final : public Resources {
public:
    std::optional<std::string> data(int id) override {
        auto it = items.find(id);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    std::map<int, std::string> items;
};

} // namespace ql
