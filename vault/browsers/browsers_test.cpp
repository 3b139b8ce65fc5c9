/*
 * Checks the text helpers of the browser code without a browser or a real keyboard. Apart from
 * RoundTrips, which writes each shortcut and reads it back, every test walks a table of inputs
 * with their expected results and prints the input when a case fails. The shortcut tests fill a
 * TableKeyNames with just the key names they need, so their results do not depend on the keyboard
 * layout of the machine.
 */
#include "browser_path.h"
#include "reply_parser.h"
#include "shortcut_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>

namespace ql {

// Readable failures: "Shift+Ctrl+Alt+0x50".
void PrintTo(const Shortcut& s, std::ostream* os) {
    *os << (s.has(ModShift) ? "Shift+" : "") << (s.has(ModCtrl) ? "Ctrl+" : "") << (s.has(ModAlt) ? "Alt+" : "") << "0x"
        << std::hex << int(s.key) << std::dec;
}

namespace {

TEST(ReplyParser, SplitsFieldsAsTheBrowsersWriteThem) {
    struct Case {
        std::string reply;
        std::vector<std::string> fields;
    };
    // A comma at the end opens no further field, so "a,b," gives two, while the nothing between
    // the commas of "a,,b" and a quoted "" both count as empty fields. After a closing quote the
    // next field may start without a comma. The cases with a byte 0 pass their length, since a
    // string built from the bare literal would stop at that byte.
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
        {"\"a\"b,c", {"a", "b", "c"}},
        {"\"a\" \"b\"", {"a", "b"}},
        {std::string("a,b\0,c", 6), {"a", "b"}},
        {std::string("\"a\0\",b", 6), {"a"}},
        {std::string("\0a", 2), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseReplyFields(c.reply), c.fields) << c.reply;
}

TEST(ReplyParser, APageNeedsAnAddress) {
    struct Case {
        std::string reply;
        std::optional<PageReply> page;
    };
    // The empty first field of ",title only" keeps its place, so the title does not move up and
    // pass for an address.
    const std::vector<Case> cases = {
        {"\"http://a/\",\"Title\",\"frame\"", PageReply{"http://a/", "Title"}},
        {"http://a/", PageReply{"http://a/", ""}},
        {"\"http://a/\",", PageReply{"http://a/", ""}},
        {"", std::nullopt},
        {" \r\n", std::nullopt},
        {"\"\",\"title only\"", std::nullopt},
        {",title only", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PageReply> page = pageFromReply(c.reply);
        // ASSERT ends the test on a mismatch, so c.page is not dereferenced below when it is
        // empty.
        ASSERT_EQ(page.has_value(), c.page.has_value()) << c.reply;
        if (page) {
            EXPECT_EQ(page->address, c.page->address) << c.reply;
            EXPECT_EQ(page->title, c.page->title) << c.reply;
        }
    }
}

TEST(ShortcutText, RoundTrips) {
    TableKeyNames names;
    // "^" and "+" are the hard names: "^" is also a prefix for Ctrl, and Ctrl with the "+" key is
    // written "Ctrl++". The reader takes "Ctrl+" off and finds the key in what is left.
    names.names = {{0x6A, "Num *"}, {0xBA, ";"}, {0xDC, "^"}, {0xBB, "+"}, {0xDE, "\xc4"}};
    // The pad digits 0x60 to 0x69 cannot be in this list: they are written as the plain digit and
    // so come back as the main keyboard's key.
    const std::uint8_t keys[] = {'A',  'P',  'Z',  '0',  '5',  '9',  0x70, 0x7B, 0x87, 0x08,
                                 0x0D, 0x20, 0x21, 0x28, 0x2E, 0x6A, 0xBA, 0xDC, 0xBB, 0xDE};
    for (std::uint8_t key : keys) {
        for (unsigned mods = 0; mods < 8; ++mods) {
            const Shortcut s{key, mods};
            const std::string text = shortcutText(s, names);
            EXPECT_EQ(parseShortcut(text, names), s) << text;
        }
    }
}

TEST(ShortcutText, Writing) {
    TableKeyNames names;
    // 0x65 has a table name here to show that it is not used: keyName settles the pad digits
    // before it asks the table.
    names.names = {{0x6A, "Num *"}, {0x65, "Num 5"}};
    struct Case {
        Shortcut shortcut;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{'P', ModShift | ModCtrl | ModAlt}, "Shift+Ctrl+Alt+P"},
        {{'P', ModAlt}, "Alt+P"},
        {{0x65, ModCtrl | ModAlt}, "Ctrl+Alt+5"}, // a pad digit is written as the digit
        {{0x60, 0}, "0"},
        {{0x7B, ModShift}, "Shift+F12"},
        {{0x87, 0}, "F24"},
        {{0x1B, ModCtrl}, "Ctrl+Esc"},
        {{0x2D, 0}, "Ins"},
        {{0x6A, ModCtrl}, "Ctrl+Num *"},
        {{}, ""},
        {{0, ModShift | ModCtrl | ModAlt}, ""},
        {{0xE8, ModCtrl | ModAlt}, ""}, // a key without a name
    };
    for (const Case& c : cases) EXPECT_EQ(shortcutText(c.shortcut, names), c.text) << c.text;
}

TEST(ShortcutText, ReadingRules) {
    TableKeyNames names;
    // Several names are given twice on purpose. "Del" at 0xC0 competes with the fixed name of
    // 0x2E, and 0xBA and 0xDE share a letter; the lower code has to win in both cases.
    names.names = {{0x0C, "Num 5"}, {0x65, "Num 5"}, {0x6A, "Num *"}, {0x91, "Scroll Lock"}, {0xC0, "Del"},
                   {0xBA, "\xdc"},  {0xDE, "\xdc"},  {0xDC, "^"},     {0xDB, "Ö"},           {0xE2, "Σ"}};
    struct Case {
        std::string text;
        Shortcut expected;
    };
    // "^^" shows the order of the reading: the whole text names no key, so the first "^" comes off
    // as Ctrl, and the second then matches key 0xDC. When the rest names no key, as in
    // "Ctrl+Alt+F25", the modifiers already read are dropped too.
    const std::vector<Case> cases = {
        {"ctrl+alt+p", {'P', ModCtrl | ModAlt}},
        {"ALT+CTRL+P", {'P', ModCtrl | ModAlt}},
        {"^Alt+P", {'P', ModCtrl | ModAlt}},
        {"Shift+Ctrl+Alt+F12", {0x7B, ModShift | ModCtrl | ModAlt}},
        {"alt+shift+ctrl+f12", {0x7B, ModShift | ModCtrl | ModAlt}},
        {"Ctrl+Alt+5", {'5', ModCtrl | ModAlt}},
        {"Ctrl+Alt+Num 5", {0x0C, ModCtrl | ModAlt}}, // the lowest key with that name
        {"Ctrl+num *", {0x6A, ModCtrl}},
        {"Ctrl+scroll lock", {0x91, ModCtrl}},
        {"Ctrl+pgup", {0x21, ModCtrl}},
        {"Shift+DEL", {0x2E, ModShift}}, // the fixed name before another key's
        {"Alt+\xdc", {0xBA, ModAlt}},
        {"^", {0xDC, 0}},
        {"Ctrl+^", {0xDC, ModCtrl}},
        {"^^", {0xDC, ModCtrl}},
        {"Ctrl+ö", {0xDB, ModCtrl}}, // key names in UTF-8, letter case beyond ASCII
        {"alt+σ", {0xE2, ModAlt}},
        {"Ctrl+Nonsense", {}},
        {"", {}},
        {"Ctrl+", {}},
        {"Ctrl+Alt+", {}},
        {"Ctrl+Alt+F25", {}},
        {"Ctrl+Alt+P+", {}},
        {"Ctrl-P", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseShortcut(c.text, names), c.expected) << c.text;
}

TEST(BrowserPath, ReducesTheCommandToTheProgram) {
    struct Case {
        std::string command, path;
    };
    // In the third case the first pass takes the quote before C: and the one after %1, and the cut
    // at ".exe" removes the rest. Without ".EXE" there is no cut, so the quote inside "browse\"
    // %1" stays.
    const std::vector<Case> cases = {
        {"\"C:\\Program Files\\Web\\web.exe\" -nohome %1", "C:\\Program Files\\Web\\web.exe"},
        {"C:\\WEB\\WEB.EXE %1", "C:\\WEB\\WEB.EXE"},
        {"\"C:\\Web\\web.exe\" \"%1\"", "C:\\Web\\web.exe"},
        {"c:\\web\\Web.Exe", "c:\\web\\Web.Exe"},
        {"\"C:\\Tools\\browse\"", "C:\\Tools\\browse"},
        {"\"C:\\Tools\\browse\" %1", "C:\\Tools\\browse\" %1"},
        {"C:\\a.exe.exe", "C:\\a.exe"},
        {"", ""},
        {"\"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(browserProgramPath(c.command), c.path) << c.command;
}

// A global hot key takes its keys from every program: a bare key, or one modifier with a letter (Alt+N is a
// label's key in dialogs, Ctrl+C the copy), is refused; two modifiers, or a function key with one, are not.
TEST(HotKeyRule, TwoModifiersOrAFunctionKeyWithOne) {
    struct Case {
        Shortcut key;
        bool free;
    };
    const Case cases[] = {
        {{'P', ModCtrl | ModAlt}, true},
        {{'P', ModShift | ModCtrl}, true},
        {{'P', ModShift | ModAlt}, true},
        {{'9', ModShift | ModCtrl | ModAlt}, true},
        {{0x20, ModCtrl | ModAlt}, true},  // Space
        {{0x70, ModCtrl}, true},           // F1
        {{0x87, ModShift}, true},          // F24
        {{0x7B, ModAlt}, true},            // F12
        {{0x70, 0}, false},                // F1 alone
        {{'N', ModAlt}, false},            // a label's mnemonic
        {{'C', ModCtrl}, false},           // the copy
        {{'A', ModShift}, false},          // a capital letter
        {{'A', 0}, false},                 // a letter
        {{0x2E, ModCtrl}, false},          // Ctrl+Del
        {{0x88, ModCtrl}, false},          // past F24
        {{0x6F, ModCtrl}, false},          // the pad's "/", just before F1
        {{0, ModCtrl | ModAlt}, false},    // no key
        {{0x10, ModCtrl | ModAlt}, false}, // Shift as the key
        {{0x12, ModCtrl | ModShift}, false},
        {{0x5B, ModCtrl | ModAlt}, false},  // the Windows key
        {{0xA3, ModShift | ModAlt}, false}, // the right Ctrl
    };
    for (const Case& c : cases) {
        // EXPECT_EQ compares two bools here and would not show the key, so PrintTo is called
        // directly for the message.
        std::ostringstream shown;
        PrintTo(c.key, &shown);
        EXPECT_EQ(leavesKeysFree(c.key), c.free) << shown.str();
    }
}

TEST(ShortcutText, TheSecondCopysMessageNamesTheUnhideKey) {
    struct Case {
        const char* key;
        const char* named;
    };
    // In "Alt+Num +" the first plus joins two parts and becomes a hyphen; the last one is the
    // key's own name and stays, because nothing follows it.
    for (const Case& c : {Case{"Ctrl+Alt+P", "Control-Alt-P"}, Case{"Shift+Ctrl+F5", "Shift-Control-F5"},
                          Case{"Alt+Num +", "Alt-Num +"}})
        EXPECT_EQ(alreadyRunningMessage(c.key),
                  std::string("Quillory is already running.  To access it, press your hot key (") + c.named + ").")
            << c.key;
}

} // namespace
} // namespace ql
