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
    const std::vector<Case> cases = {
        {"http://a/b c", "\"http://a/b c\""},
        {"http://a/\" --new-window evil", "\"http://a/\\\" --new-window evil\""},
        {"path\\", "\"path\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quoteArgument(c.in), c.out) << c.in;
}

} // namespace
} // namespace ql
