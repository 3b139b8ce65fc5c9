#include "bookmark_list.h"

#include <algorithm>
#include <unordered_set>

namespace ql {

std::optional<std::size_t> BookmarkList::find(const Bookmark& b) const {
    auto it = std::find(items_.begin(), items_.end(), b);
    if (it == items_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - items_.begin());
}

bool BookmarkList::replace(const Bookmark& before, Bookmark after) {
    const auto at = find(before);
    if (!at) return false;
    items_[*at] = std::move(after);
    return true;
}

bool BookmarkList::remove(const Bookmark& b) {
    const auto at = find(b);
    if (!at) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

std::size_t BookmarkList::removeAllMatches(const Bookmark& b) { return std::erase(items_, b); }

void BookmarkList::forEachInGroup(std::string_view shown, const std::function<void(const Bookmark&)>& visit) const {
    const bool all = shown == kAllGroups, blank = shown == kDefaultGroup;
    for (const Bookmark& b : items_) {
        if (all) visit(b);
        if (b.group == shown) visit(b);
        if (blank && b.group.compare("   ") <= 0) visit(b); // std::string compares unsigned bytes
    }
}

std::size_t BookmarkList::renameGroup(std::string_view old, const std::string& name) {
    std::size_t renamed = 0;
    for (Bookmark& b : items_)
        if (b.group == old) {
            b.group = name;
            ++renamed;
        }
    return renamed;
}

std::size_t BookmarkList::removeGroup(std::string_view group) {
    return std::erase_if(items_, [&](const Bookmark& b) { return b.group == group; });
}

void BookmarkList::pasteCut(const std::vector<Bookmark>& pasted, const std::vector<Bookmark>& sources,
                            Bookmark (*match)(const Bookmark&)) {
    const std::unordered_set<Bookmark, BookmarkHash> cut(sources.begin(), sources.end());
    std::erase_if(items_, [&](const Bookmark& b) { return cut.count(match(b)) > 0; });
    std::vector<bool> keep(pasted.size());
    std::unordered_set<Bookmark, BookmarkHash> laterSources;
    for (std::size_t j = pasted.size(); j-- > 0;) {
        keep[j] = laterSources.count(match(pasted[j])) == 0;
        if (j < sources.size()) laterSources.insert(sources[j]);
    }
    for (std::size_t j = 0; j < pasted.size(); ++j)
        if (keep[j]) items_.push_back(pasted[j]);
}

} // namespace ql
