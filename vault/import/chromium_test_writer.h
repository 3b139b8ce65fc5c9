// Writes a Chromium browser's Bookmarks file and "Local State" for the tests, the benchmark and the
// end-to-end fixtures, in the shape Chrome gives them: each group a folder of the bookmarks bar, the
// bookmarks without a group directly in the bar.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace ql::chromium_test {

struct Link {
    std::string name, url, group; // an empty group: directly in the bar
};

// The folders in the order their first bookmark comes, each link in its folder in the order given.
inline std::string bookmarksJson(const std::vector<Link>& links) {
    nlohmann::json bar = nlohmann::json::array();
    std::vector<std::pair<std::string, std::size_t>> folders; // group, its index in bar
    int id = 10;
    for (const Link& l : links) {
        nlohmann::json node = {{"date_added", "13300000000000000"},
                               {"id", std::to_string(++id)},
                               {"name", l.name},
                               {"type", "url"},
                               {"url", l.url}};
        if (l.group.empty()) {
            bar.push_back(std::move(node));
            continue;
        }
        std::size_t at = bar.size();
        for (const auto& [g, index] : folders)
            if (g == l.group) at = index;
        if (at == bar.size()) {
            folders.emplace_back(l.group, at);
            bar.push_back({{"children", nlohmann::json::array()},
                           {"id", std::to_string(++id)},
                           {"name", l.group},
                           {"type", "folder"}});
        }
        bar[at]["children"].push_back(std::move(node));
    }
    const auto root = [](const char* name, nlohmann::json children) {
        return nlohmann::json{{"children", std::move(children)}, {"id", "1"}, {"name", name}, {"type", "folder"}};
    };
    const nlohmann::json file = {{"checksum", "0"},
                                 {"roots",
                                  {{"bookmark_bar", root("Bookmarks bar", std::move(bar))},
                                   {"other", root("Other bookmarks", nlohmann::json::array())},
                                   {"synced", root("Mobile bookmarks", nlohmann::json::array())}}},
                                 {"version", 1}};
    return file.dump(3);
}

// A "Local State" naming these profiles: folder and the name the user gave it.
inline std::string localStateJson(const std::vector<std::pair<std::string, std::string>>& profiles) {
    nlohmann::json cache = nlohmann::json::object();
    for (const auto& [folder, name] : profiles) cache[folder] = {{"name", name}};
    return nlohmann::json{{"profile", {{"info_cache", cache}}}}.dump();
}

} // namespace ql::chromium_test
