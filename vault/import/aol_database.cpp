/*
 * Reads an AOL favorites file and its optional mirror as raw bytes, turns their slot table into
 * records and removes favorites by editing those bytes in memory. AolDatabase::extract fills the
 * records, links entries to their addresses and lists the favorites; RemoveFavorite takes a
 * position in that list, mends the chain of neighbors, zeroes the slots and adds the freed ranges
 * to a heap per file. WriteBackAolFiles stores the heaps as free-block tables, hands out the
 * changed bytes and drops all state, so it comes last. When the layout check in extract finds
 * damage, removals change no byte and the write-back refuses.
 */
#include "aol_database.h"

#include <platform/text.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace ql {

namespace {

// The longest text aolTextAt returns, in bytes.
constexpr std::size_t kMaxText = 200;

// These offsets count from the start of the file. The free-block table has its count at 34 and
// entries of 8 bytes from 36 on.
constexpr std::int64_t kIndexBlockWord = 16, kTableCountWord = 34, kTableStart = 36, kTableEntry = 8;
// These count from the index block. The end word at 16 lies where slot 1 would be (12 + 4), so
// slot 1 holds no record offset and the record scans start at slot 2.
constexpr std::int64_t kSlotTableOffset = 12, kSlotTableEndWord = 16, kSlotWidth = 4;
// These count from the start of a record. The length word leaves out 8 bytes, so a stored 52 means
// a record of 60.
constexpr std::int64_t kLengthWord = 4, kTypeByte = 8, kNameText = 26;
constexpr std::int64_t kAolhFlagByte = 20, kAolhNameText = 23;
// The link words, counted back from the record's end.
constexpr std::int64_t kLinkWord = 20, kNextWord = 16, kPriorWord = 12, kGroupWord = 8, kGroupStartWord = 4;

// A group or entry record holds its name from R + 26 on and its link words in its last 20 bytes.
constexpr std::int64_t kMinLinkedRecord = kNameText + kLinkWord;

constexpr const char* kNone = "NONE";

constexpr const char* kMsgPreparing = "ExtractFavoritesFromAOL: Failed while preparing bookmarks and heaps.";
constexpr const char* kMsgAddresses = "ExtractFavoritesFromAOL: Failed during initial address computations.";
// Two steps of extract report this message, reading the free-block table and collecting the
// favorites, so it can appear twice.
constexpr const char* kMsgFavoritesHeap = "ExtractFavoritesFromAOL: Failed during the creation of the Favorites Heap.";
constexpr const char* kMsgMirrorHeap = "ExtractFavoritesFromAOL: Failed during the creation of the Mirror Heap.";
constexpr const char* kMsgRecords = "ExtractFavoritesFromAOL: Failed during the creation of the Favorites Bookmarks.";
constexpr const char* kMsgTrim = "ExtractFavoritesFromAOL: Failed while compressing the Bookmarks List.";
constexpr const char* kMsgGroups = "ExtractFavoritesFromAOL: Failed while copying over group names.";

// The width is taken from the size instead of being added to the offset, so a huge offset cannot
// overflow. With 10 bytes and width 2, offset 8 passes and 9 does not; width 0 also accepts the
// offset just past the end.
bool inside(const AolBytes& bytes, std::int64_t offset, std::int64_t width) {
    return offset >= 0 && width >= 0 && offset <= static_cast<std::int64_t>(bytes.size()) - width;
}

// Offsets are computed as signed numbers, so that a difference can go below zero and be caught
// instead of wrapping around.
std::int64_t at(std::size_t n) { return static_cast<std::int64_t>(n); }

// Letters A to Z only.
std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Records of these types keep their name where groups and entries do, but Initialize reads no link
// words from them.
bool isNamedType(std::uint8_t type) {
    constexpr std::array<std::uint8_t, 9> kNamedTypes = {3, 4, 10, 12, 16, 19, 23, 24, 25};
    return std::find(kNamedTypes.begin(), kNamedTypes.end(), type) != kNamedTypes.end();
}

// Kind of an address record from its lower-case text.
std::uint8_t addressKind(std::string_view s) {
    if (startsWith(s, "res:")) return 6;
    if (contains(s, "aol:")) return 5;
    if (contains(s, "http:") || contains(s, "https:") || startsWith(s, "www.")) return 4;
    return 0;
}

// Writes a word into x's record at end - back in the main file, and in the mirror when x has a record there
// (taken to be as long as the main one). False when x has no link words or was freed: nothing is written.
bool putLinkWord(AolFiles& files, const TAOLBookmark& x, std::int64_t back, std::uint16_t value) {
    // The link words sit at the end because the name before them varies in length. For a record at
    // 1000 of length 60, back 16 means the word at 1044. The length check keeps a short record's
    // name from being overwritten.
    if (!x.hasLinks || x.deleted || at(x.recordLength) < kMinLinkedRecord) return false;
    aolPutWord(files.main, at(x.recordOffset + x.recordLength) - back, value);
    if (files.mirror && x.mirrorRecordOffset != 0)
        aolPutWord(*files.mirror, at(x.mirrorRecordOffset + x.recordLength) - back, value);
    return true;
}

// A zero offset in a slot means that it has no record. A slot outside the bytes is left alone.
void putZeroSlot(AolBytes& bytes, std::int64_t offset) {
    if (inside(bytes, offset, kSlotWidth)) std::fill_n(bytes.begin() + offset, kSlotWidth, 0);
}

// The free-block table's entries, appended to a heap; throws when the table runs outside the bytes.
void readHeap(const AolBytes& bytes, AolHeap& heap) {
    // Each entry has its offset in the first word and its size 4 bytes in. Going through AddToHeap
    // joins touching blocks as they are read. When a read throws, the entries added before it stay
    // in the heap.
    std::uint16_t count = aolWordAt(bytes, kTableCountWord);
    for (std::int64_t j = 0; j < count; ++j)
        AddToHeap(heap, aolWordAt(bytes, kTableStart + kTableEntry * j),
                  aolWordAt(bytes, kTableStart + kTableEntry * j + 4));
}

// A part of a file: [begin, end).
struct Span {
    std::int64_t begin, end;
};

// True when every span lies inside the bytes and no two overlap.
bool disjointInside(std::vector<Span> spans, std::size_t size) {
    // Once sorted by begin, a span needs comparing only with the end of the one before it. After
    // [0, 52), a span [52, 80) passes and [50, 80) fails. Starting at 0 also rejects a negative
    // begin.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::int64_t reached = 0;
    for (const Span& s : spans) {
        if (s.begin < reached || s.end < s.begin || s.end > at(size)) return false;
        reached = s.end;
    }
    return true;
}

// The header with the free-block table, and the index block with the slot table of `slots` entries.
void addFixedParts(std::vector<Span>& spans, const AolBytes& bytes, std::size_t indexBlock, std::size_t slots) {
    // With two free blocks this is [0, 52), as 36 + 2 * 8 = 52.
    spans.push_back({0, kTableStart + kTableEntry * aolWordAt(bytes, kTableCountWord)});
    spans.push_back({at(indexBlock), at(indexBlock) + kSlotTableOffset + kSlotWidth * at(slots)});
}

// Where the free-block table must end: at the index block, or at the first record before it.
std::size_t freeTableLimit(const AolBytes& bytes, std::size_t indexBlock, std::size_t tableBase, std::size_t slots) {
    // A table that grows past this point would overwrite a record or the index block. With the
    // index block at 900 and the lowest record at 400, the limit is 400.
    std::size_t limit = indexBlock;
    for (std::size_t i = 2; i < slots; ++i) {
        try {
            const std::size_t r = aolWordAt(bytes, at(tableBase + kSlotWidth * i));
            if (r != 0) limit = std::min(limit, r);
        } catch (const AolOutsideBytes&) {
            // Later slots lie further out still, so the limit found so far stands.
            break;
        }
    }
    return limit;
}

// The whole text must be a decimal number: "12" gives 12, while "12x", "-1", " 1", an empty text
// and a number too large for size_t give nothing.
std::optional<std::size_t> parsePosition(std::string_view text) {
    std::size_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// ---- Installation and screen names ----

std::string aolVersionOfFolder(std::string_view aolFolder) {
    if (contains(aolFolder, "5.0")) return "5";
    if (contains(aolFolder, "6.0")) return "6";
    return "";
}

// The digit is looked for anywhere in the folder's path, and a 5 wins over a 6. For 5 the names
// are files without a dot; for 6 they are files ending in .abi in any case, so "Me.ABI" gives
// "Me". With neither digit the list is empty.
std::vector<std::string> aolScreenNamesIn(std::string_view aolFolder,
                                          const std::vector<AolFolderEntry>& organizeEntries) {
    constexpr std::string_view kAbi = ".abi";
    bool version5 = contains(aolFolder, "5");
    bool version6 = !version5 && contains(aolFolder, "6");
    std::vector<std::string> names;
    for (const AolFolderEntry& e : organizeEntries) {
        if (e.isFolder || e.name.empty()) continue;
        if (version5 && !contains(e.name, ".")) names.push_back(e.name);
        // The size test comes first, so the subtraction cannot wrap, and a file named just ".abi"
        // gives no name.
        if (version6 && e.name.size() > kAbi.size() && asciiLower(e.name.substr(e.name.size() - kAbi.size())) == kAbi)
            names.push_back(e.name.substr(0, e.name.size() - kAbi.size()));
    }
    return names;
}

// Spaces are dropped from the screen name only, so "My Name" becomes MyName while the folder keeps
// its own.
std::string aolFavoritesFilePath(std::string_view aolFolder, std::string_view screenName) {
    std::string path = std::string(aolFolder) + "\\organize\\";
    for (char c : screenName)
        if (c != ' ') path += c;
    return path;
}

// ---- Bytes ----

std::uint16_t aolWordAt(const AolBytes& bytes, std::int64_t offset) {
    // Little-endian: the bytes 34 12 give 0x1234. Reads throw outside the bytes, and the callers
    // decide whether that ends a step or means damage.
    if (!inside(bytes, offset, 2)) throw AolOutsideBytes{};
    auto o = static_cast<std::size_t>(offset);
    return static_cast<std::uint16_t>(bytes[o] | bytes[o + 1] << 8);
}

std::uint8_t aolByteAt(const AolBytes& bytes, std::int64_t offset) {
    if (!inside(bytes, offset, 1)) throw AolOutsideBytes{};
    return bytes[static_cast<std::size_t>(offset)];
}

// Reads up to the zero byte. Without one, the text is cut at 200 bytes when that many are left;
// when fewer are left it counts as cut off and throws. An offset exactly at the end therefore
// throws too.
std::string aolTextAt(const AolBytes& bytes, std::int64_t offset) {
    if (!inside(bytes, offset, 0)) throw AolOutsideBytes{};
    auto start = bytes.begin() + offset;
    // The distance is compared before start is moved, since an iterator past the end would be
    // undefined.
    const bool full = bytes.end() - start >= at(kMaxText);
    auto limit = full ? start + kMaxText : bytes.end();
    auto zero = std::find(start, limit, 0);
    if (zero == limit && !full) throw AolOutsideBytes{}; // the bytes end inside the text
    return {start, zero};
}

// Unlike the reads, a write outside the bytes does not throw: it changes nothing and returns
// false.
bool aolPutWord(AolBytes& bytes, std::int64_t offset, std::uint16_t value) {
    if (!inside(bytes, offset, 2)) return false;
    auto o = static_cast<std::size_t>(offset);
    bytes[o] = static_cast<unsigned char>(value & 0xFF);
    bytes[o + 1] = static_cast<unsigned char>(value >> 8);
    return true;
}

// ---- Records ----

void Initialize(TAOLBookmark& record, const AolFiles& files, std::size_t slot) {
    // Fills the record from its slot in the main file, with the mirror giving only an offset. Any
    // read outside the bytes throws and may leave the record half filled, so the caller must not
    // keep it then.
    const AolBytes& bytes = files.main;
    record.slotIndex = slot;
    record.recordOffset = aolWordAt(bytes, at(files.tableBase + kSlotWidth * slot));
    if (files.mirror && slot < files.mirrorSlotCount)
        record.mirrorRecordOffset = aolWordAt(*files.mirror, at(files.mirrorTableBase + kSlotWidth * slot));
    // Slots 0 to 2 never give an entry. That leaves index 0 free to mean "no link" and "no
    // neighbor" in the link words.
    if (record.recordOffset == 0 || slot < 3) {
        record.kind = 0;
        record.name = kNone;
        return;
    }
    const std::int64_t r = at(record.recordOffset);
    record.recordLength = std::size_t{aolWordAt(bytes, r + kLengthWord)} + 8;
    record.type = aolByteAt(bytes, r + kTypeByte);
    const std::int64_t end = r + at(record.recordLength);

    // Types 1 (group) and 2 (entry) are the only ones with link words, and hasLinks is what later
    // allows writing to them. The words are found from the record's end.
    if (record.type == 1 || record.type == 2) {
        record.name = systemCodePageToUtf8(aolTextAt(bytes, r + kNameText));
        record.linkIndex = aolWordAt(bytes, end - kLinkWord);
        record.nextIndex = aolWordAt(bytes, end - kNextWord);
        record.priorIndex = aolWordAt(bytes, end - kPriorWord);
        record.parentIndex = aolWordAt(bytes, end - kGroupWord);
        record.hasLinks = true;
        // Provisional for an entry: ResolveLink sets the kind again when the link index names a
        // record.
        if (record.type == 1)
            record.kind = 1;
        else
            record.kind = aolByteAt(bytes, end - kLinkWord) != 0 ? 2 : 3;
        return;
    }
    if (isNamedType(record.type)) {
        record.name = systemCodePageToUtf8(aolTextAt(bytes, r + kNameText));
        record.kind = 9;
        return;
    }
    // What is left is text that starts at the type byte itself, so the type doubles as the first
    // character. Below 65, the code of 'A', it cannot start with a letter and the record counts as
    // empty.
    std::string s = asciiLower(aolTextAt(bytes, r + kTypeByte));
    if (startsWith(s, "aolh")) {
        record.kind = aolByteAt(bytes, r + kAolhFlagByte) == 1 ? 7 : 8;
        record.name = systemCodePageToUtf8(aolTextAt(bytes, r + kAolhNameText));
    } else if (record.type < 65) {
        record.kind = 0;
        record.name = kNone;
    } else {
        // A text of no known address form gets kind 0 but keeps its url. At the end of the table
        // such a record is trimmed like an empty one.
        record.kind = addressKind(s);
        record.url = systemCodePageToUtf8(s);
    }
}

// Makes an entry a favorite (3) when its link leads to a record of kind 4 or 5, whose url it takes
// over, and 2 for any other target. An index of 0 or past the records returns 0 and leaves the
// record as it was. The targets need their kinds first, so this runs after all records are read.
int ResolveLink(TAOLBookmark& record, const std::vector<TAOLBookmark>& records) {
    if (record.linkIndex == 0 || record.linkIndex >= records.size()) return 0;
    const TAOLBookmark& t = records[record.linkIndex];
    if (t.kind == 4) {
        record.kind = 3;
        record.subKind = kAolWebAddress;
        record.url = t.url;
    } else if (t.kind == 5) {
        record.kind = 3;
        record.url = t.url;
        record.subKind = IsAolInternalUrl(record.url) ? kAolInternalAddress : kAolAddress;
    } else {
        record.kind = 2;
        record.subKind = 0;
    }
    return record.kind;
}

bool IsAolInternalUrl(std::string_view address) { return contains(address, "1391:44-") || contains(address, "1722:"); }

// Grows the first entry that touches the block and stops there. With {100, 20} and {140, 10},
// adding 120 with size 20 gives {100, 40}, which now touches {140, 10}; sortedAndJoined joins
// those two later.
void AddToHeap(AolHeap& heap, std::size_t offset, std::size_t size) {
    for (TAOLHeapEntry& e : heap) {
        if (offset + size == e.offset) {
            e.offset = offset;
            e.size += size;
            return;
        }
        if (e.offset + e.size == offset) {
            e.size += size;
            return;
        }
    }
    heap.push_back({offset, size});
}

// The heap passed in stays unchanged. {140, 10} and {100, 40} come out as the single {100, 50};
// entries with a gap between them, or that overlap, stay apart.
AolHeap sortedAndJoined(const AolHeap& heap) {
    // Each entry goes before the first one placed whose offset is not below its own: a stable sort of the
    // reversed heap gives the same order.
    AolHeap sorted(heap.rbegin(), heap.rend());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TAOLHeapEntry& a, const TAOLHeapEntry& b) { return a.offset < b.offset; });
    // Joining the first touching pair and starting again from the front leaves the pairs before it as they
    // were, so one pass that keeps joining into the entry last kept gives the same result.
    AolHeap joined;
    for (const TAOLHeapEntry& e : sorted) {
        if (!joined.empty() && joined.back().offset + joined.back().size == e.offset)
            joined.back().size += e.size;
        else
            joined.push_back(e);
    }
    return joined;
}

// All checks come before the first write, so a false result leaves the bytes untouched. The limit
// is the one freeTableLimit found for the same file.
bool WriteHeap(AolBytes& bytes, const AolHeap& heap, std::size_t limit) {
    AolHeap table = sortedAndJoined(heap);
    constexpr std::size_t kWordMax = 0xFFFF;
    // Three entries end at 36 + 3 * 8 = 60, which fits a limit of 60 but not 59. An empty heap
    // still needs the two bytes of the count, hence the minimum below.
    const std::int64_t tableEnd = kTableStart + kTableEntry * at(table.size());
    // The words written run from the count at 34 to the last entry's size, 2 bytes before the table's end.
    const std::int64_t written = std::max<std::int64_t>(2, tableEnd - 2 - kTableCountWord);
    if (tableEnd > at(limit) || !inside(bytes, kTableCountWord, written)) return false;
    // Count, offset and size are stored as 16-bit words; a larger number would be cut without
    // notice.
    if (table.size() > kWordMax) return false;
    for (const TAOLHeapEntry& e : table)
        if (e.offset > kWordMax || e.size > kWordMax) return false;
    aolPutWord(bytes, kTableCountWord, static_cast<std::uint16_t>(table.size()));
    // Only the first and third word of each entry are written. The rest of an entry, and old
    // entries past the new count, keep their bytes.
    for (std::size_t j = 0; j < table.size(); ++j) {
        aolPutWord(bytes, kTableStart + kTableEntry * at(j), static_cast<std::uint16_t>(table[j].offset));
        aolPutWord(bytes, kTableStart + kTableEntry * at(j) + 4, static_cast<std::uint16_t>(table[j].size));
    }
    return true;
}

// Changes the bytes only. unlinkFromGroup reads the start index back from there instead of from a
// field.
void SetGroupSOTIndex(AolFiles& files, TAOLBookmark& x, std::uint16_t value) {
    (void)putLinkWord(files, x, kGroupStartWord, value);
}

// The field follows only when the bytes were meant to change too. It has to stay current: after
// slot 6 is removed from the chain 5, 6, 7, a removal of 5 must find 7 as its next.
void SetNextBlockIdx(AolFiles& files, TAOLBookmark& x, std::uint16_t value) {
    if (putLinkWord(files, x, kNextWord, value)) x.nextIndex = value;
}

void SetPriorBlockIdx(AolFiles& files, TAOLBookmark& x, std::uint16_t value) {
    if (putLinkWord(files, x, kPriorWord, value)) x.priorIndex = value;
}

// Zeroes the slot in both files and returns the length, ready for AddToHeap. The record's own
// bytes and its offsets stay. Once deleted is set, putLinkWord refuses the record.
std::size_t FreeSlot(AolFiles& files, TAOLBookmark& x) {
    putZeroSlot(files.main, at(files.tableBase + kSlotWidth * x.slotIndex));
    if (files.mirror && x.slotIndex < files.mirrorSlotCount)
        putZeroSlot(*files.mirror, at(files.mirrorTableBase + kSlotWidth * x.slotIndex));
    x.deleted = true;
    return x.recordLength;
}

// An empty result means that removals may go ahead. Every record and fixed part must lie inside
// its file and overlap nothing, because freeing a record that shares bytes with another would
// offer that other one's bytes as free space.
std::string aolRemovalFault(const AolFiles& files, std::size_t slotCount) {
    try {
        const AolBytes& main = files.main;
        std::vector<Span> spans;
        addFixedParts(spans, main, files.indexBlock, slotCount);
        std::vector<std::int64_t> lengths(slotCount, 0); // the main file's records, slot by slot
        for (std::size_t i = 2; i < slotCount; ++i) {
            const std::int64_t r = aolWordAt(main, at(files.tableBase + kSlotWidth * i));
            if (r == 0) continue;
            lengths[i] = std::int64_t{aolWordAt(main, r + kLengthWord)} + 8;
            spans.push_back({r, r + lengths[i]});
            // Slot 2 has to fit in the layout, but Initialize reads no links from it, so its type
            // does not matter.
            if (i < 3) continue;
            const std::uint8_t type = aolByteAt(main, r + kTypeByte);
            if ((type == 1 || type == 2) && lengths[i] < kMinLinkedRecord) return kAolDamagedRefusal;
        }
        if (!disjointInside(std::move(spans), main.size())) return kAolDamagedRefusal;

        if (!files.mirror) return "";
        const AolBytes& mirror = *files.mirror;
        // The vector was moved from above; clear gives it a known state before it is filled again.
        spans.clear();
        addFixedParts(spans, mirror, files.mirrorIndexBlock, files.mirrorSlotCount);
        for (std::size_t i = 2; i < files.mirrorSlotCount; ++i) {
            const std::int64_t r = aolWordAt(mirror, at(files.mirrorTableBase + kSlotWidth * i));
            if (r == 0) continue;
            const std::int64_t length = std::int64_t{aolWordAt(mirror, r + kLengthWord)} + 8;
            // putLinkWord and the mirror heap use the main record's length for the mirror's copy,
            // so the two must agree. A slot used in only one of the files has nothing to compare.
            if (i >= 3 && i < slotCount && lengths[i] != 0 && length != lengths[i]) return kAolDamagedRefusal;
            spans.push_back({r, r + length});
        }
        if (!disjointInside(std::move(spans), mirror.size())) return kAolDamagedRefusal;
        return "";
    } catch (const AolOutsideBytes&) {
        return kAolDamagedRefusal;
    }
}

// ---- The database ----

void AolDatabase::release() {
    // Afterwards loaded_ is false, so RemoveFavorite and WriteBackAolFiles do nothing until the
    // next extract.
    loaded_ = removed_ = false;
    removalFault_.clear();
    files_ = {};
    originalMain_.clear();
    originalMirror_.clear();
    slotCount_ = 0;
    records_.clear();
    linkers_.clear();
    favorites_.clear();
    favoritesHeap_.clear();
    mirrorHeap_.clear();
}

// The order of the steps matters: addresses give the slot count, the mirror comes before the
// records that look up their offsets in it, and trimming comes before the links are resolved, so
// that a link to a trimmed slot counts as out of range. found tells that records are left, not
// that there are favorites.
AolExtraction AolDatabase::extract(AolBytes mainBytes, const MirrorReader& readMirror) {
    AolExtraction out;
    // Each step that fails reports its message and the next one goes on with what there is.
    auto step = [&out](const char* message, auto&& body) {
        try {
            body();
        } catch (...) {
            out.messages.emplace_back(message);
        }
    };

    step(kMsgPreparing, [&] { release(); });
    // loaded_ stays false here, so an empty file gives the warning and nothing to remove or write
    // back.
    if (mainBytes.empty()) {
        out.warning = kAolEmptyFileWarning;
        return out;
    }
    files_.main = std::move(mainBytes);
    loaded_ = true;
    const AolBytes& main = files_.main;

    step(kMsgAddresses, [&] {
        files_.indexBlock = aolWordAt(main, kIndexBlockWord);
        files_.tableBase = files_.indexBlock + kSlotTableOffset;
        std::int64_t e = aolWordAt(main, at(files_.indexBlock) + kSlotTableEndWord);
        // With the index block at 100 the slots start at 112, and an end word of 132 gives (132 -
        // 112) / 4 = 5 slots. An end before the start gives none.
        slotCount_ = static_cast<std::size_t>(std::max<std::int64_t>(0, (e - at(files_.tableBase)) / kSlotWidth));
    });

    // The mirror is optional: any failure here leaves it unread, without a message.
    try {
        // The record of slot 2 holds the mirror's path as text from its type byte on.
        std::uint16_t r2 = aolWordAt(main, at(files_.tableBase) + 2 * kSlotWidth);
        std::string path = systemCodePageToUtf8(aolTextAt(main, std::int64_t{r2} + kTypeByte));
        std::optional<AolBytes> mirror = readMirror ? readMirror(path) : std::nullopt;
        if (mirror && !mirror->empty()) {
            std::uint16_t p = aolWordAt(*mirror, kIndexBlockWord);
            files_.mirrorIndexBlock = p;
            files_.mirrorTableBase = p + kSlotTableOffset;
            // The mirror's own slot table: its slots past the end of it are none of the main file's.
            try {
                std::int64_t e = aolWordAt(*mirror, at(p) + kSlotTableEndWord);
                files_.mirrorSlotCount =
                    static_cast<std::size_t>(std::max<std::int64_t>(0, (e - at(files_.mirrorTableBase)) / kSlotWidth));
            } catch (const AolOutsideBytes&) {
                // The mirror is kept without slots, so no record gets an offset in it.
                files_.mirrorSlotCount = 0;
            }
            // Set last: the other functions take a present mirror to mean that its table base and
            // slot count are set as well.
            files_.mirror = std::move(mirror);
        }
    } catch (...) {
    }

    step(kMsgFavoritesHeap, [&] { readHeap(main, favoritesHeap_); });
    if (files_.mirror) step(kMsgMirrorHeap, [&] { readHeap(*files_.mirror, mirrorHeap_); });

    step(kMsgRecords, [&] {
        records_.reserve(slotCount_);
        // Every slot gets a record, even an empty one, so that link indexes can be used directly
        // as positions. A slot that throws ends the loop, and the records before it are kept.
        for (std::size_t i = 0; i < slotCount_; ++i) {
            TAOLBookmark record;
            Initialize(record, files_, i);
            records_.push_back(std::move(record));
        }
    });

    // Only records at the end go, so that a record's position stays its slot number.
    step(kMsgTrim, [&] {
        while (!records_.empty() && records_.back().kind == 0) records_.pop_back();
    });

    // favorites_ holds positions in records_, in slot order. Entries with an internal address are
    // resolved but not listed, so they cannot be removed.
    step(kMsgFavoritesHeap, [&] {
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (ResolveLink(records_[i], records_) == 3 && records_[i].subKind != kAolInternalAddress)
                favorites_.push_back(i);
    });

    step(kMsgGroups, [&] {
        for (std::size_t k : favorites_) {
            TAOLBookmark& f = records_[k];
            // A parent past the records ends the step, and the favorites after it get no group
            // name. A parent in slots 0 to 2 gives "NONE".
            if (f.parentIndex >= records_.size()) throw AolOutsideBytes{};
            f.group = records_[f.parentIndex].name;
        }
    });

    // Counts every record that links to a slot, including entries not listed as favorites, since
    // those need their address as well.
    linkers_.assign(records_.size(), 0);
    for (const TAOLBookmark& r : records_)
        if (r.hasLinks && r.linkIndex < records_.size()) ++linkers_[r.linkIndex];
    // Uses slotCount_ instead of the number of records, so that trimmed slots are checked too.
    removalFault_ = aolRemovalFault(files_, slotCount_);
    // The limits are taken before any removal. Later the zeroed slots would be skipped, and the
    // table could grow over space that the heap lists as free.
    mainTableLimit_ = freeTableLimit(files_.main, files_.indexBlock, files_.tableBase, slotCount_);
    if (files_.mirror)
        mirrorTableLimit_ =
            freeTableLimit(*files_.mirror, files_.mirrorIndexBlock, files_.mirrorTableBase, files_.mirrorSlotCount);
    // Kept for comparison, so that the write-back hands out only files whose bytes differ.
    originalMain_ = files_.main;
    if (files_.mirror) originalMirror_ = *files_.mirror;
    out.found = !records_.empty();
    return out;
}

// Called once per removed favorite, which keeps the count right. With two favorites on one address
// the first removal lowers the count to 1 and frees nothing; the second reaches 0 and frees the
// address record.
void AolDatabase::freeAddressRecord(const TAOLBookmark& p) {
    if (p.linkIndex >= records_.size()) return;
    TAOLBookmark& q = records_[p.linkIndex];
    // Another entry that still links to the address keeps it.
    if (--linkers_[p.linkIndex] > 0 || q.deleted) return;
    // FreeSlot does not touch recordOffset, so the order in which the arguments are evaluated
    // makes no difference.
    AddToHeap(favoritesHeap_, q.recordOffset, FreeSlot(files_, q));
    // Its slot is free in the mirror too, so the mirror's record is free space there as well.
    if (files_.mirror && q.mirrorRecordOffset != 0) AddToHeap(mirrorHeap_, q.mirrorRecordOffset, q.recordLength);
}

void AolDatabase::unlinkFromGroup(const TAOLBookmark& p) {
    auto recordAt = [this](std::size_t slot) -> TAOLBookmark* {
        return slot < records_.size() ? &records_[slot] : nullptr;
    };
    TAOLBookmark* group = recordAt(p.parentIndex);
    // The favorite was alone in its group, so the group's start index becomes 0, meaning empty.
    if (p.priorIndex == 0 && p.nextIndex == 0) {
        if (group) SetGroupSOTIndex(files_, *group, 0);
        return;
    }
    // Neighbors take over each other's index: removing 6 from 5, 6, 7 gives 7 the prior 5 and 5
    // the next 7. At an end of the chain the 0 is passed on, which marks the new end.
    if (TAOLBookmark* next = p.nextIndex != 0 ? recordAt(p.nextIndex) : nullptr)
        SetPriorBlockIdx(files_, *next, static_cast<std::uint16_t>(p.priorIndex));
    if (TAOLBookmark* prior = p.priorIndex != 0 ? recordAt(p.priorIndex) : nullptr)
        SetNextBlockIdx(files_, *prior, static_cast<std::uint16_t>(p.nextIndex));
    // A group whose start index named the favorite starts at its next entry now.
    if (group && group->hasLinks && !group->deleted && p.nextIndex != 0) {
        // The start word is compared first, because removing an entry from the middle must leave
        // the group's start alone.
        try {
            std::int64_t start = at(group->recordOffset + group->recordLength) - kGroupStartWord;
            if (aolWordAt(files_.main, start) == p.slotIndex)
                SetGroupSOTIndex(files_, *group, static_cast<std::uint16_t>(p.nextIndex));
        } catch (const AolOutsideBytes&) {
        }
    }
}

// The position counts from 0 in the list extract built. Removed favorites stay in that list, so
// positions do not shift: after "0" is removed, "1" still names the same favorite. Bad or repeated
// positions are ignored.
void AolDatabase::RemoveFavorite(std::string_view position) {
    std::optional<std::size_t> k = parsePosition(position);
    if (!loaded_ || !k || *k >= favorites_.size()) return;
    TAOLBookmark& p = records_[favorites_[*k]];
    if (p.deleted) return;
    // Set before the fault check, so that the write-back reports the refusal instead of returning
    // an empty result.
    removed_ = true;
    if (!removalFault_.empty()) return; // the write-back refuses: the bytes stay as read

    freeAddressRecord(p);
    unlinkFromGroup(p);
    // The favorite's own record goes last, after its address and its neighbors have been dealt
    // with through its link fields.
    AddToHeap(favoritesHeap_, p.recordOffset, FreeSlot(files_, p));
    if (files_.mirror && p.mirrorRecordOffset != 0) AddToHeap(mirrorHeap_, p.mirrorRecordOffset, p.recordLength);
}

// Both results stay empty when nothing was loaded or removed. A refusal hands out no bytes of
// either file.
AolWriteBack AolDatabase::WriteBackAolFiles() {
    AolWriteBack out;
    if (loaded_ && removed_ && !removalFault_.empty()) {
        out.refusal = removalFault_;
    } else if (loaded_ && removed_) {
        bool fits = WriteHeap(files_.main, favoritesHeap_, mainTableLimit_);
        // WriteHeap stands before fits, so the mirror's table is tried even when the main one
        // failed. One that does not fit is enough to hold back both files.
        if (files_.mirror) fits = WriteHeap(*files_.mirror, mirrorHeap_, mirrorTableLimit_) && fits;
        if (!fits) {
            out.refusal = kAolTableFullRefusal;
        } else {
            if (files_.main != originalMain_) out.main = std::move(files_.main);
            if (files_.mirror && *files_.mirror != originalMirror_) out.mirror = std::move(*files_.mirror);
        }
    }
    // Runs whatever the outcome, so after a refusal too the file has to be extracted again before
    // another removal.
    release();
    return out;
}

} // namespace ql
