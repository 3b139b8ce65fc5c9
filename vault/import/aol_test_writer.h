// Builds AOL favorites databases (and their mirrors) from the layout, for the tests, the fuzz corpus and
// the benchmark. A file is the header with its free-block table, the index block at P with the slot table
// at T = P + 12, then the records in slot order:
//
//   AolDatabaseWriter w(8);                      // 8 slots; slot 1's word is the table's end
//   w.mirrorPath("C:\\aol\\organize\\mirror")    // the record of slot 2
//       .chain(3, "News", {{4, 5, "Daily", "http://news.example/"}});
//   AolImage main = w.build({.freeBlocks = {{100, 20}}});
//   AolImage mirror = w.build({.tableRoom = 6, .gap = 40}); // the same slots at other offsets
#pragma once

#include "aol_database.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ql::aol_test {

struct AolLinks {
    std::uint16_t link = 0, next = 0, prior = 0, group = 0, start = 0;
};

struct AolLayout {
    std::size_t tableRoom = 8; // free-block entries that fit between the header and P
    std::vector<TAOLHeapEntry> freeBlocks{};
    std::size_t gap = 0;  // bytes between the slot table and the first record
    std::size_t tail = 0; // bytes after the last record
};

// A built file, with where its parts lie.
struct AolImage {
    AolBytes bytes;
    std::size_t indexBlock = 0, tableBase = 0;             // P, T
    std::map<std::size_t, std::size_t> recordAt, lengthOf; // slot -> R, slot -> L + 8

    [[nodiscard]] std::uint16_t word(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
    }
    [[nodiscard]] std::uint16_t slotWord(std::size_t slot) const { return word(tableBase + 4 * slot); }
    [[nodiscard]] std::size_t end(std::size_t slot) const { return recordAt.at(slot) + lengthOf.at(slot); }
    [[nodiscard]] std::uint16_t next(std::size_t slot) const { return word(end(slot) - 16); }
    [[nodiscard]] std::uint16_t prior(std::size_t slot) const { return word(end(slot) - 12); }
    [[nodiscard]] std::uint16_t groupStart(std::size_t slot) const { return word(end(slot) - 4); }
    [[nodiscard]] std::uint16_t tableCount() const { return word(34); }
    [[nodiscard]] AolHeap table() const {
        AolHeap heap;
        for (std::size_t j = 0; j < tableCount(); ++j) heap.push_back({word(36 + 8 * j), word(40 + 8 * j)});
        return heap;
    }
};

inline void putWord(AolBytes& b, std::size_t at, std::size_t value) {
    b.at(at) = static_cast<unsigned char>(value & 0xFF);
    b.at(at + 1) = static_cast<unsigned char>((value >> 8) & 0xFF);
}

class AolDatabaseWriter {
public:
    struct Favorite {
        std::size_t entrySlot, addressSlot;
        std::string name, url;
    };

    explicit AolDatabaseWriter(std::size_t slots) : slots_(slots) {}

    // A record whose bytes from R + 8 on are given (the type byte first).
    AolDatabaseWriter& raw(std::size_t slot, const std::string& fromType) {
        AolBytes r(8, 0);
        r.insert(r.end(), fromType.begin(), fromType.end());
        records_[slot] = r;
        return *this;
    }
    // A text record at R + 8: an address, or the mirror's path.
    AolDatabaseWriter& address(std::size_t slot, const std::string& text) { return raw(slot, text + '\0'); }
    AolDatabaseWriter& mirrorPath(const std::string& path) { return address(2, path); }
    // A record of type 1 (group) or 2 (entry) with its name and the link words at its end.
    AolDatabaseWriter& linked(std::size_t slot, std::uint8_t type, const std::string& name, const AolLinks& l) {
        AolBytes r(26, 0);
        r[8] = type;
        r.insert(r.end(), name.begin(), name.end());
        r.push_back(0);
        // Each link word is followed by two unused bytes: link at end - 20, next, prior, group, start at end - 4.
        for (std::uint16_t w : {l.link, l.next, l.prior, l.group, l.start}) {
            r.insert(r.end(), 4, 0);
            putWord(r, r.size() - 4, w);
        }
        records_[slot] = r;
        return *this;
    }
    AolDatabaseWriter& group(std::size_t slot, const std::string& name, std::uint16_t start = 0) {
        return linked(slot, 1, name, {.start = start});
    }
    AolDatabaseWriter& entry(std::size_t slot, const std::string& name, const AolLinks& l) {
        return linked(slot, 2, name, l);
    }
    // A named record of type 3, 4, 10, 12, 16, 19, 23, 24 or 25.
    AolDatabaseWriter& named(std::size_t slot, std::uint8_t type, const std::string& name) {
        AolBytes r(26, 0);
        r[8] = type;
        r.insert(r.end(), name.begin(), name.end());
        r.push_back(0);
        records_[slot] = r;
        return *this;
    }
    // An "aolh" record: its text (up to 11 characters) at R + 8, the flag at R + 20, the name at R + 23.
    AolDatabaseWriter& aolh(std::size_t slot, const std::string& text, std::uint8_t flag, const std::string& name) {
        AolBytes r(23, 0);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(text.size(), 11)),
                  r.begin() + 8);
        r[20] = flag;
        r.insert(r.end(), name.begin(), name.end());
        r.push_back(0);
        records_[slot] = r;
        return *this;
    }
    // A group whose favorites follow one another: the group starts at the first, each entry links to its
    // address record and to its neighbours.
    AolDatabaseWriter& chain(std::size_t groupSlot, const std::string& name, const std::vector<Favorite>& favorites) {
        group(groupSlot, name, favorites.empty() ? 0 : static_cast<std::uint16_t>(favorites.front().entrySlot));
        for (std::size_t k = 0; k < favorites.size(); ++k) {
            const Favorite& f = favorites[k];
            AolLinks l{.link = static_cast<std::uint16_t>(f.addressSlot),
                       .next = static_cast<std::uint16_t>(k + 1 < favorites.size() ? favorites[k + 1].entrySlot : 0),
                       .prior = static_cast<std::uint16_t>(k > 0 ? favorites[k - 1].entrySlot : 0),
                       .group = static_cast<std::uint16_t>(groupSlot)};
            entry(f.entrySlot, f.name, l);
            address(f.addressSlot, f.url);
        }
        return *this;
    }

    // The bytes a file of this layout takes.
    [[nodiscard]] std::size_t size(const AolLayout& layout = {}) const {
        std::size_t n = 36 + 8 * layout.tableRoom + 12 + 4 * slots_ + layout.gap + layout.tail;
        for (const auto& [slot, r] : records_) n += r.size();
        return n;
    }

    [[nodiscard]] AolImage build(const AolLayout& layout = {}) const {
        AolImage img;
        img.bytes.assign(size(layout), 0);
        img.indexBlock = 36 + 8 * layout.tableRoom;
        img.tableBase = img.indexBlock + 12;
        putWord(img.bytes, 16, img.indexBlock);
        putWord(img.bytes, 34, layout.freeBlocks.size());
        for (std::size_t j = 0; j < layout.freeBlocks.size(); ++j) {
            putWord(img.bytes, 36 + 8 * j, layout.freeBlocks[j].offset);
            putWord(img.bytes, 40 + 8 * j, layout.freeBlocks[j].size);
        }
        std::size_t tableEnd = img.tableBase + 4 * slots_;
        if (slots_ > 1) putWord(img.bytes, img.tableBase + 4, tableEnd); // E, slot 1's word
        std::size_t at = tableEnd + layout.gap;
        for (const auto& [slot, r] : records_) {
            std::copy(r.begin(), r.end(), img.bytes.begin() + static_cast<std::ptrdiff_t>(at));
            putWord(img.bytes, at + 4, r.size() - 8);
            if (slot < slots_) putWord(img.bytes, img.tableBase + 4 * slot, at);
            img.recordAt[slot] = at;
            img.lengthOf[slot] = r.size();
            at += r.size();
        }
        return img;
    }

private:
    std::size_t slots_;
    std::map<std::size_t, AolBytes> records_;
};

// A screen name's favorites file as the page and the merge tests use it: group "News" (slot 3) with a
// web, an AOL and a web favorite; "Sport" (10) with an AOL-internal one, never listed; a web favorite in
// no group (13). Favorites list positions: Daily 0, Keyword 1, Weekly 2, Loose 3.
inline AolDatabaseWriter sampleScreenNameFile(const std::string& mirrorPath) {
    AolDatabaseWriter w(15);
    w.mirrorPath(mirrorPath)
        .chain(3, "News",
               {AolDatabaseWriter::Favorite{4, 5, "Daily", "http://News.Example/Path"},
                AolDatabaseWriter::Favorite{6, 7, "Keyword", "aol://4344:1"},
                AolDatabaseWriter::Favorite{8, 9, "Weekly", "https://weekly.example/"}})
        .chain(10, "Sport", {AolDatabaseWriter::Favorite{11, 12, "Inside", "aol://1391:44-x"}})
        .entry(13, "Loose", {.link = 14})
        .address(14, "www.loose.example");
    return w;
}

} // namespace ql::aol_test
