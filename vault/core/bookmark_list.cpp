/*
 * Keeps the list of bookmarks and a cache of folded search texts that runs parallel to it by
 * index. Searches fill the cache as they go; edits either adjust the entry at the same place or
 * drop the cache, so a search doesn't match against outdated text. Pasting a cut block removes the
 * sources and appends the pasted bookmarks, using a hash index of addresses to avoid comparing
 * every pair.
 */
#include "bookmark_list.h"

#include "clipboard_blocks.h"

#include <platform/secure_text.h>

#include <algorithm>
#include <utility>

namespace ql {

void BookmarkList::clear() noexcept {
    wipeBookmarks(items_);
    // The folded texts are copies of bookmark content, so they're wiped along with the bookmarks.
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
    // An empty text makes the next search fold this bookmark again. A place past the end of
    // folded_ has no text yet and needs nothing.
    if (*at < folded_.size()) folded_[*at].clear();
    return true;
}

bool BookmarkList::remove(const Bookmark& b) {
    const auto at = find(b);
    if (!at) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*at));
    // Later texts must move down with their bookmarks. With 5 bookmarks and 3 folded texts,
    // removing place 1 shortens both, while removing place 4 leaves folded_ alone.
    if (*at < folded_.size()) folded_.erase(folded_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

std::size_t BookmarkList::removeAllMatches(const Bookmark& b) {
    folded_.clear();
    return std::erase(items_, b);
}

void BookmarkList::forEachMatching(const SearchQuery& query, const std::function<void(const Bookmark&)>& visit) const {
    // Gives bookmarks added since the last search an empty text, to be folded below. This const
    // method writes the cache, so calls from several threads need a lock outside.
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
        // This is an ordering test: an empty group passes, and so does one that starts with a TAB,
        // which sorts before a blank.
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

// The sources of a cut's paste: each pasted bookmark in the group it was cut from, found by the hash
// of its address, without copies.
class CutSources {
public:
    // Only places that have both a bookmark and a source group are indexed, which keeps groups_[j]
    // in range. Both vectors are held by reference and must outlive this object.
    CutSources(const std::vector<Bookmark>& pasted, const std::vector<std::string>& groups)
        : pasted_(pasted), groups_(groups),
          byAddress_(std::span(pasted).first(std::min(pasted.size(), groups.size()))) {}
    // Whether b in block form equals the source of the pasted bookmark at place from or later. Most
    // addresses hold no TAB, CR or LF and are looked up as they stand.
    [[nodiscard]] bool holds(const Bookmark& b, std::size_t from = 0) const {
        // The index hashes pasted addresses as they stand, so an address that the block form would
        // change must be converted first, or its hash would not meet theirs.
        const std::string formedSite = changesInBlockForm(b.site) ? blockField(b.site) : std::string();
        return byAddress_.any(formedSite.empty() ? std::string_view(b.site) : formedSite,
                              [&](std::size_t j) { return j >= from && isSource(b, j); });
    }

private:
    [[nodiscard]] bool isSource(const Bookmark& b, std::size_t j) const {
        const Bookmark& p = pasted_[j];
        return equalInBlockForm(b.site, p.site) && equalInBlockForm(b.description, p.description) &&
               equalInBlockForm(b.userName, p.userName) && equalInBlockForm(b.password, p.password) &&
               equalInBlockForm(b.group, groups_[j]);
    }

    const std::vector<Bookmark>& pasted_;
    const std::vector<std::string>& groups_;
    const AddressIndex byAddress_;
};

} // namespace

std::size_t BookmarkList::pasteCut(std::vector<Bookmark> pasted, const std::vector<std::string>& sourceGroups) {
    folded_.clear();
    const CutSources sources(pasted, sourceGroups);
    // Runs before anything is appended, so it tests only the bookmarks that were already in the
    // list.
    std::erase_if(items_, [&](const Bookmark& b) { return sources.holds(b); });
    std::vector<bool> keep(pasted.size());
    // Drops a pasted bookmark that a later line's source equals. If the same bookmark is pasted
    // twice into "Work", cut from "Home" and "Work", the second source equals the first copy: keep
    // is {false, true} and one is added. All of keep is worked out before the moves below, because
    // sources reads pasted by reference.
    for (std::size_t j = 0; j < pasted.size(); ++j) keep[j] = !sources.holds(pasted[j], j + 1);
    items_.reserve(items_.size() + pasted.size());
    std::size_t added = 0;
    for (std::size_t j = 0; j < pasted.size(); ++j)
        if (keep[j]) {
            items_.push_back(std::move(pasted[j]));
            ++added;
        }
    return added;
}

} // namespace ql
