// Escaping of text for HTML, shared by the Netscape writer and the HTML export.
#pragma once

#include <string>
#include <string_view>

namespace ql {

// "&", "<", ">" and '"' as "&amp;", "&lt;", "&gt;" and "&quot;", and CR and LF as "&#13;" and "&#10;"
// (a bookmark file is read line by line: a line break in a text would cut its line); everything else
// as it is.
void appendHtmlEscaped(std::string& out, std::string_view text);
[[nodiscard]] std::string htmlEscaped(std::string_view text);

// The entities a bookmark file uses back as characters: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;"
// and numeric ones ("&#39;", "&#x27;"); anything else stays as it is.
[[nodiscard]] std::string htmlUnescaped(std::string_view text);

} // namespace ql
