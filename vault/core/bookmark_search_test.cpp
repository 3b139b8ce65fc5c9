// The search of the full view over the master list: words, fields, case and accents, and the folded
// texts kept in step with the list's changes.
#include "bookmark_list.h"
#include "bookmark_search.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

std::vector<std::string> found(const BookmarkList& list, std::string_view typed) {
    std::vector<std::string> sites;
    list.forEachMatching(SearchQuery(typed), [&](const Bookmark& b) { sites.push_back(b.site); });
    return sites;
}

using Sites = std::vector<std::string>;

BookmarkList sample() {
    return BookmarkList({{"http://bank.example/", "Crédit Agricole", "jean", "secretpw", "Money"},
                         {"http://mail.example/", "Webmail", "JEAN.dupont", "hunter2", "Work"},
                         {"http://news.example/", "Les Échos", "", "", ""},
                         {"http://shop.example/", "Shop", "buyer", "bank", "Home"}});
}

TEST(BookmarkSearch, FindsWordsInAddressDescriptionUserAndGroup) {
    const BookmarkList list = sample();
    struct Case {
        const char* typed;
        Sites sites;
    };
    const Case cases[] = {
        {"bank", {"http://bank.example/"}},                         // address; not shop's password "bank"
        {"credit", {"http://bank.example/"}},                       // description, without its accent
        {"ÉCHOS", {"http://news.example/"}},                        // case and accent both
        {"echos", {"http://news.example/"}},                        //
        {"Jean", {"http://bank.example/", "http://mail.example/"}}, // user name, in list order
        {"work", {"http://mail.example/"}},                         // group
        {"jean work", {"http://mail.example/"}},                    // every word, each in any field
        {"  jean   money ", {"http://bank.example/"}},              // blanks around and between
        {"hunter2", {}},                                            // the password is not searched
        {"secretpw", {}},                                           //
        {"example/webmail", {}},                                    // a word never spans two fields
        {"mail.example", {"http://mail.example/"}},                 //
        {"zzz", {}},                                                //
        {"jean zzz", {}},                                           //
    };
    for (const Case& c : cases) EXPECT_EQ(found(list, c.typed), c.sites) << c.typed;
}

TEST(BookmarkSearch, BlankTextIsNoQuery) {
    EXPECT_TRUE(SearchQuery("").empty());
    EXPECT_TRUE(SearchQuery(" \t\r\n").empty());
    EXPECT_FALSE(SearchQuery(" a ").empty());
}

// Every change of the list is seen by the next search: the folded texts follow the rows they belong to.
TEST(BookmarkSearch, FoldedTextsFollowEveryChangeOfTheList) {
    BookmarkList list = sample();
    ASSERT_EQ(found(list, "shop"), Sites{"http://shop.example/"}); // folds every row

    list.add({"http://shopping.example/", "", "", "", ""});
    EXPECT_EQ(found(list, "shop"), (Sites{"http://shop.example/", "http://shopping.example/"}));

    ASSERT_TRUE(list.replace(list[3], {"http://store.example/", "Shop", "buyer", "", "Home"}));
    EXPECT_EQ(found(list, "store"), Sites{"http://store.example/"});
    EXPECT_EQ(found(list, "shop.example"), Sites{});

    ASSERT_TRUE(list.remove(list[0])); // the rows after it move up, and their folded texts with them
    EXPECT_EQ(found(list, "echos"), Sites{"http://news.example/"});
    EXPECT_EQ(found(list, "credit"), Sites{});

    list.renameGroup("Work", "Office");
    EXPECT_EQ(found(list, "office"), Sites{"http://mail.example/"});
    EXPECT_EQ(found(list, "work"), Sites{});

    list.removeGroup("Office");
    EXPECT_EQ(found(list, "mail"), Sites{});
    EXPECT_EQ(found(list, "echos"), Sites{"http://news.example/"});

    list.removeAllMatches(list[0]);
    EXPECT_EQ(found(list, "echos"), Sites{});
    EXPECT_EQ(found(list, "store"), Sites{"http://store.example/"});

    list.assign({{"http://new.example/", "Nouveauté", "", "", ""}});
    EXPECT_EQ(found(list, "nouveaute"), Sites{"http://new.example/"});
    EXPECT_EQ(found(list, "store"), Sites{});

    // A cut moved to another group: the others move up a place, and each is still found by its own text.
    list.assign({{"http://new.example/", "Nouveauté", "", "", ""}, {"http://other.example/", "Autre", "", "", ""}});
    EXPECT_EQ(found(list, "nouveaute"), Sites{"http://new.example/"});
    list.pasteCut({{"http://new.example/", "Nouveauté", "", "", "Home"}}, {""});
    EXPECT_EQ(found(list, "autre"), Sites{"http://other.example/"});
    EXPECT_EQ(found(list, "nouveaute"), Sites{"http://new.example/"});
    EXPECT_EQ(list.size(), 2u);
}

} // namespace
} // namespace ql
