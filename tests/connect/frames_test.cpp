/*
 * Checks how messages are cut out of a stream of bytes. frameMessage() puts a four-byte length
 * before the payload; FrameReader collects bytes through feed() and hands out frames through
 * next(), which gives nothing until more bytes come. A frame over the limit is handed out without
 * its payload, and its remaining bytes are skipped so that the next frame is found.
 */
#include <platform/frames.h>

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

std::vector<FrameReader::Frame> readAll(FrameReader& r) {
    std::vector<FrameReader::Frame> out;
    while (auto f = r.next()) out.push_back(*f);
    return out;
}

TEST(Frames, LengthIsLittleEndianAndPayloadFollows) {
    // 0x0102 has two different bytes, so a swapped order would show.
    const std::string f = frameMessage(std::string(0x0102, 'x'));
    ASSERT_EQ(f.size(), 4u + 0x0102);
    EXPECT_EQ(f.substr(0, 4), std::string("\x02\x01\x00\x00", 4));
}

// Every way of cutting two messages into pieces reads the same two messages.
TEST(Frames, MessagesReadWhateverThePieces) {
    const std::string bytes = frameMessage("{\"a\":1}") + frameMessage("") + frameMessage("second");
    // The two frames with text and the empty one make 25 bytes. cut1 takes each place from 0 to 25
    // and cut2 every third place from there, so pieces may be empty or end inside a length.
    for (std::size_t cut1 = 0; cut1 <= bytes.size(); ++cut1)
        for (std::size_t cut2 = cut1; cut2 <= bytes.size(); cut2 += 3) {
            FrameReader r;
            std::vector<FrameReader::Frame> got;
            for (auto piece : {bytes.substr(0, cut1), bytes.substr(cut1, cut2 - cut1), bytes.substr(cut2)}) {
                r.feed(piece);
                for (auto& f : readAll(r)) got.push_back(f);
            }
            ASSERT_EQ(got.size(), 3u) << cut1 << "/" << cut2;
            EXPECT_EQ(got[0].payload, "{\"a\":1}");
            EXPECT_EQ(got[1].payload, "");
            EXPECT_EQ(got[2].payload, "second");
            EXPECT_FALSE(r.midMessage());
        }
}

TEST(Frames, AtTheLimitIsReadOverItIsSkippedAndWhatFollowsStillReads) {
    FrameReader r(10);
    r.feed(frameMessage("0123456789"));
    auto atLimit = readAll(r);
    ASSERT_EQ(atLimit.size(), 1u);
    EXPECT_FALSE(atLimit[0].oversized);
    EXPECT_EQ(atLimit[0].payload, "0123456789");

    // Over the limit, arriving in pieces: reported once its length is read, its bytes never kept.
    const std::string big = frameMessage("0123456789A");
    // Six bytes are the whole length and two of the payload's eleven; the other nine are skipped
    // in the next feed.
    r.feed(big.substr(0, 6));
    auto over = readAll(r);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_TRUE(over[0].oversized);
    EXPECT_EQ(over[0].length, 11u);
    EXPECT_TRUE(over[0].payload.empty());
    EXPECT_TRUE(r.midMessage());
    r.feed(big.substr(6) + frameMessage("next"));
    auto after = readAll(r);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].payload, "next");
}

TEST(Frames, TheDefaultLimitIsOneMegabyte) {
    FrameReader r;
    r.feed(frameMessage(std::string(kFrameLimit, 'a')));
    auto one = readAll(r);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(one[0].oversized);
    // A declared length of 4 GB - 1 is refused at once, with nothing held.
    r.feed(std::string("\xFF\xFF\xFF\xFF", 4));
    auto huge = readAll(r);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_TRUE(huge[0].oversized);
    EXPECT_EQ(huge[0].length, 0xFFFFFFFFu);
}

TEST(Frames, AnIncompleteMessageWaits) {
    FrameReader r;
    r.feed(std::string("\x05\x00\x00", 3));
    EXPECT_FALSE(r.next());
    // The literal is split because \x00 would otherwise take a, b and c as further hex digits. Its
    // four bytes are the last of the length and three of the payload.
    r.feed(std::string("\x00"
                       "abc",
                       4));
    EXPECT_FALSE(r.next());
    EXPECT_TRUE(r.midMessage());
    r.feed("de");
    auto f = r.next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "abcde");
}

} // namespace
} // namespace ql
