#include "installer.h"
#include "payload.h"

#include <platform/memory/install_files_memory.h>
#include <platform/memory/resources_memory.h>

#include <gtest/gtest.h>
#include <zlib.h>

namespace ql::setup {
namespace {

// What the build's packing does: one gzip stream.
std::string gzip(const std::string& bytes) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, static_cast<uLong>(bytes.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

TEST(Payload, UnpacksWhatWasPackedAndRefusesDamagedOrCutData) {
    std::string program(300000, '\0');
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>((i * 7919) % 251);
    const std::string packed = gzip(program);
    EXPECT_EQ(gunzip(packed), program);
    EXPECT_EQ(gunzip(gzip("")), "");
    EXPECT_FALSE(gunzip(packed.substr(0, packed.size() / 2))) << "cut short";
    std::string damaged = packed;
    damaged[damaged.size() - 6] ^= 0x55; // the trailer's checksum no longer matches
    EXPECT_FALSE(gunzip(damaged));
    EXPECT_FALSE(gunzip("MZ not packed"));
}

TEST(Payload, OnlyMissingFilesAreUnpackedAndDamagedOnesLeftOut) {
    MemoryInstallFiles files;
    files.addFile("C:\\Temp\\qlhelp.htm", "older help");
    MemoryResources resources;
    for (const PayloadFile& f : kPayload) resources.items[f.resource] = gzip(std::string("carried ") + f.name);
    resources.items[104] = "damaged";
    const auto written = unpackPayload(resources, files, "C:\\Temp\\");
    EXPECT_EQ(written, (std::vector<std::string>{"C:\\Temp\\qlvault.exe", "C:\\Temp\\readme.txt"}));
    EXPECT_EQ(files.contents("C:\\Temp\\qlvault.exe"), "carried qlvault.exe");
    EXPECT_EQ(files.contents("C:\\Temp\\qlhelp.htm"), "older help");
    EXPECT_EQ(files.contents("C:\\Temp\\readme.txt"), "carried readme.txt");
    EXPECT_FALSE(files.fileExists("C:\\Temp\\unql.exe"));
}

TEST(Payload, WhatAnInstallationDidNotTakeIsRemovedAtTheEndAndNothingElse) {
    MemoryInstallFiles files;
    files.addFile("C:\\Temp\\qlhelp.htm", "there before");
    MemoryResources resources;
    for (const PayloadFile& f : kPayload) resources.items[f.resource] = gzip(f.name);
    const auto written = unpackPayload(resources, files, "C:\\Temp\\");
    ASSERT_TRUE(files.deleteFile("C:\\Temp\\unql.exe")); // taken by an installation
    removeUnpacked(files, written);
    EXPECT_EQ(files.below("C:\\Temp"), (std::vector<std::string>{"C:\\Temp\\qlhelp.htm"}));
}

} // namespace
} // namespace ql::setup
