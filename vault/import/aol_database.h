// The AOL client's favorites database of one screen name, read and changed as bytes in memory.
// Reading the files, the registry and writing the files back belong to the platform layer.
//
// A word is an unsigned 16-bit number, low byte first. A text is a run of bytes ended by a zero byte,
// of which at most the first 200 are taken. Offsets count bytes from the start of the file.
//
//   16          word  P, offset of the index block
//   34          word  number of entries in the free-block table
//   36 + 8j     word  offset of free block j      (38 + 8j: 2 bytes, left unchanged)
//   40 + 8j     word  size of free block j        (42 + 8j: 2 bytes, left unchanged)
//   P + 12            T, the slot table: slot i lies at T + 4i, its word the record offset R (0: empty)
//   P + 16      word  slot 1's word is E, the end of the slot table: N = (E - T) / 4 slots
//
// Slots 0 to 2 hold no favorites; the record of slot 2 holds the mirror file's path as a text at R + 8.
// The mirror has the same layout with its own P', T', free blocks and record offsets; its slot i belongs
// to slot i of the main file.
//
// Record at R, ending at end = R + L + 8:
//   R + 4       word  L
//   R + 8       byte  type (1 group, 2 entry, 3 4 10 12 16 19 23 24 25 named); any other type byte is
//                     the first character of an address text at R + 8
//   R + 26      text  name of the types above
//   end - 20    word  link: slot of the address record (types 1 and 2)
//   end - 16    word  next entry of the same group
//   end - 12    word  prior entry of the same group
//   end - 8     word  group: slot of the group record holding the entry
//   end - 4     word  a group record's start index: its first entry
// An address text beginning with "aolh" (any case) has a flag byte at R + 20 and a name text at R + 23.
//
// Every read is checked against the bytes read: a word or text outside them is the failure of the step
// that reads it. Nothing is ever written outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

using AolBytes = std::vector<unsigned char>;

// ---- Installation and screen names ----

// "5" when the AOL folder's text contains "5.0", otherwise "6" when it contains "6.0", otherwise empty.
[[nodiscard]] std::string aolVersionOfFolder(std::string_view aolFolder);

struct AolFolderEntry {
    std::string name;
    bool isFolder = false;
};

// The screen names among the entries of the "organize" folder, in their order: with a digit 5 anywhere in the
// AOL folder's text, the files without an extension ("*."); otherwise, with a digit 6, the "*.abi" files
// without those four characters; otherwise none. Folders and names that would be empty are left out.
[[nodiscard]] std::vector<std::string> aolScreenNamesIn(std::string_view aolFolder,
                                                        const std::vector<AolFolderEntry>& organizeEntries);

// The favorites file of a screen name: AOL folder + "\organize\" + the screen name without its blanks.
[[nodiscard]] std::string aolFavoritesFilePath(std::string_view aolFolder, std::string_view screenName);

// ---- Records ----

// One slot of the file. Texts are UTF-8 (the file holds the system's ANSI code page).
struct TAOLBookmark {
    bool deleted = false;
    std::uint8_t type = 0; // the byte at R + 8; 0 for slots that hold no record
    bool hasLinks = false; // a type-1 or type-2 record, with the link words at its end
    std::uint8_t kind = 0; // 0 to 9, see classifyKind below
    std::uint8_t subKind = 0;
    std::size_t slotIndex = 0;
    std::string name, url, group;
    std::size_t recordOffset = 0;       // R
    std::size_t recordLength = 0;       // L + 8
    std::size_t mirrorRecordOffset = 0; // the mirror's word of this slot
    std::size_t linkIndex = 0, nextIndex = 0, priorIndex = 0, parentIndex = 0;
};

// Kinds:
//   0  slots 0 to 2, empty slots, text records with a type byte below 65 ("NONE"), unrecognised addresses
//   1  group (type 1)         2  entry without a usable link         3  favorite (an entry linked to an address)
//   4  web address ("http:", "https:", or beginning "www.")          5  AOL address ("aol:")
//   6  resource address ("res:" at the start)    7  "aolh" record with flag 1    8  any other "aolh" record
//   9  named record of type 3, 4, 10, 12, 16, 19, 23, 24 or 25
// SubKind of a favorite: 4 web address, 5 AOL address, 10 AOL-internal address.
enum AolSubKind : std::uint8_t { kAolWebAddress = 4, kAolAddress = 5, kAolInternalAddress = 10 };

// Free block of a file.
struct TAOLHeapEntry {
    std::size_t offset = 0, size = 0;
    bool operator==(const TAOLHeapEntry&) const = default;
};
using AolHeap = std::vector<TAOLHeapEntry>;

// The bytes of both files and where their index blocks and slot tables lie.
struct AolFiles {
    AolBytes main;
    std::size_t indexBlock = 0, tableBase = 0; // P, T
    std::optional<AolBytes> mirror{};
    std::size_t mirrorIndexBlock = 0, mirrorTableBase = 0; // P', T'
    std::size_t mirrorSlotCount = 0; // N' of the mirror's own slot table: its slot i exists for i below it
};

// A word or text that lies outside the bytes read.
struct AolOutsideBytes {};

// Readers that throw AolOutsideBytes; a text must end (or reach 200 characters) inside the bytes.
[[nodiscard]] std::uint16_t aolWordAt(const AolBytes& bytes, std::int64_t offset);
[[nodiscard]] std::uint8_t aolByteAt(const AolBytes& bytes, std::int64_t offset);
[[nodiscard]] std::string aolTextAt(const AolBytes& bytes, std::int64_t offset);
// Writes a word when both its bytes lie inside; false (nothing written) otherwise.
bool aolPutWord(AolBytes& bytes, std::int64_t offset, std::uint16_t value);

// Classifies slot i. Throws AolOutsideBytes when a word or text it needs lies outside the bytes.
void Initialize(TAOLBookmark& record, const AolFiles& files, std::size_t slot);

// Resolves a record's link in the records list (indexed by slot); returns the Kind after it, or 0 when the
// record has no usable link (then nothing changes).
int ResolveLink(TAOLBookmark& record, const std::vector<TAOLBookmark>& records);

// An AOL address that leads inside the client: it contains "1391:44-" or "1722:".
[[nodiscard]] bool IsAolInternalUrl(std::string_view address);

// Joins the block with the first neighbour found, or appends it.
void AddToHeap(AolHeap& heap, std::size_t offset, std::size_t size);

// The heap sorted by offset (of equal offsets the later entry first) with touching neighbours joined.
[[nodiscard]] AolHeap sortedAndJoined(const AolHeap& heap);

// Writes the sorted and joined heap into the free-block table. False, and nothing written, when the table
// would run past `limit` (the index block, or a record that lies before it) or past the bytes, or a value
// does not fit a word.
[[nodiscard]] bool WriteHeap(AolBytes& bytes, const AolHeap& heap, std::size_t limit);

// The link writers: one word of x's record in both files (in the mirror when x has a record there), and
// the record's own copy. They write only into records that have link words, that were not freed and that
// are long enough to hold those words behind their fixed part, so a word never lands before the record.
void SetGroupSOTIndex(AolFiles& files, TAOLBookmark& x, std::uint16_t value);
void SetNextBlockIdx(AolFiles& files, TAOLBookmark& x, std::uint16_t value);
void SetPriorBlockIdx(AolFiles& files, TAOLBookmark& x, std::uint16_t value);

// Empties x's slot in both slot tables (in the mirror only when its table has the slot) and marks x
// deleted; returns its RecordLength.
std::size_t FreeSlot(AolFiles& files, TAOLBookmark& x);

// ---- The database of one screen name ----

// What an extraction reports: the messages of the steps that failed, in order, each for a plain message
// box; a warning for a warning box; found when at least one record was read.
struct AolExtraction {
    bool found = false;
    std::vector<std::string> messages;
    std::string warning;
};

// The new bytes of the files whose bytes changed, or the reason why neither may be written.
struct AolWriteBack {
    std::optional<AolBytes> main, mirror;
    std::string refusal;
};

inline constexpr const char* kAolEmptyFileWarning = "Unable to open the AOL bookmarks file.";
inline constexpr const char* kAolTableFullRefusal =
    "The favorites could not be removed from AOL: the free-space table of its favorites file has no room "
    "for the space they leave. Both AOL files were left unchanged.";
inline constexpr const char* kAolDamagedRefusal =
    "The favorites could not be removed from AOL: its favorites file is damaged (records that overlap, or "
    "record lengths that do not match the records or the mirror file). Both AOL files were left unchanged.";

// Why a removal may not change these files, or empty when it may. Every record of the main file (slot 2
// and slots 3 to N - 1) and of the mirror must lie inside its bytes, clear of the header with its free-block
// table, of the index block with the slot table and of every other record; a group or entry record must be
// long enough for its link words behind its name's place; and a mirror record must be as long as the main
// file's record of its slot, since the link writers take that length for both.
[[nodiscard]] std::string aolRemovalFault(const AolFiles& files, std::size_t slotCount);

class AolDatabase {
public:
    // Reads the mirror named by the path (UTF-8); nullopt when it is missing or cannot be read.
    using MirrorReader = std::function<std::optional<AolBytes>(const std::string& path)>;

    // Extracts the records and favorites of a favorites file's bytes, releasing those of the last one.
    AolExtraction extract(AolBytes mainBytes, const MirrorReader& readMirror);

    // Removes the favorite at the position (decimal text) of the favorites list from the bytes in memory.
    // Does nothing for a position that is not in the list, for a favorite already removed, or after release.
    // Files whose layout refuses removal (aolRemovalFault) are left as read; the write-back then says why.
    void RemoveFavorite(std::string_view position);

    // The byte part of the write-back: new images only when a favorite was removed, and only of the files
    // whose bytes then differ from those read. Releases everything in every case.
    [[nodiscard]] AolWriteBack WriteBackAolFiles();

    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] const std::vector<TAOLBookmark>& records() const { return records_; }
    // The favorites offered, as positions in the records list (the slot numbers).
    [[nodiscard]] const std::vector<std::size_t>& favorites() const { return favorites_; }
    [[nodiscard]] const AolFiles& files() const { return files_; }
    [[nodiscard]] const AolHeap& favoritesHeap() const { return favoritesHeap_; }
    [[nodiscard]] const AolHeap& mirrorHeap() const { return mirrorHeap_; }
    [[nodiscard]] bool mirrorRead() const { return files_.mirror.has_value(); }
    [[nodiscard]] std::size_t slotCount() const { return slotCount_; } // N
    // Why removal is refused for the files read (aolRemovalFault), or empty.
    [[nodiscard]] const std::string& removalFault() const { return removalFault_; }

private:
    void release();
    void unlinkFromGroup(const TAOLBookmark& p);
    void freeAddressRecord(const TAOLBookmark& p);

    bool loaded_ = false, removed_ = false;
    std::string removalFault_;
    AolFiles files_;
    AolBytes originalMain_, originalMirror_;
    std::size_t slotCount_ = 0;
    std::size_t mainTableLimit_ = 0, mirrorTableLimit_ = 0; // where each free-block table must end
    std::vector<TAOLBookmark> records_;
    std::vector<std::size_t> linkers_; // per slot: the records not yet removed whose link names it
    std::vector<std::size_t> favorites_;
    AolHeap favoritesHeap_, mirrorHeap_;
};

} // namespace ql
