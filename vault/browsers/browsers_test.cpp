#include "browser_path.h"
#include "reply_parser.h"
#include "shortcut_text.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(ReplyParser, SplitsFieldsAsTheBrowsersWriteThem) {
    struct Case {
        std::string reply;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"\"http://a/\",\"A, the site\",\"\"", {"http://a/", "A, the site", ""}},
        {"\"http://a/\",\"Say \"\"hi\"\"\"", {"http://a/", "Say \"hi\""}},
        {"http://a/,Two words", {"http://a/", "Two", "words"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {" \t\r\n \"x\" , y ", {"x", "y"}},
        {"\"unclosed, to the end", {"unclosed, to the end"}},
        {"", {}},
        {"   ", {}},
        {"\"\",t", {"", "t"}},
        {"http://\xe9t\xe9/,\xc9t\xe9", {"http://\xe9t\xe9/", "\xc9t\xe9"}},
        {std::string("a,b\0,c", 7), {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseReplyFields(c.reply), c.fields) << c.reply;
}

TEST(ReplyParser, APageNeedsAnAddress) {
    auto page = pageFromReply("\"http://a/\",\"Title\"");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->address, "http://a/");
    EXPECT_EQ(page->title, "Title");
    auto untitled = pageFromReply("http://a/");
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->title, "");
    EXPECT_FALSE(pageFromReply(""));
    EXPECT_FALSE(pageFromReply("\"\",\"title only\""));
}

TEST(ShortcutText, RoundTrips) {
    TableKeyNames names;
    names.names = {{0x6A, "Num *"}, {0xBA, ";"}};
    const std::vector<Shortcut> cases = {
        {'P', false, true, true},  {'B', false, true, true}, {'5', true, false, false}, {0x70, false, false, true},
        {0x87, true, true, true},  {0x21, false, true, false}, {0x2E, false, false, false}, {0x6A, false, true, true},
        {0xBA, true, true, false},
    };
    for (const Shortcut& s : cases) {
        const std::string text = shortcutText(s, names);
        EXPECT_EQ(parseShortcut(text, names), s) << text;
    }
    EXPECT_EQ(shortcutText({'P', true, true, true}, names), "Shift+Ctrl+Alt+P");
    EXPECT_EQ(shortcutText({0x65, false, true, true}, names), "Ctrl+Alt+5") << "a pad digit is written as a digit";
    EXPECT_EQ(shortcutText({}, names), "");
}

TEST(ShortcutText, ReadingRules) {
    TableKeyNames names;
    names.names = {{0x6A, "Num *"}, {0x91, "Scroll Lock"}};
    struct Case {
        std::string text;
        Shortcut expected;
    };
    const std::vector<Case> cases = {
        {"ctrl+alt+p", {'P', false, true, true}},
        {"ALT+CTRL+P", {'P', false, true, true}},
        {"^Alt+P", {'P', false, true, true}},
        {"alt+shift+ctrl+f12", {0x7B, true, true, true}},
        {"Ctrl+Alt+5", {'5', false, true, true}},
        {"Ctrl+num *", {0x6A, false, true, false}},
        {"Ctrl+scroll lock", {0x91, false, true, false}},
        {"Ctrl+pgup", {0x21, false, true, false}},
        {"Ctrl+Nonsense", {}},
        {"", {}},
        {"Ctrl+", {}},
        {"Ctrl+Alt+F25", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseShortcut(c.text, names), c.expected) << c.text;
}

TEST(BrowserPath, ReducesTheCommandToTheProgram) {
    struct Case {
        std::string command, path;
    };
    const std::vector<Case> cases = {
        {"\"C:\\Program Files\\Web\\web.exe\" -nohome %1", "C:\\Program Files\\Web\\web.exe"},
        {"C:\\WEB\\WEB.EXE %1", "C:\\WEB\\WEB.EXE"},
        {"\"C:\\Tools\\browse\"", "C:\\Tools\\browse"},
        {"C:\\a.exe.exe", "C:\\a.exe"},
        {"", ""},
        {"\"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(browserProgramPath(c.command), c.path) << c.command;
}

} // namespace
} // namespace ql
