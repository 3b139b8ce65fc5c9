/*
 * Turns a payload into a frame, a four-byte length with the lowest byte first and then the bytes,
 * and cuts frames back out of a stream that arrives in pieces of any size. Fed bytes collect in a
 * buffer until a whole frame is there to be taken. A frame over the limit is reported once, with
 * its length but no payload.
 */
#include <platform/frames.h>

#include <algorithm>

namespace ql {

std::string frameMessage(std::string_view payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out;
    out.reserve(4 + payload.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((n >> shift) & 0xFFu));
    out.append(payload);
    return out;
}

void FrameReader::feed(std::string_view bytes) {
    if (skipping_ > 0) {
        const std::size_t dropped = std::min(skipping_, bytes.size());
        skipping_ -= dropped;
        bytes.remove_prefix(dropped);
    }
    buffer_.append(bytes);
}

std::optional<FrameReader::Frame> FrameReader::next() {
    if (skipping_ > 0 || buffer_.size() < 4) return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(buffer_[static_cast<std::size_t>(i)]);
    if (length > limit_) {
        // Dropped as it arrives: never held whole.
        const std::size_t have = buffer_.size() - 4;
        const std::size_t dropped = std::min<std::size_t>(have, length);
        // With a length of 100 and 30 payload bytes already here, 70 are left for later feeds to
        // drop.
        skipping_ = length - dropped;
        buffer_.erase(0, 4 + dropped);
        return Frame{{}, length, true};
    }
    if (buffer_.size() - 4 < length) return std::nullopt;
    Frame f{buffer_.substr(4, length), length, false};
    buffer_.erase(0, 4 + std::size_t{length});
    return f;
}

} // namespace ql
