// Merging imported rows into the vault, and the removal from the browsers that may follow.
//
// The sources are merged by rules that differ:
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
// Views of texts that outlive the set.
using CaseBlindViews = std::unordered_set<std::string_view, CaseBlindHash, CaseBlindEqual>;

// True for a group text that sorts after a string of five blanks, character code by character code.
[[nodiscard]] bool passesGroupTest(std::string_view group);

struct ImportedFavorite {
    std::string caption, fileName, group; // the row of the favorites list
    std::string address;                  // ReadInternetShortcut of fileName
};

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

    // An Internet Explorer row. Returns true when its address is now in the vault.
    bool addFavorite(const ImportedFavorite& favorite);
    // A Netscape or AOL row: added unless its address is on display. Returns true when added.
    bool addUnlessOnDisplay(Bookmark bookmark);
    // The same for a row given by its texts: nothing is copied for a row whose address is on display.
    bool addUnlessOnDisplay(std::string_view site, std::string_view description, std::string_view group);
    // A bookmark of today's browsers: added unless the vault holds its address. Returns true when added.
    bool addUnlessInVault(const ImportCandidate& candidate);
    // True when a bookmark of the vault holds exactly this address, letter case included.
    [[nodiscard]] bool holdsAddress(std::string_view site);

    // The bookmarks and groups added, in order.
    [[nodiscard]] std::vector<Bookmark> bookmarks() const { return {added_.begin(), added_.end()}; }
    [[nodiscard]] std::vector<std::string> groups() const { return {groups_.begin(), groups_.end()}; }
    // The bookmarks added, moved out: the merge takes no more rows after it.
    [[nodiscard]] std::vector<Bookmark> takeBookmarks();

private:
    struct Hash {
        std::size_t operator()(const Bookmark* b) const noexcept { return BookmarkHash()(*b); }
    };
    struct Equal {
        bool operator()(const Bookmark* a, const Bookmark* b) const { return *a == *b; }
    };
    void add(Bookmark b);
    // Each set is made when a row first needs it: a Netscape import never asks for the whole vault.
    std::unordered_set<const Bookmark*, Hash, Equal>& vault();
    CaseBlindViews& onDisplay();
    CaseBlindViews& vaultSites();

    const std::vector<Bookmark>& master_;
    const std::vector<std::string>& visibleSites_;
    bool vaultMade_ = false, onDisplayMade_ = false, sitesMade_ = false, vaultSitesMade_ = false;
    std::unordered_set<std::string_view> sites_; // the addresses of master_
    std::unordered_set<const Bookmark*, Hash, Equal> vault_;
    CaseBlindViews onDisplay_, selector_;
    CaseBlindViews vaultSites_; // the addresses of master_ and of what was added, letter case aside
    // Deques, so that what the sets point into never moves.
    std::deque<Bookmark> added_;
    std::deque<std::string> groups_;
};

struct ImportSources {
    std::vector<ImportedFavorite> favorites; // the ticked favorites, in list order
    std::vector<NetscapeBookmark> netscape;  // the ticked Netscape rows, in list order
    std::vector<AolRow> aol;                 // the ticked AOL rows, in list order
    std::vector<ImportCandidate> browsers;   // the ticked bookmarks of one profile of today's browsers
    bool removeFromBrowser = false;
    std::string netscapeFile; // the selected profile's bookmark file; empty when none is selected
};

// The Internet Explorer rows, then the Netscape rows, then the AOL rows, then today's browsers', and
// what to remove from the browsers.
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
