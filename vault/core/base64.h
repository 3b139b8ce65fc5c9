#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ql {

// Standard base64 with padding.
std::string base64Encode(std::string_view bytes);
// nullopt for text that is not well-formed base64.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace ql
