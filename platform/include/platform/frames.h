// Framed messages, as the browsers' native messaging and the vault's session pipe carry them: each
// message is a 32-bit length in the byte order of x86 (little-endian), then that many bytes of
// UTF-8 JSON.
//
//   +----------------+---------------------------+
//   | length (4, LE) | payload (length bytes)    |
//   +----------------+---------------------------+
//
// A reader has a limit; a longer message is reported by its length and its bytes are skipped as
// they arrive, so that the messages after it still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ql {

// The largest message either side takes: the browsers' own limit on what a host sends them.
inline constexpr std::size_t kFrameLimit = std::size_t{1024} * 1024;

// The frame of one message: its length, then its bytes.
[[nodiscard]] std::string frameMessage(std::string_view payload);

class FrameReader {
public:
    explicit FrameReader(std::size_t limit = kFrameLimit) : limit_(limit) {}

    struct Frame {
        std::string payload;      // empty when the message was over the limit
        std::uint32_t length = 0; // the length that the frame declared
        bool oversized = false;   // the message was longer than the limit and was skipped
    };

    // Bytes as they arrive, in any pieces.
    void feed(std::string_view bytes);
    // The next whole message, or an oversized one's report as soon as its length is read.
    [[nodiscard]] std::optional<Frame> next();
    // Bytes of a message begun but not yet complete (or being skipped).
    [[nodiscard]] bool midMessage() const { return !buffer_.empty() || skipping_ > 0; }

private:
    std::size_t limit_;
    std::string buffer_;
    std::size_t skipping_ = 0; // bytes of an oversized message still to drop
};

} // namespace ql
