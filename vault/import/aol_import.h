// The AOL favorites of one screen name as the import dialog's AOL page and the import command use them:
// reading the favorites file (and the mirror it names), the rows of the page, and the removal of
// imported favorites with the write-back of both files.
//
// The AOL files belong to the AOL client, so they are changed carefully:
//   - only when a favorite was actually removed, and only when the file on disk still holds the bytes
//     that were read (the client may have written it meanwhile);
//   - before the first change of a file, its bytes are kept beside it as "<file>.ql-backup", a name with
//     an extension, which the client does not take for a screen name's file;
//   - each file is written as a new file that replaces the old one, so an interruption leaves the old
//     bytes or the new ones, whole; when the mirror cannot be replaced after the favorites file was, the
//     favorites file gets its old bytes back;
//   - a free-block table that would run into the index block refuses the write-back: neither file changes.
#pragma once

#include "aol_database.h"
#include "aol_installation.h"
#include "import_candidate.h"

#include <platform/folders.h>
#include <platform/registry.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ql {

inline constexpr const char* kAolBackupSuffix = ".ql-backup";
inline constexpr const char* kAolNoVersionLabel = "none";

// A row of the page's list: caption the favorite's name, then "URL", "Group", and the hidden value, the
// favorite's position in the favorites list as decimal text.
struct AolRow {
    std::string name, url, group, position;
    bool operator==(const AolRow&) const = default;
};

// A row of the page as the merge takes it: skipped when its address is on display, and with removal
// asked for, the favorite at the row's position leaves the favorites file. Its source's profile is the
// screen name.
[[nodiscard]] ImportCandidate aolCandidate(const AolRow& row, std::size_t id, const std::string& screenName);
// The row that a candidate of aolCandidate stands for, as the removal takes it.
[[nodiscard]] AolRow aolRowOf(const ImportCandidate& candidate);

// The page's two filter boxes, as they are at start.
struct AolFilter {
    bool showHttp = true; // "Show http-type Bookmarks"
    bool showAol = false; // "Show AOL-type Bookmarks"
};

// What a read of a favorites file says, for the message boxes.
struct AolReadReport {
    bool found = false;                // at least one record was read
    std::vector<std::string> messages; // plain message boxes, in order
    std::string warning;               // a warning box with OK, when not empty
    std::string error;                 // an error box: the file exists but could not be read
};

// What the page shows after LoadAolPage.
struct AolPage {
    std::string versionLabel;             // the version, or "none"
    std::vector<std::string> screenNames; // the screen-name list
    std::optional<std::size_t> selected;  // the entry selected in it
    AolReadReport read;
    bool filled = false;      // the list was filled with rows; otherwise it keeps what it holds
    std::vector<AolRow> rows; // the list's rows when filled
    bool loaded = false;      // the page counts as loaded
};

// What the removal and write-back did.
struct AolWriteOutcome {
    std::size_t removed = 0; // favorites removed from the bytes read
    bool mainWritten = false, mirrorWritten = false;
    std::string error; // for an error box; empty when nothing went wrong
};

class AolFavorites {
public:
    AolFavorites(Registry& registry, Folders& folders) : registry_(registry), folders_(folders) {}

    // The page: version, screen names, the remembered or first screen name, its favorites.
    [[nodiscard]] AolPage LoadAolPage(const AolFilter& filter);
    // The user chose a screen name: it is remembered (RegistryError when that fails, and nothing is read)
    // and its favorites read. The rows to show; empty when nothing was read.
    [[nodiscard]] AolReadReport ScreenNameChosen(const std::string& screenName, const AolFilter& filter,
                                                 std::vector<AolRow>& rows);

    // Reads the favorites file of the screen name, releasing what an earlier read held.
    [[nodiscard]] AolReadReport ExtractFavoritesFromAOL(const std::string& aolFolder, const std::string& screenName);
    // The rows of the favorites read, as the filter lets them through.
    [[nodiscard]] std::vector<AolRow> FillAolList(const AolFilter& filter) const;
    // True while favorites read are held (a filter box then refills the list without reading again).
    [[nodiscard]] bool hasFavoritesList() const { return database_.loaded(); }

    // Removes the favorites of the rows from the bytes read, each only when the row still names the
    // favorite at its position, and writes the files back when one was removed. Closes in every case.
    [[nodiscard]] AolWriteOutcome RemoveAndWriteBack(const std::vector<AolRow>& rows);
    // Lets go of the favorites read and both files, unchanged.
    void CloseAolFiles();

    [[nodiscard]] const AolInstallation& installation() const { return installation_; }
    [[nodiscard]] const AolDatabase& database() const { return database_; }

private:
    [[nodiscard]] AolWriteOutcome writeBack(const AolWriteBack& images);

    Registry& registry_;
    Folders& folders_;
    AolInstallation installation_;
    AolDatabase database_;
    std::string mainPath_, mirrorPath_;
    AolBytes mainRead_, mirrorRead_; // the bytes as read, to compare and to keep
};

} // namespace ql
