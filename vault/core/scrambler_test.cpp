/*
 * Pins the generator's sequence, the seed and the stored byte format with fixed numbers, then
 * checks round trips and failed reads.
 */
#include "scrambler.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// Seed 0 steps to state 1, which draws 0; the next state, 134775814, times 100 / 2^32 is about
// 3.1, so it draws 3.
TEST(LegacyRandom, FollowsTheKnownSequenceFromZero) {
    LegacyRandom random(0);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(random.below(100));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{0, 3, 86, 20, 27, 67, 31, 16}));
}

TEST(Scrambler, SeedIsTheUnsignedByteSum) {
    EXPECT_EQ(scrambleSeed(""), 0u);
    EXPECT_EQ(scrambleSeed("AB"), 65u + 66u);
    // 2 * 255 = 510; signed bytes would add up to -2 instead.
    EXPECT_EQ(scrambleSeed("\xff\xff"), 510u) << "bytes count as unsigned";
}

TEST(Scrambler, EmptyKeyDrawsFromStateZero) {
    // Marker 'M' followed by "abc", each byte raised by the draws 0, 3, 86, 20.
    std::string v = scrambletext("abc", "", 'M');
    // Stops the test here on a wrong size, so that the indexes below stay in range.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(v[0]), 'M' + 0);
    EXPECT_EQ(static_cast<unsigned char>(v[1]), 'a' + 3);
    EXPECT_EQ(static_cast<unsigned char>(v[2]), ('b' + 86) % 256);
    EXPECT_EQ(static_cast<unsigned char>(v[3]), 'c' + 20);
}

TEST(Scrambler, RoundTripsAndSignalsFailureByEmptyText) {
    const std::string key = "secret key";
    // Holds zero bytes and the marker's own value, which must survive because only the first byte
    // is tested as the marker.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(unscrambletext(scrambletext(all, key, '\x01'), key, '\x01'), all);
    EXPECT_EQ(scrambletext(all, key, '\x01'), scrambletext(all, key, '\x01')) << "no state carries over";
    EXPECT_EQ(unscrambletext("", key, '\x01'), "");
    EXPECT_EQ(unscrambletext(scrambletext("", key, '\x01'), key, '\x01'), "") << "only the marker reads as empty";
    EXPECT_EQ(unscrambletext(scrambletext("text", key, '\x01'), key, '\x02'), "") << "another marker";
    // The byte sums of the two keys differ by 100, so the seeds differ.
    std::string wrongKey = unscrambletext(scrambletext("text", key, '\x01'), "other key", '\x01');
    EXPECT_NE(wrongKey, "text");
}

// A draw depends on the key and the byte's position, not on the text's length.
TEST(Scrambler, APrefixScramblesToAPrefix) {
    std::string shortValue = scrambletext("abc", "k", '#');
    std::string longValue = scrambletext("abcdef", "k", '#');
    EXPECT_EQ(longValue.substr(0, shortValue.size()), shortValue);
    EXPECT_EQ(unscrambleBytes(scrambleBytes("wrap\xf0\xff", "k"), "k"), "wrap\xf0\xff") << "wraps modulo 256";
}

} // namespace
} // namespace ql
