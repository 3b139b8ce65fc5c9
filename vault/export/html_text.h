// Escaping of text for the HTML export.
#pragma once

#include <string>
#include <string_view>

namespace ql {

// "&", "<", ">" and '"' as "&amp;", "&lt;", "&gt;" and "&quot;", and CR and LF as "&#13;" and "&#10;";
// everything else as it is.
void appendHtmlEscaped(std::string& out, std::string_view text);
[[nodiscard]] std::string htmlEscaped(std::string_view text);

} // namespace ql
