#include "bookmark_list.h"

#include "clipboard_blocks.h"

#include <platform/secure_text.h>

#include <algorithm>
#include <unordered_map>

namespace ql {

void BookmarkList::clear() noexcept {
    wipeBookmarks(items_);
    wipeTexts(folded_);
}

std::optional<std::size_t> BookmarkList::find(const Bookmark& b) const {
    auto it = std::find(items_.begin(), items_.end(), b);
    if (it == items_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - items_.begin());
}

bool BookmarkList::replace(const Bookmark& before, Bookmark after) {
    const auto at = find(before);
    if (!at) return false;
    items_[*at] = std::move(after);
    if (*at < folded_.size()) folded_[*at].clear();
    return true;
}

bool BookmarkList::remove(const Bookmark& b) {
    const auto at = find(b);
    if (!at) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*at));
    if (*at < folded_.size()) folded_.erase(folded_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

std::size_t BookmarkList::removeAllMatches(const Bookmark& b) {
    folded_.clear();
    return std::erase(items_, b);
}

void BookmarkList::forEachMatching(const SearchQuery& query, const std::function<void(const Bookmark&)>& visit) const {
    folded_.resize(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (folded_[i].empty()) folded_[i] = foldedSearchText(items_[i]);
        if (query.matches(folded_[i])) visit(items_[i]);
    }
}

void BookmarkList::forEachInGroup(std::string_view shown, const std::function<void(const Bookmark&)>& visit) const {
    const bool all = shown == kAllGroups, blank = shown == kDefaultGroup;
    for (const Bookmark& b : items_) {
        if (all) visit(b);
        if (b.group == shown) visit(b);
        if (blank && b.group.compare("   ") <= 0) visit(b); // std::string compares unsigned bytes
    }
}

std::size_t BookmarkList::renameGroup(std::string_view old, const std::string& name) {
    folded_.clear();
    std::size_t renamed = 0;
    for (Bookmark& b : items_)
        if (b.group == old) {
            b.group = name;
            ++renamed;
        }
    return renamed;
}

std::size_t BookmarkList::removeGroup(std::string_view group) {
    folded_.clear();
    return std::erase_if(items_, [&](const Bookmark& b) { return b.group == group; });
}

namespace {

// Bookmarks by their address as a block carries it, looked up where they stand, without copies.
class BlockFormIndex {
public:
    explicit BlockFormIndex(std::size_t room) { bySite_.reserve(room); }
    void add(const Bookmark& source) { bySite_.emplace(source.site, &source); }
    // Whether b in block form equals a bookmark of the index. Most addresses hold no TAB, CR or LF
    // and are looked up as they stand; b is put in block form only when one has its address.
    [[nodiscard]] bool holds(const Bookmark& b) const {
        const std::string formedSite = changesInBlockForm(b.site) ? blockField(b.site) : std::string();
        const auto [from, to] = bySite_.equal_range(formedSite.empty() ? std::string_view(b.site) : formedSite);
        if (from == to) return false;
        const std::optional<Bookmark> formed = changedInBlockForm(b);
        const Bookmark& form = formed ? *formed : b;
        return std::any_of(from, to, [&](const auto& entry) { return *entry.second == form; });
    }

private:
    std::unordered_multimap<std::string_view, const Bookmark*> bySite_;
};

} // namespace

void BookmarkList::pasteCut(const std::vector<Bookmark>& pasted, const std::vector<Bookmark>& sources) {
    folded_.clear();
    BlockFormIndex cut(sources.size());
    for (const Bookmark& s : sources) cut.add(s);
    std::erase_if(items_, [&](const Bookmark& b) { return cut.holds(b); });
    std::vector<bool> keep(pasted.size());
    BlockFormIndex laterSources(sources.size());
    for (std::size_t j = pasted.size(); j-- > 0;) {
        keep[j] = !laterSources.holds(pasted[j]);
        if (j < sources.size()) laterSources.add(sources[j]);
    }
    items_.reserve(items_.size() + pasted.size());
    for (std::size_t j = 0; j < pasted.size(); ++j)
        if (keep[j]) items_.push_back(pasted[j]);
}

} // namespace ql
