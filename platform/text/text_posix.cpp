// Natively the portable twin is the system's rule, and Windows-1252 the system code page.
#include <platform/text.h>

namespace ql {

bool equalIgnoringCase(std::string_view a, std::string_view b) { return portable_text::equalIgnoringCase(a, b); }
int compareIgnoringCase(std::string_view a, std::string_view b) { return portable_text::compareIgnoringCase(a, b); }
void appendSortKeyIgnoringCase(std::string& out, std::string_view text) {
    portable_text::appendSortKeyIgnoringCase(out, text);
}
std::string foldForSearch(std::string_view text) { return portable_text::foldedForSearch(text); }
std::string systemCodePageToUtf8(std::string_view bytes) { return portable_text::windows1252ToUtf8(bytes); }
std::string utf8ToSystemCodePage(std::string_view text) { return portable_text::utf8ToWindows1252(text); }

} // namespace ql
