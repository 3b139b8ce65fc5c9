/*
 * Turns one screen name's favorites into rows for the page, and chosen rows back into changed
 * files. A read keeps the paths, the bytes as read and the parsed database together, while the
 * rows only carry positions into that database's favorites list. A removal finds each favorite
 * again by its position, lets the database build new images of the files, compares the files on
 * disk with the kept bytes and only then replaces them. It ends by letting go of everything, so
 * the favorites have to be read again before the next removal.
 */
#include "aol_import.h"

#include <platform/text.h>

#include <charconv>

namespace ql {

namespace {

AolBytes toBytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string toText(const AolBytes& b) { return {b.begin(), b.end()}; }

// Takes the whole text as one decimal number or gives nothing. from_chars skips no blanks and
// accepts no sign for an unsigned value, so " 0" and "-1" fail; "12x" stops before the x and fails
// the end check; a number too large for size_t comes back as an error.
std::optional<std::size_t> parsePosition(std::string_view text) {
    std::size_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

constexpr const char* kNotRemoved = "The favorites could not be removed from AOL: ";
constexpr const char* kBothUnchanged = " Both AOL files were left unchanged.";

} // namespace

// A missing file gives an empty report, while one that exists but cannot be read gives an error.
// In both cases the earlier reading is already closed.
AolReadReport AolFavorites::ExtractFavoritesFromAOL(const std::string& aolFolder, const std::string& screenName) {
    CloseAolFiles();
    AolReadReport report;
    const std::string path = aolFavoritesFilePath(aolFolder, screenName);
    if (!folders_.exists(path)) return report;
    const std::optional<std::string> contents = folders_.readFile(path);
    if (!contents) {
        report.error = "The AOL favorites file " + quoted(path) + " could not be opened.";
        return report;
    }
    mainPath_ = path;
    mainRead_ = toBytes(*contents);

    auto readMirror = [this](const std::string& mirrorPath) -> std::optional<AolBytes> {
        // A file that names itself as its mirror has none: both images would be written to one file.
        if (equalIgnoringCase(mirrorPath, mainPath_) || !folders_.exists(mirrorPath)) return std::nullopt;
        const std::optional<std::string> bytes = folders_.readFile(mirrorPath);
        if (!bytes) return std::nullopt;
        mirrorPath_ = mirrorPath;
        mirrorRead_ = toBytes(*bytes);
        return mirrorRead_;
    };
    AolExtraction extraction = database_.extract(mainRead_, readMirror);
    // The mirror's bytes may have been read and still not be taken up by the database. The empty
    // mirrorPath_ then keeps writeBack away from that file.
    if (!database_.mirrorRead()) {
        mirrorPath_.clear();
        mirrorRead_.clear();
    }
    report.found = extraction.found;
    report.messages = std::move(extraction.messages);
    report.warning = std::move(extraction.warning);
    return report;
}

std::vector<AolRow> AolFavorites::FillAolList(const AolFilter& filter) const {
    std::vector<AolRow> rows;
    const std::vector<std::size_t>& favorites = database_.favorites();
    for (std::size_t k = 0; k < favorites.size(); ++k) {
        const TAOLBookmark& f = database_.records()[favorites[k]];
        // Skipped favorites still use up their k, so the positions can have gaps: for a web, an
        // AOL and a web address with showAol off, the rows carry "0" and "2".
        if ((f.subKind == kAolAddress && !filter.showAol) || (f.subKind == kAolWebAddress && !filter.showHttp))
            continue;
        rows.push_back({f.name, f.url, f.group, std::to_string(k)});
    }
    return rows;
}

AolPage AolFavorites::LoadAolPage(const AolFilter& filter) {
    AolPage page;
    installation_ = GetAolVersion(registry_);
    page.versionLabel = installation_.version.empty() ? kAolNoVersionLabel : installation_.version;
    if (installation_.version.empty()) return page;
    page.screenNames = ListAolScreenNames(registry_, folders_, installation_.folder);
    if (page.screenNames.empty()) return page;
    // The first name stays selected when the remembered one is not in the list; the comparison is
    // exact, blanks and letter case included.
    page.selected = 0;
    for (std::size_t i = 0; i < page.screenNames.size(); ++i)
        if (page.screenNames[i] == installation_.rememberedScreenName) {
            page.selected = i;
            break;
        }
    page.read = ExtractFavoritesFromAOL(installation_.folder, page.screenNames[*page.selected]);
    if (page.read.found) {
        page.filled = true;
        page.rows = FillAolList(filter);
    }
    page.loaded = true;
    return page;
}

AolReadReport AolFavorites::ScreenNameChosen(const std::string& screenName, const AolFilter& filter,
                                             std::vector<AolRow>& rows) {
    // Stored before the read, so a name is remembered even when it has no file. If storing throws,
    // the favorites held and the caller's rows stay as they were.
    SetAolMember(registry_, screenName);
    installation_.rememberedScreenName = screenName;
    if (installation_.folder.empty()) installation_ = GetAolVersion(registry_);
    AolReadReport report = ExtractFavoritesFromAOL(installation_.folder, screenName);
    rows = report.found ? FillAolList(filter) : std::vector<AolRow>{};
    return report;
}

void AolFavorites::CloseAolFiles() {
    if (database_.loaded()) (void)database_.WriteBackAolFiles(); // only releases: nothing reaches the files
    mainPath_.clear();
    mirrorPath_.clear();
    mainRead_.clear();
    mirrorRead_.clear();
}

AolWriteOutcome AolFavorites::RemoveAndWriteBack(const std::vector<AolRow>& rows) {
    // Closed whatever happens below, also when something throws.
    struct Closer {
        AolFavorites& aol;
        ~Closer() { aol.CloseAolFiles(); }
    } closer{*this};

    AolWriteOutcome outcome;
    if (!database_.loaded()) return outcome;
    for (const AolRow& row : rows) {
        const std::optional<std::size_t> k = parsePosition(row.position);
        if (!k || *k >= database_.favorites().size()) continue;
        const TAOLBookmark& f = database_.records()[database_.favorites()[*k]];
        // A row from another reading of the list than the one held leaves the file alone.
        if (f.deleted || f.url != row.url || f.name != row.name) continue;
        database_.RemoveFavorite(row.position);
        ++outcome.removed;
    }
    if (outcome.removed == 0) return outcome;
    // writeBack returns a fresh outcome, so the count is carried across the assignment. It is kept
    // on failure too: removed = 2 with an error means that two favorites left the bytes in memory,
    // while the two written flags tell about the files.
    const std::size_t removed = outcome.removed;
    outcome = writeBack(database_.WriteBackAolFiles());
    outcome.removed = removed;
    return outcome;
}

// Works in three passes: compare, keep copies, replace. Each pass is done for both files before
// the next begins, so a mirror that changed on disk is noticed before the favorites file is
// replaced.
AolWriteOutcome AolFavorites::writeBack(const AolWriteBack& images) {
    AolWriteOutcome out;
    if (!images.refusal.empty()) {
        out.error = images.refusal;
        return out;
    }
    struct File {
        // Has to stay a reference: its address tells the favorites file from the mirror when the
        // result is recorded, and a copied string would count the favorites file as the mirror.
        const std::string& path;
        const AolBytes& read;
        const std::optional<AolBytes>& image;
    };
    std::vector<File> files;
    if (images.main) files.push_back({mainPath_, mainRead_, images.main});
    if (images.mirror && !mirrorPath_.empty()) files.push_back({mirrorPath_, mirrorRead_, images.mirror});

    // Nothing is written over bytes that the client may have changed since they were read.
    for (const File& f : files) {
        const std::optional<std::string> now = folders_.readFile(f.path);
        if (!now || toBytes(*now) != f.read) {
            out.error = kNotRemoved + std::string("the file ") + quoted(f.path) +
                        " was changed or could not be read again since it was read." + kBothUnchanged;
            return out;
        }
    }
    // The first change of a file keeps its bytes beside it.
    for (const File& f : files) {
        const std::string backup = f.path + kAolBackupSuffix;
        if (!folders_.exists(backup) && !folders_.replaceFile(backup, toText(f.read))) {
            out.error = kNotRemoved + std::string("no copy of ") + quoted(f.path) + " could be kept in " +
                        quoted(backup) + "." + kBothUnchanged;
            return out;
        }
    }
    for (const File& f : files) {
        if (folders_.replaceFile(f.path, toText(*f.image))) {
            (&f.path == &mainPath_ ? out.mainWritten : out.mirrorWritten) = true;
            continue;
        }
        out.error = kNotRemoved + std::string("the file ") + quoted(f.path) + " could not be written.";
        // The favorites file, already replaced, must not disagree with the mirror that was not.
        if (out.mainWritten) {
            if (folders_.replaceFile(mainPath_, toText(mainRead_))) {
                out.mainWritten = false;
                out.error += kBothUnchanged;
            } else {
                out.error += " The favorites file could not be put back as it was either; a copy of it from before "
                             "the first change is kept in " +
                             quoted(mainPath_ + kAolBackupSuffix) + ".";
            }
        } else {
            out.error += kBothUnchanged;
        }
        return out;
    }
    return out;
}

ImportCandidate aolCandidate(const AolRow& row, std::size_t id, const std::string& screenName) {
    ImportCandidate c;
    c.id = id;
    c.address = row.url;
    c.description = row.name;
    c.group = row.group;
    c.source = {"AOL", screenName};
    c.removalHandle = row.position;
    c.duplicateTest = DuplicateTest::AddressOnDisplay;
    c.removal = RemovalKind::AolFavorite;
    return c;
}

// Reverses aolCandidate. A candidate without a removal handle gets an empty position, which
// parsePosition refuses, so RemoveAndWriteBack skips the row.
AolRow aolRowOf(const ImportCandidate& c) { return {c.description, c.address, c.group, c.removalHandle.value_or("")}; }

} // namespace ql
