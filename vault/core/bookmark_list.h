// The master list: every bookmark of the vault, in the order they are stored. Bookmarks are found
// by content, never by position: the first one equal in all five fields.
#pragma once

#include "bookmark.h"
#include "bookmark_search.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql {

inline constexpr const char* kDefaultGroup = "<Default>";
inline constexpr const char* kAllGroups = "<All>";

[[nodiscard]] inline bool isBuiltInGroup(std::string_view group) {
    return group == kDefaultGroup || group == kAllGroups;
}

// Bookmarks found by their address without copies: a sorted table of the addresses' hashes and the
// bookmarks' places, which sets most bookmarks apart; a caller compares the few candidates whole.
class AddressIndex {
public:
    explicit AddressIndex(std::span<const Bookmark> bookmarks) {
        byHash_.reserve(bookmarks.size());
        for (std::size_t place = 0; place < bookmarks.size(); ++place)
            byHash_.emplace_back(std::hash<std::string_view>{}(bookmarks[place].site), place);
        std::sort(byHash_.begin(), byHash_.end());
    }
    // Whether found(place) holds for a bookmark whose address may be address, asked in place order.
    template <class Found> [[nodiscard]] bool any(std::string_view address, Found&& found) const {
        const std::size_t hash = std::hash<std::string_view>{}(address);
        for (auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair{hash, std::size_t{0}});
             it != byHash_.end() && it->first == hash; ++it)
            if (found(it->second)) return true;
        return false;
    }

private:
    std::vector<std::pair<std::size_t, std::size_t>> byHash_; // (hash of the address, place), sorted
};

class BookmarkList {
public:
    BookmarkList() = default;
    explicit BookmarkList(std::vector<Bookmark> bookmarks) : items_(std::move(bookmarks)) {}

    [[nodiscard]] const std::vector<Bookmark>& all() const { return items_; }
    [[nodiscard]] std::size_t size() const { return items_.size(); }
    [[nodiscard]] bool empty() const { return items_.empty(); }
    [[nodiscard]] const Bookmark& operator[](std::size_t i) const { return items_[i]; }

    void assign(std::vector<Bookmark> bookmarks) {
        items_ = std::move(bookmarks);
        folded_.clear();
    }
    // Every bookmark and its folded search text go, zeroed where they lay (the lock).
    void clear() noexcept;
    void add(Bookmark b) { items_.push_back(std::move(b)); }
    void reserve(std::size_t n) { items_.reserve(n); }
    [[nodiscard]] std::optional<std::size_t> find(const Bookmark& b) const;
    // Replaces the first bookmark equal to before; false when there is none.
    bool replace(const Bookmark& before, Bookmark after);
    // Removes the first bookmark equal to b; false when there is none.
    bool remove(const Bookmark& b);
    std::size_t removeAllMatches(const Bookmark& b);

    // Hands visit what the visible list shows for the group on display, in the list's order, by three
    // separate tests that each hand a bookmark over: "<All>" shows everything, a group its own
    // bookmarks (so "<All>" shows one of group "<All>" twice), "<Default>" those whose group is blank
    // (up to three blanks, compared as unsigned bytes).
    void forEachInGroup(std::string_view shown, const std::function<void(const Bookmark&)>& visit) const;
    // Hands visit every bookmark that the search finds, in the list's order, across all groups. Each
    // bookmark's searched text is folded the first time it is searched after it was loaded or changed.
    void forEachMatching(const SearchQuery& query, const std::function<void(const Bookmark&)>& visit) const;
    std::size_t renameGroup(std::string_view old, const std::string& name);
    std::size_t removeGroup(std::string_view group);

    // The paste of a cut block: each pasted bookmark (pasted[j], cut from the group sourceGroups[j])
    // is added, and every other bookmark equal to a cut one's source goes, as pasting line by line
    // would do (a copy pasted by an earlier line that equals a later source goes too). Sources are
    // compared in the form the block carries fields in (clipboard_blocks.h). Done in one pass, each
    // bookmark looked up by its address alone and compared whole only when a source has that address.
    // Returns how many were added: the last ones of the list.
    std::size_t pasteCut(std::vector<Bookmark> pasted, const std::vector<std::string>& sourceGroups);

private:
    std::vector<Bookmark> items_;
    // The folded search text of items_[i], in step with items_ up to its own size; an empty text is one
    // not folded yet (a folded text is never empty: it holds the fields' ends). Bookmarks after its end
    // were added since the last search.
    mutable std::vector<std::string> folded_;
};

} // namespace ql
