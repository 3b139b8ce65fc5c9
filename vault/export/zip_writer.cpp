// Layout (all numbers little-endian), per file:
//   local header  50 4B 03 04, version 20, flags 0, method 8 (deflate), DOS time and date, CRC-32,
//                 compressed and uncompressed size, name length, extra length 0, the name; the data
// then the central directory, one entry per file (50 4B 01 02, the same fields, the offset of the
// local header), and the end record (50 4B 05 06, the number of entries, the directory's size and
// offset).
#include "zip_writer.h"

#include "byte_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace ql {

namespace {

constexpr std::uint32_t kDosTime = 0;      // 00:00:00
constexpr std::uint32_t kDosDate = 0x0021; // 1 January 1980

std::string deflated(std::string_view data) {
    z_stream z{};
    // Raw deflate (negative window bits): zip keeps its own header and CRC.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(z.total_out);
    return out;
}

void putEntryFields(std::string& out, std::uint32_t crc, std::size_t packed, std::size_t size, std::size_t nameSize) {
    putU16(out, 20); // version needed: 2.0, deflate
    putU16(out, 0);  // flags
    putU16(out, 8);  // deflate
    putU16(out, kDosTime);
    putU16(out, kDosDate);
    putU32(out, crc);
    putU32(out, static_cast<std::uint32_t>(packed));
    putU32(out, static_cast<std::uint32_t>(size));
    putU16(out, static_cast<std::uint32_t>(nameSize));
    putU16(out, 0); // extra field length
}

} // namespace

void ZipWriter::add(std::string_view name, std::string_view data) {
    std::string packed = deflated(data);
    auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    std::size_t offset = archive_.size();

    putU32(archive_, 0x04034B50);
    putEntryFields(archive_, crc, packed.size(), data.size(), name.size());
    archive_ += name;
    archive_ += packed;

    putU32(directory_, 0x02014B50);
    putU16(directory_, 20); // made by: version 2.0
    putEntryFields(directory_, crc, packed.size(), data.size(), name.size());
    putU16(directory_, 0); // comment length
    putU16(directory_, 0); // disk number
    putU16(directory_, 0); // internal attributes
    putU32(directory_, 0); // external attributes
    putU32(directory_, static_cast<std::uint32_t>(offset));
    directory_ += name;
    ++count_;
}

std::string ZipWriter::finish() {
    std::string out = archive_ + directory_;
    putU32(out, 0x06054B50);
    putU16(out, 0); // this disk
    putU16(out, 0); // the directory's disk
    putU16(out, static_cast<std::uint32_t>(count_));
    putU16(out, static_cast<std::uint32_t>(count_));
    putU32(out, static_cast<std::uint32_t>(directory_.size()));
    putU32(out, static_cast<std::uint32_t>(archive_.size()));
    putU16(out, 0); // comment length
    return out;
}

} // namespace ql
