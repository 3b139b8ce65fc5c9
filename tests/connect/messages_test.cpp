/*
 * Checks the reading and writing of the JSON messages between extension, host and vault.
 * readExtensionMessage() gives either an ExtensionMessage or a Refusal, and on the way tidies what
 * it accepts: titles and browser names become one line, and missing ones get a substitute.
 * Accepted messages are written out again by forwardedMessage(), and answers by resultMessage().
 * Page addresses pass through one rule, tested by itself through isPageAddress().
 */
#include <connect/messages.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ql {
namespace {

using Json = nlohmann::json;

// Gives an empty string when the message was accepted, so comparing with "" tells a refusal from a
// success.
std::string refusalOf(std::string_view json) {
    auto read = readExtensionMessage(json);
    const Refusal* r = std::get_if<Refusal>(&read);
    return r != nullptr ? r->message : std::string();
}

TEST(Messages, PageAddressesAreWebAddressesOnly) {
    struct Case {
        const char* address;
        bool page;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b=c#d", true},
        {"HTTPS://Example.COM", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"file:///C:/Windows/win.ini", false},
        {"data:text/html,<b>x</b>", false},
        {"chrome://settings", false},
        {"about:blank", false},
        {"ftp://example.com/", false},
        {"http://", false},
        {"https:///path", false},
        {"http:example.com", false},
        {"http://exa mple.com/", false},
        {"http://example.com/\r\nX", false},
        {" http://example.com/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPageAddress(c.address), c.page) << c.address;
}

TEST(Messages, AnAddIsReadWithItsPage) {
    // In the raw string \t and \n are JSON escapes; parsing turns them into a real tab and line
    // break, and each then becomes one space.
    auto read = readExtensionMessage(R"({"type":"add","id":"7","url":"https://example.com/","title":"Ex\tample\n"})");
    ASSERT_TRUE(std::holds_alternative<ExtensionMessage>(read));
    const auto& m = std::get<ExtensionMessage>(read);
    EXPECT_EQ(m.kind, ExtensionMessage::Kind::Add);
    EXPECT_EQ(m.id, "7");
    ASSERT_TRUE(m.page);
    EXPECT_EQ(m.page->address, "https://example.com/");
    EXPECT_EQ(m.page->title, "Ex ample "); // one line in the list
}

TEST(Messages, AnUntitledPageIsTitledByItsAddress) {
    auto read = readExtensionMessage(R"({"type":"add","id":"1","url":"https://example.com/"})");
    ASSERT_TRUE(std::holds_alternative<ExtensionMessage>(read));
    EXPECT_EQ(std::get<ExtensionMessage>(read).page->title, "https://example.com/");
}

TEST(Messages, ALongTitleIsCutBetweenCharacters) {
    std::string title;
    // 600 characters make 1200 bytes, and the x one more. The 1000 bytes kept are 500 whole
    // characters, so the limit counts bytes, not characters.
    for (int i = 0; i < 600; ++i) title += "\xC3\xA9"; // é, two bytes each
    auto read = readExtensionMessage(Json{{"type", "add"}, {"url", "https://e.com/"}, {"title", title + "x"}}.dump());
    const std::string& got = std::get<ExtensionMessage>(read).page->title;
    EXPECT_EQ(got.size(), 1000u);
    EXPECT_EQ(got, title.substr(0, 1000));
}

TEST(Messages, TabAnswersCarryTheirRequestAndMayHaveNoPage) {
    auto withPage = readExtensionMessage(R"({"type":"tab","request":3,"url":"http://a.b/","title":"A"})");
    const auto& m = std::get<ExtensionMessage>(withPage);
    EXPECT_EQ(m.kind, ExtensionMessage::Kind::Tab);
    EXPECT_EQ(m.request, 3);
    ASSERT_TRUE(m.page);
    auto none = readExtensionMessage(R"({"type":"tab","request":4})");
    // An answer without an address is valid and means that the browser has no page to offer.
    EXPECT_FALSE(std::get<ExtensionMessage>(none).page);
    // The request is required: without it an answer could not be matched to its question.
    EXPECT_NE(refusalOf(R"({"type":"tab","url":"http://a.b/"})"), "");
}

TEST(Messages, HelloNamesTheBrowserOnOneShortLine) {
    // The line break in the name becomes a space, and a hello without a name is still accepted, as
    // "Browser".
    auto read = readExtensionMessage(R"({"type":"hello","browser":"Chromium\nX"})");
    EXPECT_EQ(std::get<ExtensionMessage>(read).browser, "Chromium X");
    auto unnamed = readExtensionMessage(R"({"type":"hello"})");
    EXPECT_EQ(std::get<ExtensionMessage>(unnamed).browser, "Browser");
}

TEST(Messages, RefusalsSayWhy) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Each text is only a part of the refusal. For a bad address the message repeats the scheme
    // followed by dots, not the rest of it. An address that is a number is treated like a missing
    // one.
    const Case cases[] = {
        {"not json", "it is not JSON"},
        {"{\"type\":\"add\",\"url\":\"https://e.com/\"", "it is not JSON"},
        {"\"a string\"", "not a JSON object"},
        {"{\"type\":\"add\",\"url\":\"javascript:alert(document.cookie)\"}",
         "javascript:... from the browser: only web addresses (http:// and https://) can be added"},
        {"{\"type\":\"add\",\"url\":\"file:///etc/passwd\"}", "file:..."},
        {"{\"type\":\"add\",\"url\":\"data:text/html,x\"}", "data:..."},
        {"{\"type\":\"add\",\"title\":\"x\"}", "it has no address"},
        {"{\"type\":\"add\",\"url\":5}", "it has no address"},
        {"{\"type\":\"fill\",\"user\":\"x\"}", "does not know the type \"fill\""},
        {"{\"type\":\"add\",\"url\":\"https://e.com/\xFF\"}", "it is not JSON"}, // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_NE(refusalOf(c.json).find(c.says), std::string::npos) << c.json << " -> " << refusalOf(c.json);
    EXPECT_NE(oversizedRefusal(2000000).message.find("2000000 bytes"), std::string::npos);
    EXPECT_NE(oversizedRefusal(2000000).message.find("at most 1 MB"), std::string::npos);
}

TEST(Messages, ARefusedAddKeepsItsIdSoTheAnswerFindsIt) {
    auto read = readExtensionMessage(R"({"type":"add","id":"9","url":"javascript:x"})");
    // The extension matches answers by id, so the id must survive even when the address is
    // refused.
    EXPECT_EQ(std::get<Refusal>(read).id, "9");
}

TEST(Messages, WhatTheHostPassesOnReadsBackTheSame) {
    auto read = readExtensionMessage(R"({"type":"add","id":"2","url":"https://e.com/","title":"T","extra":"x"})");
    const auto& m = std::get<ExtensionMessage>(read);
    // The message is rebuilt from the fields that were read, so "extra" does not get through to
    // the vault.
    const Json forwarded = Json::parse(forwardedMessage(m));
    EXPECT_EQ(forwarded, (Json{{"type", "add"}, {"id", "2"}, {"url", "https://e.com/"}, {"title", "T"}}));
    EXPECT_EQ(Json::parse(resultMessage("2", true, "done")),
              (Json{{"type", "result"}, {"id", "2"}, {"ok", true}, {"message", "done"}}));
}

} // namespace
} // namespace ql
