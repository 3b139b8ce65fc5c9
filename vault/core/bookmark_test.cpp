/*
 * Pins the text form of a bookmark. recordText joins the five fields with separators and escapes
 * what could be taken for one, parseRecord reads that back, and parseLegacyRecord cuts the older
 * form, which has no escapes. The same passwords and groups go through both readers to show what
 * only the escaped form keeps.
 */
#include "bookmark.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(RecordText, EveryFieldReadsBackExactly) {
    // Whole separators, single separator characters, text that already looks like an escape, bytes
    // that are not UTF-8, and line breaks must all come back unchanged.
    const std::vector<Bookmark> cases = {
        {"", "", "", "", ""},
        {"http://a.example/", "Desc", "me", "pw", "Work"},
        {"a|||b", "d&&&e@@@f***", "u@@@***", "pass*", "*g|||h***"},
        {"100%", "%7C literal", "%", "ends with %", "%2A"},
        {"\xe9t\xe9", "tab\there", "line\r\nbreak", "***", "<Default>"},
    };
    for (const Bookmark& b : cases) {
        auto back = parseRecord(recordText(b));
        ASSERT_TRUE(back) << recordText(b);
        EXPECT_EQ(*back, b) << recordText(b);
    }
}

TEST(RecordText, EmptyRecordIsTheFourSeparators) {
    EXPECT_EQ(recordText(Bookmark{}), "|||&&&@@@***");
    EXPECT_EQ(recordText({"s", "d", "u", "p*", "g"}), "s|||d&&&u@@@p%2A***g");
}

TEST(RecordText, CutsAtTheFirstSeparatorFromTheEnd) {
    // Old records were not escaped; they cut as they always did.
    struct Case {
        std::string text;
        std::optional<Bookmark> expected;
    };
    // The expected values fit one order of cuts: the group at the first "***", then in what is
    // left the password at the first "@@@", the user name at "&&&" and the description at "|||".
    // Without "|||" there is no bookmark; any other missing separator leaves its field empty.
    const std::vector<Case> cases = {
        {"site|||desc&&&user@@@pass***group", Bookmark{"site", "desc", "user", "pass", "group"}},
        {"s|||d&&&u@@@p***g|||h***i", Bookmark{"s", "d", "u", "p", "g|||h***i"}},
        {"s|||d&&&u@@@p@@@q&&&r***g", Bookmark{"s", "d", "u", "p@@@q&&&r", "g"}},
        {"s|||d@@@x&&&u@@@p***g",
         Bookmark{"s", "d", "", "x&&&u@@@p", "g"}},                       // a description with "@@@" does not survive
        {"s|||d&&&u@@@pass****g", Bookmark{"s", "d", "u", "pass", "*g"}}, // a password ending in "*"
        {"site only", std::nullopt},
        {"s|||d", Bookmark{"s", "d", "", "", ""}},
        {"s&&&u@@@p***g", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = parseLegacyRecord(c.text);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(RecordText, APasswordEndingInStarReadsBackInTheNewForm) {
    Bookmark b{"http://x/", "", "user", "pass*", "grp"};
    EXPECT_EQ(parseRecord(recordText(b)), b);
    EXPECT_NE(parseLegacyRecord("http://x/|||&&&user@@@pass****grp"), b) << "the old form loses it";
}

// Escapes are written in capitals and read in either case, as other writers may use small letters.
TEST(RecordText, LowerCaseEscapesReadBack) {
    EXPECT_EQ(unescapeField("%7c%26%40%2a%25"), "|&@*%");
    EXPECT_EQ(unescapeField("%7C%7c"), "||");
    EXPECT_EQ(parseRecord("a%7cb|||d%26e&&&u%40v@@@p%2a***g%25"), (Bookmark{"a|b", "d&e", "u@v", "p*", "g%"}));
}

TEST(RecordText, UnescapeLeavesBrokenEscapesAlone) {
    EXPECT_EQ(unescapeField("%"), "%");
    EXPECT_EQ(unescapeField("%2"), "%2");
    // A broken escape does not stop the reading: %zz stays as it is and the %41 after it still
    // becomes A.
    EXPECT_EQ(unescapeField("%zz%41"), "%zzA");
}

} // namespace
} // namespace ql
