#include "bookmark_list.h"

#include "clipboard_blocks.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// The bookmarks that the visible list shows for the group, as copies.
std::vector<Bookmark> inGroup(const BookmarkList& list, std::string_view shown) {
    std::vector<Bookmark> out;
    list.forEachInGroup(shown, [&](const Bookmark& b) { out.push_back(b); });
    return out;
}

const Bookmark a{"http://a/", "A", "", "", "Work"}, b{"http://b/", "B", "", "", ""}, c{"http://c/", "C", "", "", "  "},
    all{"http://all/", "", "", "", "<All>"}, def{"http://def/", "", "", "", "<Default>"};

TEST(BookmarkList, TheGroupFilterRunsThreeSeparateTests) {
    const BookmarkList list({a, b, c, all, def});
    struct Case {
        const char* shown;
        std::vector<Bookmark> expected;
    };
    const Case cases[] = {
        {"Work", {a}},
        {"<Default>", {b, c, def}}, // blank, blanks, and the text "<Default>" itself
        {"<All>", {a, b, c, all, all, def}},
        {"work", {}},
        {"Nothing", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(inGroup(list, k.shown), k.expected) << k.shown;
}

TEST(BookmarkList, FindsReplacesAndRemovesTheFirstEqualBookmark) {
    BookmarkList list({a, b, a});
    EXPECT_EQ(list.find(a), 0u);
    EXPECT_FALSE(list.find(c));
    Bookmark edited = a;
    edited.description = "edited";
    EXPECT_TRUE(list.replace(a, edited));
    EXPECT_EQ(list.all(), (std::vector<Bookmark>{edited, b, a}));
    EXPECT_TRUE(list.remove(a));
    EXPECT_FALSE(list.remove(a));
    EXPECT_EQ(list.all(), (std::vector<Bookmark>{edited, b}));
    list.assign({a, b, a, a});
    EXPECT_EQ(list.removeAllMatches(a), 3u);
    EXPECT_EQ(list.all(), std::vector<Bookmark>{b});
}

TEST(BookmarkList, RenamesAndRemovesGroupsExactly) {
    const Bookmark work2{"http://w/", "", "", "", "Work"}, lower{"http://l/", "", "", "", "work"};
    BookmarkList list({a, b, work2, lower});
    EXPECT_EQ(list.renameGroup("Work", "Job"), 2u);
    EXPECT_EQ(inGroup(list, "Job").size(), 2u);
    EXPECT_EQ(list.removeGroup("Job"), 2u);
    EXPECT_EQ(list.all(), (std::vector<Bookmark>{b, lower}));
}

TEST(BookmarkList, APastedCutMovesItsSourcesAsLineByLinePastingWould) {
    const Bookmark twin{"http://t/", "T", "", "", "Work"}, odd{"http://o/", "x\ty", "", "", "Work"},
        oddAddress{"http://s/\r\nx", "S", "", "", "Work"};
    auto moved = [](Bookmark x, const char* group) {
        x = inBlockForm(x);
        x.group = group;
        return x;
    };
    // Elsewhere: both twins leave Work though one was cut; the fields with a TAB or a line break (the
    // address too) match in block form.
    BookmarkList list({twin, twin, odd, b, oddAddress});
    EXPECT_EQ(
        list.pasteCut({moved(twin, "Home"), moved(odd, "Home"), moved(oddAddress, "Home")}, {"Work", "Work", "Work"}),
        3u);
    EXPECT_EQ(list.all(),
              (std::vector<Bookmark>{b, moved(twin, "Home"), moved(odd, "Home"), moved(oddAddress, "Home")}));
    // Into their own group: the first pasted twin equals the second line's source and goes too.
    list.assign({twin, twin});
    EXPECT_EQ(list.pasteCut({twin, twin}, {"Work", "Work"}), 1u);
    EXPECT_EQ(list.all(), std::vector<Bookmark>{twin});
    // A bookmark that equals a source in all but its group stays.
    list.assign({twin, moved(twin, "Home")});
    list.pasteCut({moved(twin, "Travel")}, {"Home"});
    EXPECT_EQ(list.all(), (std::vector<Bookmark>{twin, moved(twin, "Travel")}));
}

} // namespace
} // namespace ql
