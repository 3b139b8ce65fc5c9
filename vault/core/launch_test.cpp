/*
 * Pins the rules for web addresses, quoting and command-line length, the last at the exact
 * boundary on both sides.
 */
#include "launch.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(Launch, WebAddressesAreRecognisedByTheirStart) {
    for (const char* web : {"http://a/", "HTTPS://a/", "ftp://f/", "aol://1:2", "www.example.com", "WWW.x"})
        EXPECT_TRUE(isWebAddress(web)) << web;
    for (const char* other : {"C:\\Windows\\system32\\calc.exe", "file:///C:/x.txt", "javascript:alert(1)",
                              "\\\\server\\share\\run.bat", "example.com", "", "htt", "mailto:a@b"})
        EXPECT_FALSE(isWebAddress(other)) << other;
}

TEST(Launch, AnArgumentStaysOneArgument) {
    struct Case {
        std::string in, out;
    };
    // In turn: a blank, an embedded quote, a trailing backslash, a backslash before a quote, and
    // empty text, which still yields a pair of quotes.
    const std::vector<Case> cases = {
        {"http://a/b c", "\"http://a/b c\""},
        {"http://a/\" --new-window evil", "\"http://a/\\\" --new-window evil\""},
        {"path\\", "\"path\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quoteArgument(c.in), c.out) << c.in;
}

TEST(Launch, AnAddressStartingWithWwwOpensAsAWebPage) {
    EXPECT_EQ(addressToOpen("www.example.exe"), "http://www.example.exe");
    EXPECT_EQ(addressToOpen("WwW.x.com/a"), "http://WwW.x.com/a");
    for (const char* kept : {"http://www.x/", "wwwx.com", "C:\\www.x", ""}) EXPECT_EQ(addressToOpen(kept), kept);
}

TEST(Launch, AnAddressFitsWhenItsWholeCommandLineDoes) {
    const std::string browser = "C:\\Browser\\browse.exe";
    // "program" "address" and the terminating zero.
    const std::size_t longestForBrowser = kCommandLineLimit - (browser.size() + 3) - 2 - 1;
    EXPECT_TRUE(addressFits(browser, std::string(longestForBrowser, 'a')));
    EXPECT_FALSE(addressFits(browser, std::string(longestForBrowser + 1, 'a')));
    // The raw length equals the longest that fits, but the quote takes two characters once
    // escaped, one too many.
    EXPECT_FALSE(addressFits(browser, std::string(longestForBrowser - 1, 'a') + "\"")) << "escaping counts";
    // With no browser program the handler's own path may be as long as MAX_PATH.
    const std::size_t longestBare = kCommandLineLimit - kHandlerPathLimit - 3 - 2 - 1;
    EXPECT_TRUE(addressFits("", std::string(longestBare, 'a')));
    EXPECT_FALSE(addressFits("", std::string(longestBare + 1, 'a')));
    EXPECT_FALSE(addressFits("", std::string(40017, 'a')));
}

} // namespace
} // namespace ql
