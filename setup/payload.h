// The setup program's payload: each carried file is stored gzip-compressed (RFC 1952).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ql::setup {

// The unpacked bytes; nullopt when the data is no whole gzip stream.
[[nodiscard]] std::optional<std::string> gunzip(std::string_view packed);

} // namespace ql::setup
