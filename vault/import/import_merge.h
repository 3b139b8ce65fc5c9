// Merging imported rows into the vault, and the removal from the browsers that may follow.
//
// Every source yields ImportCandidates, each naming its duplicate test and what its removal handle
// is; the sources' rules differ:
//   - an Internet Explorer favorite becomes a bookmark unless its address is empty or a bookmark
//     equal in all five fields is already in the vault (those added by this import included);
//   - a Netscape (or AOL) row becomes a bookmark unless a bookmark with the same address, letter
//     case aside, is on display; the list on display is the one the import started with;
//   - a bookmark of today's browsers becomes one unless a bookmark of the vault (those added by this
//     import included) holds the same address, letter case aside: importing a profile again adds
//     only what is new in it. These browsers are never written, so nothing of them is removed.
// A group of an added bookmark joins the selector when it is a "new group": it sorts after five
// blanks in plain character order, and no selector row equals it without regard to letter case.
//
// Removal from the browsers comes only after the vault has been saved, and takes only what is now
// in the vault: a favorite file whose address could not be read stays where it is, and a Netscape
// link skipped for an address on display leaves the file only when a bookmark of the vault holds
// exactly its address (one that differs only in letter case is kept nowhere else).
#pragma once

#include "aol_import.h"
#include "import_candidate.h"
#include "netscape_bookmarks.h"
#include <vault/core/bookmark.h>

#include <platform/folders.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ql {

// Hashing and equality of texts without regard to letter case, with equalIgnoringCase's answers.
struct CaseBlindHash {
    std::size_t operator()(std::string_view s) const noexcept;
};
struct CaseBlindEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};
using CaseBlindSet = std::unordered_set<std::string, CaseBlindHash, CaseBlindEqual>;

// A set of views of texts that outlive it, without regard to letter case, for the merge's many
// lookups: open addressing over one array, each entry's hash kept beside it, so that a probe compares
// texts only when their hashes agree and nothing is allocated for an entry.
class CaseBlindViews {
public:
    // The hash a text is filed under: texts equal without regard to case have the same one.
    [[nodiscard]] static std::uint32_t hashOf(std::string_view text) noexcept;

    void reserve(std::size_t entries);
    // False when an equal text is in the set already. hash is hashOf(text).
    bool insert(std::string_view text) { return insert(text, hashOf(text)); }
    bool insert(std::string_view text, std::uint32_t hash);
    // Every text in order, each hashed and its slot asked for a few texts before it is filed.
    void insert(const std::vector<std::string>& texts);
    [[nodiscard]] bool contains(std::string_view text) const { return contains(text, hashOf(text)); }
    [[nodiscard]] bool contains(std::string_view text, std::uint32_t hash) const;
    [[nodiscard]] std::size_t count(std::string_view text) const { return contains(text) ? 1 : 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    void clear();

private:
    // 16 bytes, four to a cache line. A free slot has no data; a text is kept with the low 32 bits
    // of its hash.
    struct Slot {
        const char* data = nullptr;
        std::uint32_t size = 0, hash = 0;
    };
    [[nodiscard]] std::size_t find(std::string_view text, std::uint32_t hash) const; // its slot, or a free one
    // Asks the processor for the slot that a lookup of this hash starts at, so that it is there by then.
    void prefetchSlot(std::uint32_t hash) const noexcept;
    void grow(std::size_t capacity);
    std::vector<Slot> slots_; // a power of two long, at most three quarters of it used
    std::size_t size_ = 0;
};

// True for a group text that sorts after a string of five blanks, character code by character code.
[[nodiscard]] bool passesGroupTest(std::string_view group);

struct BrowserRemoval {
    std::vector<std::string> favoriteFiles;     // to delete
    std::string netscapeFile;                   // the bookmark file to take links out of; empty: none
    std::vector<std::string> netscapeAddresses; // the links to take out
    std::vector<AolRow> aolRows;                // the AOL favorites to remove
    [[nodiscard]] bool empty() const { return favoriteFiles.empty() && netscapeFile.empty() && aolRows.empty(); }
};

struct ImportPlan {
    std::vector<Bookmark> bookmarks; // to append to the master list, in this order
    std::vector<std::string> groups; // to append to the group selector's list
    BrowserRemoval removal;          // to carry out after the save
};

class ImportMerge {
public:
    // master: every bookmark; groupRows: the selector's list as it stands ("<Default>" and "<All>"
    // included); visibleSites: the addresses of the bookmarks on display. All three are looked at
    // in place, so they must stay as they are while the merge lives.
    ImportMerge(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                const std::vector<std::string>& visibleSites);
    ImportMerge(const ImportMerge&) = delete;
    ImportMerge& operator=(const ImportMerge&) = delete;

    // A candidate, by its source's duplicate test. Returns true when it became a bookmark.
    bool add(const ImportCandidate& candidate);
    // True when a bookmark of the vault, one added by this merge included, holds exactly this
    // address, letter case included.
    [[nodiscard]] bool holdsAddress(std::string_view site);

    // Room for this many bookmarks added, so that adding them moves none.
    void reserve(std::size_t bookmarks);

    // The bookmarks and groups added, in order.
    [[nodiscard]] std::vector<Bookmark> bookmarks() const { return {added_.begin(), added_.end()}; }
    [[nodiscard]] std::vector<std::string> groups() const { return {groups_.begin(), groups_.end()}; }
    // The bookmarks added, moved out: the merge takes no more rows after it.
    [[nodiscard]] std::vector<Bookmark> takeBookmarks();

private:
    // Not noexcept: libstdc++ then keeps each entry's hash, instead of hashing all five fields of every
    // entry a lookup passes on its way through a bucket.
    struct Hash {
        std::size_t operator()(const Bookmark* b) const { return BookmarkHash()(*b); }
    };
    struct Equal {
        bool operator()(const Bookmark* a, const Bookmark* b) const { return *a == *b; }
    };
    bool addUnlessSameBookmark(const ImportCandidate& c);
    void forgetAdded();
    void add(std::string_view site, std::string_view description, std::string_view group);
    // Each set is made when a row first needs it: a Netscape import never asks for the whole vault.
    std::unordered_set<const Bookmark*, Hash, Equal>& vault();
    CaseBlindViews& onDisplay();
    CaseBlindViews& vaultSites();

    const std::vector<Bookmark>& master_;
    const std::vector<std::string>& visibleSites_;
    bool vaultMade_ = false, onDisplayMade_ = false, sitesMade_ = false, vaultSitesMade_ = false;
    std::unordered_set<std::string_view> sites_; // the addresses of master_ and of what was added
    std::unordered_set<const Bookmark*, Hash, Equal> vault_;
    CaseBlindViews onDisplay_, selector_;
    CaseBlindViews vaultSites_; // the addresses of master_ and of what was added, letter case aside
    std::vector<Bookmark> added_;
    std::deque<std::string> groups_; // a deque, so that what selector_ views never moves
};

// What the merge takes from the import dialog.
struct ImportSources {
    // The ticked candidates of every page, in the order the merge takes them: Internet Explorer's,
    // then the bookmark file's, then AOL's, then today's browsers', each page's in list order.
    std::vector<ImportCandidate> candidates;
    bool removeFromBrowser = false;
    std::string netscapeFile; // the selected profile's bookmark file; empty when none is selected
};

// The candidates in order, and what to remove from the browsers: with removal asked for, a candidate
// that has a removal handle leaves its browser when its address is now in the vault, exactly.
[[nodiscard]] ImportPlan planImport(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                                    const std::vector<std::string>& visibleSites, const ImportSources& sources);

struct RemovalOutcome {
    bool saved = false;
    std::vector<std::string> favoritesKept; // files that could not be deleted
    bool netscapeChanged = false;           // links were taken out of the file (read it again)
    bool netscapeFailed = false;            // the file could not be read or replaced; it is unchanged
};

// The AOL part of the removal, after the save: only when the save succeeded are the plan's AOL favorites
// removed and the files written back. The AOL files are closed in every case; call it also when the
// dialog was cancelled.
[[nodiscard]] AolWriteOutcome finishAolImport(AolFavorites& aol, const ImportPlan& plan, bool saved);

// Runs save; only when it succeeded, carries out the plan's removal. The Netscape file is written
// only when a line goes, as a new file that replaces the old one.
[[nodiscard]] RemovalOutcome saveThenRemove(const ImportPlan& plan, const std::function<bool()>& save,
                                            Folders& folders);

} // namespace ql
