// A bookmark that an import source offers, before the merge: what the import dialog lists and
// ticks, and what the merge takes. Every source yields these, so that the dialog and the merge
// need not know where a bookmark came from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ql {

// The browser and the profile of that browser whose store a candidate was read from.
struct CandidateSource {
    std::string browser; // "Chrome", "Edge", "Firefox", ...
    std::string profile; // the name the user gave the profile (or its folder's name)
    friend bool operator==(const CandidateSource&, const CandidateSource&) = default;
};

// How the merge tells that the vault has a candidate already. The sources differ in it.
enum class DuplicateTest {
    // A bookmark of the vault (those added by the same import included) equal in all five fields; a
    // candidate without an address is never added.
    SameBookmark,
    // A bookmark with the same address, letter case aside, in the list on display when the import began.
    AddressOnDisplay,
    // A bookmark of the vault (those added by the same import included) with the same address, letter
    // case aside.
    AddressInVault,
};

// What a candidate's removal handle names, and so how the bookmark leaves its browser.
enum class RemovalKind {
    None,         // nothing is removed (today's browsers keep and sync their own stores)
    FavoriteFile, // the favorite file of that path is deleted
    BookmarkLink, // every link line of the selected bookmark file with that address goes
    AolFavorite,  // the AOL favorite at that position (decimal text) of the favorites read goes
};

struct ImportCandidate {
    std::size_t id = 0; // unique within one reading of a source, in the source's order from 0
    std::string address, description, group;
    CandidateSource source;
    // What the source needs to remove the bookmark from the browser after the import; none where the
    // browser keeps and syncs its own store (today's browsers).
    std::optional<std::string> removalHandle;
    DuplicateTest duplicateTest = DuplicateTest::AddressInVault;
    RemovalKind removal = RemovalKind::None;
    friend bool operator==(const ImportCandidate&, const ImportCandidate&) = default;
};

// One profile of a browser found on this machine.
struct BrowserProfile {
    std::string browser;
    std::string name;   // the name the user gave it, or its folder's name when it has none
    std::string folder; // the profile's folder, a full path without a trailing backslash
    bool isDefault = false;
    friend bool operator==(const BrowserProfile&, const BrowserProfile&) = default;
};

// What reading one profile's bookmarks gave: the candidates read, and a message for each problem
// (a file that could not be read, entries that were passed over). Candidates and messages can come
// together: a profile with two stores may have one readable and one not.
struct BrowserReading {
    std::vector<ImportCandidate> candidates;
    std::vector<std::string> messages;
};

} // namespace ql
