// Whether a text fits the system's ANSI code page: natively Windows-1252, and under Wine the code page
// of the test prefix's locale, which is Windows-1252 as well.
#include <platform/text.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(CodePageFit, OnlyTextsThatReadBackAsThemselves) {
    const struct {
        const char* text;
        bool fits;
    } cases[] = {
        {"", true},
        {"http://www.example.com/", true},
        {"http://example.org/cr\xC3\xA8me", true}, // è
        {"\xE2\x82\xAC 5", true},                  // € is 0x80
        {"\xC5\x92uvre", true},                    // Œ is 0x8C
        {"http://example.org/\xC4\x81", false},    // ā: the system would put "a" in its place
        {"\xE6\x97\xA5\xE6\x9C\xAC", false},       // 日本
        {"\xF0\x9F\x98\x80", false},               // an emoji
        {"what?", true},                           // a real question mark
        {"\xCE\xB1", false},                       // α
    };
    for (const auto& c : cases) {
        const std::optional<std::string> bytes = utf8ToSystemCodePageExactly(c.text);
        EXPECT_EQ(bytes.has_value(), c.fits) << c.text;
        if (bytes) {
            EXPECT_EQ(systemCodePageToUtf8(*bytes), c.text);
        }
    }
    EXPECT_EQ(utf8ToSystemCodePageExactly("cr\xC3\xA8me"), "cr\xE8me");
}

} // namespace
} // namespace ql
