// An Excel 97-2003 workbook: a BIFF8 "Workbook" stream inside a compound file.
//
// The stream is a run of records, each a 16-bit type, a 16-bit body size (at most 8224) and the
// body. Workbook globals: BOF (0x0809, globals), CODEPAGE (0x0042, 1200 = UTF-16), WINDOW1 (0x003D),
// four FONTs (0x0031), the 16 standard XFs (0x00E0: 15 style formats, then the cell format that
// every cell uses), STYLE (0x0293, Normal), BOUNDSHEET (0x0085, the stream offset of the sheet's
// BOF), SST (0x00FC, the table of unique texts, continued in CONTINUE records 0x003C), EXTSST
// (0x00FF, where every n-th text starts) and EOF (0x000A). The sheet: BOF (worksheet), DIMENSIONS
// (0x0200), one LABELSST (0x00FD: row, column, format, text number) per non-empty cell, WINDOW2
// (0x023E) and EOF.
//
// Texts in the SST: a 16-bit character count, a flags byte (0: one byte per character, Latin-1;
// 1: UTF-16LE) and the characters. A text that does not fit in its record goes on in a CONTINUE
// record, which starts with a new flags byte; a text's count and flags are never split.
//
// The compound file (version 3, 512-byte sectors): a header sector, then the stream's sectors, one
// directory sector (the root entry and "Workbook"), the sectors of the sector allocation table
// (FAT) and, for large files, the sectors that list FAT sectors beyond the header's 109 (DIFAT).
// The stream is padded to 4096 bytes, so that it never belongs in the mini stream.
#include "byte_writer.h"
#include "list_files.h"
#include <platform/text.h>

#include <unordered_map>
#include <vector>

namespace ql {

namespace {

constexpr std::size_t kMaxRecordBody = 8224;
constexpr std::size_t kMaxRows = 65536;
constexpr std::size_t kMaxTextUnits = 32767; // what a cell holds

void putRecord(std::string& stream, std::uint32_t type, std::string_view body) {
    putU16(stream, type);
    putU16(stream, static_cast<std::uint32_t>(body.size()));
    stream += body;
}

std::string bof(std::uint32_t kind) {
    std::string b;
    putU16(b, 0x0600); // BIFF8
    putU16(b, kind);   // 0x0005 globals, 0x0010 worksheet
    putU16(b, 0x0DBB); // build
    putU16(b, 0x07CC); // year
    putU32(b, 0);      // file history
    putU32(b, 6);      // lowest version that can read it
    return b;
}

// UTF-8 as UTF-16 code units, cut to what a cell holds.
std::u16string utf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size() && out.size() < kMaxTextUnits;) {
        char32_t c = portable_text::nextCodePoint(text, i);
        if (c > 0xFFFF) {
            if (out.size() + 2 > kMaxTextUnits) break;
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Writes the SST and its CONTINUE records straight into the stream, noting where every
// `perBucket`-th text starts for the EXTSST.
class SstWriter {
public:
    SstWriter(std::string& stream, std::size_t perBucket) : stream_(stream), perBucket_(perBucket) {}

    void begin(std::uint32_t total, std::uint32_t unique) {
        putU32(body_, total);
        putU32(body_, unique);
    }

    void add(const std::u16string& text) {
        bool wide = false;
        for (char16_t u : text) wide = wide || u > 0xFF;
        std::size_t unitSize = wide ? 2 : 1;
        // The count and flags, and the first character, stay in one record.
        if (body_.size() + 3 + (text.empty() ? 0 : unitSize) > kMaxRecordBody) flush();
        if (count_++ % perBucket_ == 0) {
            buckets_.emplace_back(static_cast<std::uint32_t>(stream_.size() + 4 + body_.size()),
                                  static_cast<std::uint32_t>(4 + body_.size()));
        }
        putU16(body_, static_cast<std::uint32_t>(text.size()));
        putU8(body_, wide ? 1 : 0);
        for (char16_t unit : text) {
            // A surrogate pair stays in one record.
            bool pairStart = wide && unit >= 0xD800 && unit <= 0xDBFF;
            if (body_.size() + unitSize * (pairStart ? 2 : 1) > kMaxRecordBody) {
                flush();
                putU8(body_, wide ? 1 : 0);
            }
            if (wide)
                putU16(body_, unit);
            else
                putU8(body_, unit);
        }
    }

    void end() {
        flush();
        std::string ext;
        putU16(ext, static_cast<std::uint32_t>(perBucket_));
        for (auto [position, offset] : buckets_) {
            putU32(ext, position);
            putU16(ext, offset);
            putU16(ext, 0);
        }
        putRecord(stream_, 0x00FF, ext);
    }

private:
    void flush() {
        putRecord(stream_, first_ ? 0x00FC : 0x003C, body_);
        first_ = false;
        body_.clear();
    }

    std::string& stream_;
    std::size_t perBucket_;
    std::string body_;
    bool first_ = true;
    std::size_t count_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> buckets_;
};

std::string workbookStream(std::span<const Bookmark> rows) {
    // The unique texts, numbered in order of first use, and the cells that refer to them.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    std::vector<std::string_view> texts;
    struct Cell {
        std::uint32_t row, column, text;
    };
    std::vector<Cell> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto row = listCells(rows[r]);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (row[c]->empty()) continue;
            auto [it, added] = numbers.try_emplace(*row[c], static_cast<std::uint32_t>(texts.size()));
            if (added) texts.push_back(*row[c]);
            cells.push_back({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), it->second});
        }
    }

    std::string s;
    putRecord(s, 0x0809, bof(0x0005));
    std::string codePage;
    putU16(codePage, 1200);
    putRecord(s, 0x0042, codePage);
    std::string window1;
    for (std::uint32_t v : {0u, 0u, 0x3000u, 0x1E00u, 0x0038u, 0u, 0u, 1u, 0x0258u}) putU16(window1, v);
    putRecord(s, 0x003D, window1);
    for (int i = 0; i < 4; ++i) {
        std::string font;
        for (std::uint32_t v : {200u, 0u, 0x7FFFu, 400u, 0u}) putU16(font, v); // 10 pt, colour automatic, normal
        for (int j = 0; j < 4; ++j) putU8(font, 0);                            // underline, family, charset
        putU8(font, 5);
        putU8(font, 0);
        font += "Arial";
        putRecord(s, 0x0031, font);
    }
    for (int i = 0; i < 16; ++i) {
        bool style = i < 15;
        std::string xf;
        putU16(xf, i == 1 || i == 2 ? 1 : i == 3 || i == 4 ? 2 : 0); // font
        putU16(xf, 0);                                               // number format: General
        putU16(xf, style ? 0xFFF5 : 0x0001);                         // style (no parent) / cell of style 0
        putU8(xf, 0x20);                                             // aligned at the bottom
        putU8(xf, 0);
        putU8(xf, 0);
        putU8(xf, style && i > 0 ? 0xF4 : 0); // which attributes the format sets
        putU32(xf, 0);                        // no borders
        putU32(xf, 0);
        putU16(xf, 0x20C0); // pattern colours: window text and background
        putRecord(s, 0x00E0, xf);
    }
    std::string styleRecord;
    putU16(styleRecord, 0x8000); // built-in style of XF 0
    putU8(styleRecord, 0);       // Normal
    putU8(styleRecord, 0xFF);
    putRecord(s, 0x0293, styleRecord);

    std::string sheet;
    putU32(sheet, 0); // the sheet's offset, set below
    putU8(sheet, 0);  // visible
    putU8(sheet, 0);  // worksheet
    putU8(sheet, 9);
    putU8(sheet, 0);
    sheet += "Bookmarks";
    std::size_t sheetOffsetAt = s.size() + 4;
    putRecord(s, 0x0085, sheet);

    SstWriter sst(s, std::max<std::size_t>(8, (texts.size() + 127) / 128));
    sst.begin(static_cast<std::uint32_t>(cells.size()), static_cast<std::uint32_t>(texts.size()));
    for (std::string_view text : texts) sst.add(utf16(text));
    sst.end();
    putRecord(s, 0x000A, "");

    patchU32(s, sheetOffsetAt, static_cast<std::uint32_t>(s.size()));
    putRecord(s, 0x0809, bof(0x0010));
    std::string dimensions;
    putU32(dimensions, 0);
    putU32(dimensions, static_cast<std::uint32_t>(rows.size()));
    putU16(dimensions, 0);
    putU16(dimensions, 5);
    putU16(dimensions, 0);
    putRecord(s, 0x0200, dimensions);
    for (const Cell& c : cells) {
        std::string label;
        putU16(label, c.row);
        putU16(label, c.column);
        putU16(label, 15); // the cell format
        putU32(label, c.text);
        putRecord(s, 0x00FD, label);
    }
    std::string window2;
    for (std::uint32_t v : {0x06B6u, 0u, 0u}) putU16(window2, v); // grid, headers, zeros; selected
    putU32(window2, 0x40);                                        // grid colour: automatic
    putU32(window2, 0);                                           // zoom: default
    putU32(window2, 0);
    putRecord(s, 0x023E, window2);
    putRecord(s, 0x000A, "");
    return s;
}

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD,
                        kDifatSector = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512, kIdsPerSector = kSector / 4, kHeaderFatIds = 109;

void putDirectoryEntry(std::string& out, std::u16string_view name, std::uint32_t type, std::uint32_t child,
                       std::uint32_t start, std::uint32_t size) {
    std::size_t begin = out.size();
    for (char16_t c : name) putU16(out, c);
    out.resize(begin + 64, '\0');
    putU16(out, name.empty() ? 0 : static_cast<std::uint32_t>((name.size() + 1) * 2));
    putU8(out, type);                 // 0 unused, 2 stream, 5 root
    putU8(out, name.empty() ? 0 : 1); // black in the red-black tree
    putU32(out, kNoStream);           // left sibling
    putU32(out, kNoStream);           // right sibling
    putU32(out, child);
    out.resize(out.size() + 16 + 4 + 8 + 8, '\0'); // class, state, creation and change times
    putU32(out, start);
    putU32(out, size);
    putU32(out, 0);
}

std::string compoundFile(std::u16string_view streamName, std::string stream) {
    if (stream.size() < 4096) stream.resize(4096, '\0');
    stream.resize((stream.size() + kSector - 1) / kSector * kSector, '\0');
    const std::size_t streamSectors = stream.size() / kSector, directorySector = streamSectors;
    // Enough FAT sectors to describe every sector, themselves and the DIFAT sectors included.
    std::size_t fatSectors = 1, difatSectors = 0;
    for (;; ++fatSectors) {
        difatSectors =
            fatSectors > kHeaderFatIds ? (fatSectors - kHeaderFatIds + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (fatSectors * kIdsPerSector >= streamSectors + 1 + fatSectors + difatSectors) break;
    }
    const std::size_t firstFat = directorySector + 1, firstDifat = firstFat + fatSectors;

    std::vector<std::uint32_t> fat(fatSectors * kIdsPerSector, kFreeSector);
    for (std::size_t i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain;
    fat[directorySector] = kEndOfChain;
    for (std::size_t i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSector;
    for (std::size_t i = 0; i < difatSectors; ++i) fat[firstDifat + i] = kDifatSector;

    std::string out("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.resize(24, '\0'); // class id
    putU16(out, 0x003E);  // minor version
    putU16(out, 0x0003);  // major version: 512-byte sectors
    putU16(out, 0xFFFE);  // little-endian
    putU16(out, 9);       // sector size 2^9
    putU16(out, 6);       // mini sector size 2^6
    out.resize(out.size() + 6, '\0');
    putU32(out, 0); // directory sectors (always 0 in version 3)
    putU32(out, static_cast<std::uint32_t>(fatSectors));
    putU32(out, static_cast<std::uint32_t>(directorySector));
    putU32(out, 0);           // transaction signature
    putU32(out, 4096);        // mini stream cut-off
    putU32(out, kEndOfChain); // no mini FAT
    putU32(out, 0);
    putU32(out, difatSectors ? static_cast<std::uint32_t>(firstDifat) : kEndOfChain);
    putU32(out, static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < kHeaderFatIds; ++i)
        putU32(out, i < fatSectors ? static_cast<std::uint32_t>(firstFat + i) : kFreeSector);

    out += stream;
    putDirectoryEntry(out, u"Root Entry", 5, 1, kEndOfChain, 0);
    putDirectoryEntry(out, streamName, 2, kNoStream, 0, static_cast<std::uint32_t>(stream.size()));
    putDirectoryEntry(out, u"", 0, kNoStream, 0, 0);
    putDirectoryEntry(out, u"", 0, kNoStream, 0, 0);
    for (std::uint32_t id : fat) putU32(out, id);
    for (std::size_t d = 0; d < difatSectors; ++d) {
        for (std::size_t i = 0; i + 1 < kIdsPerSector; ++i) {
            std::size_t fatIndex = kHeaderFatIds + d * (kIdsPerSector - 1) + i;
            putU32(out, fatIndex < fatSectors ? static_cast<std::uint32_t>(firstFat + fatIndex) : kFreeSector);
        }
        putU32(out, d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
    }
    return out;
}

} // namespace

std::string xlsListFile(std::span<const Bookmark> rows) {
    if (rows.size() > kMaxRows)
        throw ListFileError("An Excel 97-2003 workbook holds at most 65,536 rows; save the list as an .xlsx workbook.");
    return compoundFile(u"Workbook", workbookStream(rows));
}

} // namespace ql
