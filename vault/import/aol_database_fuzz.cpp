// libFuzzer target: extracts the favorites of arbitrary bytes (with the rest of the input as the mirror),
// removes every favorite, and writes both files back. Any read or write outside the bytes is a crash
// under AddressSanitizer; the images must keep the lengths read, and a write-back that is not refused may
// change only the free-block table, the slot entries of the freed records and the link words of records
// with link words, each of those words inside its own record and inside no other.
#include "aol_database.h"
#include "aol_fuzz_input.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ql::AolBytes;
using ql::TAOLBookmark;

// How many records (slots 2 to slots - 1, each as long as its own length word says) cover each byte.
std::vector<int> recordCover(const AolBytes& bytes, std::size_t tableBase, std::size_t slots) {
    std::vector<int> step(bytes.size() + 1, 0);
    for (std::size_t i = 2; i < slots; ++i) {
        try {
            const std::int64_t r = ql::aolWordAt(bytes, static_cast<std::int64_t>(tableBase + 4 * i));
            if (r == 0) continue;
            const std::int64_t end = r + ql::aolWordAt(bytes, r + 4) + 8;
            if (end > static_cast<std::int64_t>(bytes.size())) continue;
            ++step[static_cast<std::size_t>(r)];
            --step[static_cast<std::size_t>(end)];
        } catch (const ql::AolOutsideBytes&) {
        }
    }
    std::vector<int> cover(bytes.size(), 0);
    int n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) cover[i] = n += step[i];
    return cover;
}

// The bytes that the write-back may have changed in one file.
std::vector<bool> writable(const AolBytes& before, const AolBytes& after, const std::vector<TAOLBookmark>& records,
                           std::size_t tableBase, std::size_t slots, bool mirror) {
    std::vector<bool> ok(before.size(), false);
    auto allow = [&ok](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i)
            if (i >= 0 && i < static_cast<std::int64_t>(ok.size())) ok[static_cast<std::size_t>(i)] = true;
    };
    std::int64_t count = 0;
    try {
        count = ql::aolWordAt(after, 34);
    } catch (const ql::AolOutsideBytes&) {
    }
    allow(34, 36 + 8 * count);
    const std::vector<int> cover = recordCover(before, tableBase, slots);
    for (const TAOLBookmark& x : records) {
        if (x.deleted && x.slotIndex < slots)
            allow(static_cast<std::int64_t>(tableBase + 4 * x.slotIndex),
                  static_cast<std::int64_t>(tableBase + 4 * x.slotIndex + 4));
        const std::size_t r = mirror ? x.mirrorRecordOffset : x.recordOffset;
        if (!x.hasLinks || r == 0) continue;
        const std::size_t end = r + x.recordLength;
        for (std::size_t back : {16u, 12u, 4u}) {
            if (end < back || end - back < r || end > before.size()) continue;
            const std::size_t word = end - back;
            if (cover[word] == 1 && cover[word + 1] == 1)
                allow(static_cast<std::int64_t>(word), static_cast<std::int64_t>(word + 2));
        }
    }
    return ok;
}

void checkChanges(const AolBytes& before, const AolBytes& after, const std::vector<TAOLBookmark>& records,
                  std::size_t tableBase, std::size_t slots, bool mirror) {
    if (after.size() != before.size()) std::abort();
    const std::vector<bool> ok = writable(before, after, records, tableBase, slots, mirror);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && !ok[i]) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ql::AolFuzzInput input = ql::splitAolFuzzInput(data, size);
    ql::AolDatabase db;
    const AolBytes& mirror = input.mirror;
    (void)db.extract(input.main, [&mirror](const std::string&) { return std::optional<AolBytes>(mirror); });
    std::size_t favorites = db.favorites().size();
    for (std::size_t k = 0; k < favorites; ++k) db.RemoveFavorite(std::to_string(k));
    const std::vector<TAOLBookmark> records = db.records();
    const ql::AolFiles files = db.files();
    const std::size_t slots = db.slotCount();
    const bool refused = !db.removalFault().empty();
    ql::AolWriteBack out = db.WriteBackAolFiles();
    if ((out.main || out.mirror) && (refused || !out.refusal.empty())) std::abort();
    if (out.main) checkChanges(input.main, *out.main, records, files.tableBase, slots, false);
    if (out.mirror) checkChanges(mirror, *out.mirror, records, files.mirrorTableBase, files.mirrorSlotCount, true);
    return 0;
}
