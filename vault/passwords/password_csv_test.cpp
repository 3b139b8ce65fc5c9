/*
 * Pins down how password files are read and written as CSV and how their rows are then planned
 * against a vault. rowsOf and errorOf unwrap the two outcomes of readPasswordCsv, so the tests
 * compare plain rows or plain message text. The CSV tests go from browsers' files, through refused
 * ones, to a round trip with writePasswordCsv; the merge test runs nine rows against five
 * bookmarks in one plan. Rows are compared whole and the plan's lists by position, so the order of
 * the input matters.
 */
#include "password_csv.h"
#include "password_merge.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// A fatal ASSERT would not compile in a function that returns a value, so ADD_FAILURE marks the
// test failed and the caller goes on with an empty list.
std::vector<PasswordRow> rowsOf(std::string_view text) {
    auto result = readPasswordCsv(text);
    if (auto* error = std::get_if<PasswordFileError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<std::vector<PasswordRow>>(result);
}

std::string errorOf(std::string_view text) {
    auto result = readPasswordCsv(text);
    if (auto* error = std::get_if<PasswordFileError>(&result)) return error->message;
    ADD_FAILURE() << "read as a password file: " << text;
    return {};
}

TEST(PasswordCsv, ReadsChromesAndFirefoxsForms) {
    // Inside quotes a comma is data, a doubled quote stands for one and a line break belongs to
    // the field, so the bank's password reads as pa,ss"word. The note column is accepted and
    // dropped.
    EXPECT_EQ(rowsOf("name,url,username,password,note\r\n"
                     "Example,https://example.com/,ann,s3cret,\r\n"
                     "Bank,https://bank.test/login,bob,\"pa,ss\"\"word\",\"a note\nover two lines\"\r\n"),
              (std::vector<PasswordRow>{{"Example", "https://example.com/", "ann", "s3cret"},
                                        {"Bank", "https://bank.test/login", "bob", "pa,ss\"word"}}));
    // Firefox quotes every field and has no name; a byte-order mark and LF line ends read too.
    EXPECT_EQ(
        rowsOf("\xEF\xBB\xBF\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
               "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\n"
               "\"https://mail.test\",\"carol\",\"line\nbreak\",,\"https://mail.test\",\"{1}\",\"1\",\"2\",\"3\"\n"
               "\n"),
        (std::vector<PasswordRow>{{"", "https://mail.test", "carol", "line\nbreak"}}));
    // Edge's form without the note, columns in another order, a last line without its line end, and a
    // row without an address left out.
    EXPECT_EQ(rowsOf("URL,Password,UserName,Name\n,x,y,z\nhttps://a.test,pw,dan,A"),
              (std::vector<PasswordRow>{{"A", "https://a.test", "dan", "pw"}}));
}

TEST(PasswordCsv, RefusesWhatIsNotAPasswordFile) {
    using namespace std::string_literals;
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a password file"},
        {"<html><body>bookmarks</body></html>", "not a password file"},
        {"name,url,user\nA,https://a.test,ann\n", "not a password file"},
        {"url,username,password\nx\0y,a,b\n"s, "not a password file"},
        {"url,username,password\nhttps://a.test,ann,\"open\nstill open", "begins on line 2"},
        {"url,username,password\nhttps://a.test,ann,pw\nhttps://b.test,bob,pw,extra\n", "Line 3"},
    };
    for (const auto& [text, says] : cases) EXPECT_NE(errorOf(text).find(says), std::string::npos) << text;
}

TEST(PasswordCsv, WrittenFileReadsBackExactly) {
    // The second row holds what needs quoting, the third outer spaces and empty fields, the fourth
    // letters beyond ASCII.
    const std::vector<PasswordRow> rows{{"Plain", "https://a.test/", "ann", "pw"},
                                        {"Comma, \"quoted\"", "https://b.test/?q=1,2", "bob", "line\r\nbreak"},
                                        {" padded ", "https://c.test", "", ""},
                                        {"Ünïcode", "https://d.test", "émile", "pässword"}};
    const std::string text = writePasswordCsv(rows);
    // The header is 31 characters and its CRLF two more, hence 33.
    EXPECT_EQ(text.substr(0, 33), "name,url,username,password,note\r\n");
    EXPECT_EQ(rowsOf(text), rows);
}

TEST(PasswordMerge, FillsConflictsAndNewBookmarks) {
    const std::vector<Bookmark> vault{
        {"https://Example.com", "Example", "", "", "Web"},     // 0: no account yet: filled
        {"https://bank.test/", "Bank", "bob", "old", "Money"}, // 1: bob's other password: conflict
        {"https://mail.test", "Mail", "carol", "same", ""},    // 2: already there
        {"https://shop.test", "Shop", "", "kept", ""},         // 3: a password without a user name: conflict
        {"https://wiki.test", "Wiki", "erin", "", ""},         // 4: erin's password filled
    };
    const std::vector<PasswordRow> rows{
        {"Example", "https://example.com/", "ann", "a1"}, {"", "https://bank.test", "bob", "new"},
        {"", "https://mail.test/", "carol", "same"},      {"", "https://shop.test", "dan", "d1"},
        {"", "https://wiki.test", "erin", "e1"},          {"", "https://wiki.test", "frank", "f1"},
        {"New", "https://new.test", "gus", "g1"},         {"New", "https://new.test", "gus", "g1"},
        {"", "https://example.com", "hal", "h1"},
    };
    const PasswordPlan plan = planPasswordImport(vault, rows);
    // The size checks are fatal because the lines after them index into the list.
    ASSERT_EQ(plan.fills.size(), 2u);
    EXPECT_EQ(plan.fills[0].bookmark, 0u);
    EXPECT_EQ(plan.fills[0].row.userName, "ann");
    EXPECT_EQ(plan.fills[1].bookmark, 4u);
    ASSERT_EQ(plan.conflicts.size(), 2u);
    EXPECT_EQ(plan.conflicts[0].bookmark, 1u);
    EXPECT_EQ(plan.conflicts[1].bookmark, 3u);
    EXPECT_EQ(plan.alreadyThere, 2u); // carol's, and the repeated row of new.test
    // frank's is another account of a known site; hal's finds example.com's bookmark taken by ann's row.
    ASSERT_EQ(plan.newBookmarks.size(), 3u);
    EXPECT_EQ(plan.newBookmarks[0].userName, "frank");
    EXPECT_EQ(plan.newBookmarks[1].userName, "gus");
    EXPECT_EQ(plan.newBookmarks[2].userName, "hal");

    // rows[6] has a name and rows[5] has none, so the latter's address becomes its description.
    EXPECT_EQ(bookmarkFromPasswordRow(rows[6], "Imported"),
              (Bookmark{"https://new.test", "New", "gus", "g1", "Imported"}));
    EXPECT_EQ(bookmarkFromPasswordRow(rows[5], "").description, "https://wiki.test");
    // Exporting keeps the address as stored, trailing slash included, and drops the group.
    EXPECT_EQ(passwordRowOf(vault[1]), (PasswordRow{"Bank", "https://bank.test/", "bob", "old"}));
}

} // namespace
} // namespace ql
