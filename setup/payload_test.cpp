/*
 * Checks gunzip on a large and an empty round trip, and on data that is cut, altered or not gzip
 * at all.
 */
#include "install_test_fixture.h"
#include "payload.h"

namespace ql::setup {
namespace {

TEST(Payload, UnpacksWhatWasPackedAndRefusesDamagedOrCutData) {
    // More than four of gunzip's 65536-byte buffers, so the output is gathered over several turns.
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

} // namespace
} // namespace ql::setup
