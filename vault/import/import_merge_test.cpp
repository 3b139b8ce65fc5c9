/*
 * Checks the import merge on plain in-memory data and the removal that follows it on an in-memory
 * folder tree. Small builders turn literals into candidates through the same reader functions the
 * sources use, and the tests pass them to planImport or row by row to an ImportMerge, then compare
 * the bookmarks, groups and removal lists. The case-blind sets are held against equalIgnoringCase,
 * and the whole merge against a slow rewrite with linear searches, on generated rows. The last
 * group of tests runs saveThenRemove on a fixture with two favorite files and one Netscape file,
 * and looks at what is left of them. Row order matters throughout, since a row added earlier can
 * make a later one a duplicate.
 */
#include "import_merge.h"

#include "favorites.h"

#include <platform/memory/memory_folders.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <type_traits>

namespace ql {
namespace {

// The selector most tests start from. "News" is the one ordinary group in it, so a bookmark in
// "News", in whatever letter case, never yields a new group here.
const std::vector<std::string> kSelector = {"<Default>", "<All>", "News"};

// The candidates of the three old sources, as their readers make them.
ImportCandidate favorite(const std::string& caption, const std::string& address, const std::string& group = "",
                         const std::string& file = "") {
    // A folder tree of its own for each call: the candidate's address is read back out of a
    // shortcut file, so the file has to exist before favoriteCandidate runs, and nothing of it is
    // left for the next call.
    MemoryFolders folders;
    // Without an explicit file the caption names it: "A" gives C:\Fav\A.url. Two favorites with
    // the same caption thus share a path, though never a folder tree.
    const std::string path = file.empty() ? "C:\\Fav\\" + caption + ".url" : file;
    // With an empty address no file is written, so the reader finds nothing to read and the
    // candidate ends up without an address.
    if (!address.empty()) folders.addFile(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
    return favoriteCandidate(folders, {caption, path, group}, 0);
}

// Every row made here has index 0 and names the same bookmark file; the tests tell rows apart by
// address, group and description.
ImportCandidate netscape(const std::string& address, const std::string& group, const std::string& description) {
    return netscapeCandidate({address, group, description}, 0, "C:\\NS\\bookmark.htm");
}

ImportCandidate aol(const AolRow& row) { return aolCandidate(row, 0, "Anna"); }

std::vector<ImportCandidate> netscapeRows(const std::vector<NetscapeBookmark>& rows) {
    std::vector<ImportCandidate> out;
    for (const NetscapeBookmark& r : rows) out.push_back(netscape(r.address, r.group, r.description));
    return out;
}

TEST(ImportMerge, FavoritesAreDuplicatesOnlyWhenEqualInAllFields) {
    // The order of the five fields is address, description, two fields that an import leaves
    // empty, and group. "me" in the third field is what keeps the second bookmark from equalling
    // the imported B.
    const std::vector<Bookmark> master = {{"http://a/", "A", "", "", "News"}, {"http://b/", "B", "me", "", ""}};
    ImportSources sources;
    sources.candidates = {
        favorite("A", "http://a/", "News"),      // equal in all five fields: not again
        favorite("A", "http://a/", "Sport"),     // another group
        favorite("Other name", "http://a/", ""), // another description
        favorite("B", "http://b/"),              // the vault's has a user name
        favorite("C", "http://c/"),
        favorite("C", "http://c/"), // the same favorite twice: once
        favorite("Empty", ""),      // no address: nothing
    };
    // Of seven candidates four become bookmarks: the first equals a vault bookmark, the second C
    // equals the first C that this plan has just added, and the last has no address.
    const ImportPlan plan = planImport(master, kSelector, {}, sources);
    EXPECT_EQ(plan.bookmarks, (std::vector<Bookmark>{{"http://a/", "A", "", "", "Sport"},
                                                     {"http://a/", "Other name", "", "", ""},
                                                     {"http://b/", "B", "", "", ""},
                                                     {"http://c/", "C", "", "", ""}}));
    // "News" is a selector row already and the empty group fails the five-blank test, which leaves
    // "Sport".
    EXPECT_EQ(plan.groups, (std::vector<std::string>{"Sport"}));
    EXPECT_TRUE(plan.removal.empty()) << "removal was not asked for";
}

TEST(ImportMerge, NetscapeRowsAreSkippedOnlyWhenTheirAddressIsOnDisplay) {
    const std::vector<Bookmark> master = {{"http://shown/", "S", "", "", "News"},
                                          {"http://hidden/", "H", "", "", "Work"}};
    // Only the first vault address is on display, and in another letter case, so the test shows
    // both that case is ignored and that the vault itself is not asked.
    const std::vector<std::string> onDisplay = {"HTTP://Shown/"};
    ImportSources sources;
    sources.candidates = netscapeRows({
        {"http://shown/", "News", "letter case aside, on display"},
        {"http://hidden/", "Work", "in a group not on display: again"},
        {"http://twice/", "One", "first"},
        {"http://twice/", "Two", "second: the list on display is the one the import began with"},
        {"http://nogroup/", "", "before the first folder"},
    });
    const ImportPlan plan = planImport(master, kSelector, onDisplay, sources);
    EXPECT_EQ(plan.bookmarks,
              (std::vector<Bookmark>{
                  {"http://hidden/", "in a group not on display: again", "", "", "Work"},
                  {"http://twice/", "first", "", "", "One"},
                  {"http://twice/", "second: the list on display is the one the import began with", "", "", "Two"},
                  {"http://nogroup/", "before the first folder", "", "", ""}}));
    // Groups come in the order of the bookmarks that brought them; "News" was there and the empty
    // group never counts.
    EXPECT_EQ(plan.groups, (std::vector<std::string>{"Work", "One", "Two"}));
}

// A row as today's browsers give it. The empty optional at the end means there is no removal
// handle, so asking for removal must leave such a row alone.
ImportCandidate candidate(std::size_t id, std::string address, std::string description, std::string group) {
    return {id, std::move(address), std::move(description), std::move(group), {"Chrome", "Anna"}, std::nullopt};
}

// Today's browsers: an address the vault holds anywhere, letter case aside, is not added again (also one
// added by the same import); nothing leaves these browsers, removal asked for or not.
TEST(ImportMerge, BrowserBookmarksAreSkippedWhenTheVaultHoldsTheirAddress) {
    const std::vector<Bookmark> master = {{"http://shown/", "S", "", "", "News"},
                                          {"http://hidden/", "H", "", "", "Work"}};
    const std::vector<std::string> onDisplay = {"http://shown/"};
    ImportSources sources;
    // The order matters: the file's row goes first so that candidate 2 meets an address added
    // moments before, and candidate 4 meets the one from candidate 3 in capitals.
    sources.candidates = {
        netscape("http://fromfile/", "", "from the file"),
        candidate(0, "HTTP://Hidden/", "in the vault in a group not on display", "Work"),
        candidate(1, "http://shown/", "on display", ""),
        candidate(2, "http://fromfile/", "added by the same import from the file", ""),
        candidate(3, "http://new/", "New one", "Reading"),
        candidate(4, "http://NEW/", "the same address again, in another folder", "Later"),
        candidate(5, "http://other/", "", ""),
    };
    sources.removeFromBrowser = true;
    const ImportPlan plan = planImport(master, kSelector, onDisplay, sources);
    EXPECT_EQ(plan.bookmarks, (std::vector<Bookmark>{{"http://fromfile/", "from the file", "", "", ""},
                                                     {"http://new/", "New one", "", "", "Reading"},
                                                     {"http://other/", "", "", "", ""}}));
    // "Later" is missing because its bookmark was skipped: a group is taken only from a row that
    // was added. "Work" is missing for the same reason.
    EXPECT_EQ(plan.groups, (std::vector<std::string>{"Reading"}));
    EXPECT_TRUE(plan.removal.aolRows.empty());
    EXPECT_TRUE(plan.removal.favoriteFiles.empty());
    // The address is listed once, for the Netscape row. Candidate 2 has the same address and it is
    // in the vault too, yet without a handle it adds nothing.
    EXPECT_EQ(plan.removal.netscapeAddresses, (std::vector<std::string>{"http://fromfile/"}));
}

// The group test is plain byte order against five blanks, bytes from 128 on above them all.
TEST(ImportMerge, GroupTestIsByteOrderAgainstFiveBlanks) {
    // The blank itself, the byte just below it, the byte just above it, and one that is negative
    // where char is signed.
    const std::string bytes = {' ', '\x1f', '!', '\xff'};
    // The list grows while it is walked: each text is extended by each of the four bytes, so the
    // texts come in order of length. The walk stops at the first text of seven bytes, when all
    // lengths from 0 to 7 are complete: 1 + 4 + 16 + ... + 16384 = 21845 texts. An index is used
    // because push_back would invalidate an iterator.
    std::vector<std::string> texts = {""};
    for (std::size_t from = 0; texts[from].size() < 7; ++from)
        for (const char b : bytes) texts.push_back(texts[from] + b);
    for (const std::string& t : texts) {
        // The comparison is strict, so five blanks are not above themselves, while six are, a
        // prefix sorting before the longer text. Without the casts \xff would compare as -1 on a
        // platform with signed char and land below the blank.
        const bool above = std::lexicographical_compare("     ", "     " + 5, t.begin(), t.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
        EXPECT_EQ(passesGroupTest(t), above) << '"' << t << '"';
    }
}

TEST(ImportMerge, NewGroupTest) {
    // The first four fail the byte test: two are prefixes of the five blanks, one is equal to
    // them, and a tab (9) is below a blank (32). "news", "NEWS", "<default>" and "<All>" pass it
    // but match a selector row without regard to case.
    const struct {
        std::string group;
        bool added;
    } cases[] = {
        {"", false},
        {"     ", false},
        {"  ", false},
        {"\t", false},
        {"      ", true},
        {"     x", true},
        {"!", true},
        {"news", false},
        {"NEWS", false},
        {"<default>", false},
        {"<All>", false},
        {"Caf\xc3\xa9", true},
        {"\xc3\xa9t\xc3\xa9", true},
    };
    // Named variables, not temporaries in the constructor call: the merge keeps looking at these
    // lists in place.
    const std::vector<Bookmark> master;
    const std::vector<std::string> onDisplay;
    for (const auto& c : cases) {
        // A fresh merge for each case, since a merge remembers the groups it has added and they
        // would hide a later case.
        ImportMerge merge(master, kSelector, onDisplay);
        // ASSERT, because the at(0) below needs the bookmark to be there.
        ASSERT_TRUE(merge.add(netscape("http://x/", c.group, "")));
        EXPECT_EQ(merge.groups(), c.added ? std::vector<std::string>{c.group} : std::vector<std::string>{})
            << '"' << c.group << '"';
        EXPECT_EQ(merge.bookmarks().at(0).group, c.group) << "the bookmark keeps its own letter case";
    }
    // One merge for two rows: the group from the first must be seen by the second. The two
    // spellings differ in the last letter as well (C3 A9 against C3 89), so folding ASCII alone
    // would add the group twice.
    ImportMerge merge(master, kSelector, onDisplay);
    (void)merge.add(netscape("http://1/", "Caf\xc3\xa9", ""));
    (void)merge.add(netscape("http://2/", "CAF\xc3\x89", ""));
    EXPECT_EQ(merge.groups(), (std::vector<std::string>{"Caf\xc3\xa9"})) << "a group added once, whatever its case";
}

// The hashed sets must answer as the linear finds do: equal without regard to case means found.
TEST(ImportMerge, CaseBlindSetAgreesWithEqualIgnoringCase) {
    // No answer is written down for any pair; equalIgnoringCase decides. The list mixes letters
    // whose case rules are easy to get wrong, such as the dotless i, the long s, both small sigmas
    // and the Kelvin sign, with bytes that are not valid UTF-8 and the empty text.
    const std::vector<std::string> texts = {
        "http://a/",
        "HTTP://A/",
        "http://a",
        "\xc3\xa9t\xc3\xa9",
        "\xc3\x89T\xc3\x89",
        "\xc4\xb1",
        "I",
        "i",
        "\xc5\xbf",
        "S",
        "s",
        "\xce\xa3",
        "\xcf\x83",
        "\xcf\x82",
        "\xd0\x96",
        "\xd0\xb6",
        "stra\xc3\x9f",
        "STRASS",
        "k",
        "\xe2\x84\xaa",
        "\xff",
        "\xc3",
        "",
        "x\x80",
        "x\x81",
    };
    for (const std::string& a : texts) {
        // One text in each set, so a hit can come from that text alone. Each pair is tried both
        // ways round, as either text takes its turn in the set; the views stay valid because texts
        // outlives them.
        const CaseBlindSet set = {a};
        CaseBlindViews views;
        (void)views.insert(a);
        for (const std::string& b : texts) {
            EXPECT_EQ(set.count(b) == 1, equalIgnoringCase(a, b)) << '"' << a << "\" vs \"" << b << '"';
            EXPECT_EQ(views.contains(b), equalIgnoringCase(a, b)) << '"' << a << "\" vs \"" << b << '"';
        }
    }
}

// The sets hash and compare ASCII eight bytes at a time and leave the rest to the system's rule: each
// kind of character, at every place of a word and across the end of one, must get the rule's answer,
// and texts the rule calls equal the same hash.
// A text's bytes, those outside printable ASCII as \xNN, for a failure's message.
std::string shown(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Made unsigned before the shift: a negative char would give a negative index into kHex.
        // The byte C3 gives 12 and 3, hence \xC3.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + '"';
}

TEST(ImportMerge, CaseBlindSetsFastPathAgreesWithTheRule) {
    // "@", "[", "`" and "{" stand right beside the letter ranges, and "@" and "`" (40 and 60 in
    // hex), like "[" and "{", differ only in the bit that separates upper from lower case: folding
    // by that bit without a range check would make them equal. The zero byte is built with a
    // length, because a plain literal would end before it.
    const std::vector<std::string> pieces = {
        "a",
        "A",
        "i",
        "I",
        "s",
        "S",
        "z",
        "Z",
        "@",
        "[",
        "`",
        "{",
        "\x7f",
        std::string(1, '\0'),
        "\xc3\xa9",         // é
        "\xc3\x89",         // É
        "\xc4\xb1",         // dotless i
        "\xc4\xb0",         // capital I with a dot
        "\xc5\xbf",         // long s
        "\xc3\x9f",         // sharp s
        "\xc3\xbf",         // ÿ
        "\xc5\xb8",         // Ÿ
        "\xcf\x83",         // σ
        "\xce\xa3",         // Σ
        "\xcf\x82",         // final sigma
        "\xd0\xb6",         // ж
        "\xd0\x96",         // Ж
        "\xe2\x84\xaa",     // Kelvin sign
        "\xe4\xb8\xad",     // a CJK ideograph
        "\xf0\x9f\x98\x80", // beyond the BMP
        "\x80",             // a continuation byte alone
        "\xff",             // never in UTF-8
        "\xc3",             // a lead byte without its continuation
        "\xe2\x84",         // a three-byte character cut short
        "\xe0\x81\x81",     // "A" written in three bytes (overlong)
        "\xe0\x84\xb1",     // the dotless i written in three bytes (overlong)
        "\xed\xa0\x80",     // a surrogate
    };
    // Filler that differs between the two sides in letter case alone, so the piece in the middle
    // decides the answer. The letters i and s are left out, as they have case partners beyond
    // ASCII and are tried as pieces.
    const std::string lower = "abcdefghjklmnopqrtuvw", upper = "ABCDEFGHJKLMNOPQRTUVW";
    const auto check = [](const std::string& a, const std::string& b) {
        const bool equal = equalIgnoringCase(a, b);
        EXPECT_EQ(CaseBlindEqual()(a, b), equal) << shown(a) << " vs " << shown(b);
        // Hashes are compared only for equal texts. Unequal ones may share a hash, which costs a
        // lookup one more text comparison and no wrong answer; equal ones with different hashes
        // would be missed.
        if (equal) {
            EXPECT_EQ(CaseBlindViews::hashOf(a), CaseBlindViews::hashOf(b)) << shown(a) << " vs " << shown(b);
        }
        CaseBlindViews views;
        (void)views.insert(a);
        EXPECT_EQ(views.contains(b), equal) << shown(a) << " vs " << shown(b);
    };
    // Offsets 0 to 17 put a piece at each place in the first two eight-byte words and just past
    // them, so that longer pieces also straddle the ends at 8 and 16.
    for (std::size_t at = 0; at <= 17; ++at) {
        // The piece ends the text, has one byte after it, or has enough after it to fill another
        // word. Near the end of the alphabet substr gives what is left: at 17 a tail of 9 is 4
        // letters, of the 21 there are.
        for (const std::size_t tail : {0, 1, 9}) {
            const std::string before = lower.substr(0, at), after = lower.substr(at, tail);
            const std::string beforeUp = upper.substr(0, at), afterUp = upper.substr(at, tail);
            for (const std::string& x : pieces)
                for (const std::string& y : pieces) check(before + x + after, beforeUp + y + afterUp);
        }
    }
    // Two characters side by side: a run of characters beyond ASCII beside one that is, or another run.
    const std::vector<std::string> some = {"i",        "I",    "\xc4\xb1",          "s", "\xc5\xbf", "\xc3\xa9",
                                           "\xc3\x89", "\xff", std::string(1, '\0')};
    // Offsets around the end of the first word. At 7 a two-byte character has one byte on each
    // side of it; at 6 a two-byte first character fills the word and the second starts the next
    // one.
    for (const std::size_t at : {0, 6, 7, 8})
        for (const std::string& x1 : some)
            for (const std::string& x2 : some)
                for (const std::string& y1 : some)
                    for (const std::string& y2 : some)
                        check(lower.substr(0, at) + x1 + x2 + "tail", upper.substr(0, at) + y1 + y2 + "TAIL");
}

TEST(ImportMerge, AFavoriteSeesTheRowsAddedBeforeIt) {
    const std::vector<Bookmark> master = {{"http://a/", "A", "", "", ""}};
    const std::vector<std::string> onDisplay;
    ImportMerge merge(master, kSelector, onDisplay);
    // A row from another source, filling the same five fields as the favorite on the next line,
    // whose caption becomes the description.
    EXPECT_TRUE(merge.add(netscape("http://n/", "G", "N")));
    EXPECT_FALSE(merge.add(favorite("N", "http://n/", "G"))) << "equal to the row added before it";
    EXPECT_TRUE(merge.holdsAddress("http://n/")) << "its address is in the vault";
    EXPECT_FALSE(merge.add(favorite("A", "http://a/")));
    EXPECT_EQ(merge.bookmarks(), (std::vector<Bookmark>{{"http://n/", "N", "", "", "G"}}));
    // By now the lookups above have built the merge's sets. This row therefore checks that a
    // bookmark added later is also entered in a set that already exists, for both the five-field
    // test and the exact address.
    EXPECT_TRUE(merge.add(favorite("M", "http://m/", "G")));
    EXPECT_FALSE(merge.add(favorite("M", "http://m/", "G")));
    EXPECT_TRUE(merge.holdsAddress("http://m/"));
    EXPECT_FALSE(merge.holdsAddress("http://M/")) << "exactly, letter case included";
    EXPECT_EQ(merge.bookmarks().size(), 2u);
    // Two bookmarks brought "G"; the selector gets it once.
    EXPECT_EQ(merge.groups(), (std::vector<std::string>{"G"}));
}

// The bookmarks added move when their vector grows: the sets that view them must still find them all.
TEST(ImportMerge, TheRowsAddedAreFoundAfterTheirListGrew) {
    const std::vector<Bookmark> master;
    const std::vector<std::string> onDisplay;
    ImportMerge merge(master, kSelector, onDisplay);
    // No reserve beforehand, so the list of added bookmarks has to reallocate several times on the
    // way to 200.
    for (int i = 0; i < 200; ++i) {
        const std::string site = "http://site-" + std::to_string(i) + ".example/long/enough/not/to/be/short";
        ASSERT_TRUE(merge.add(favorite("F", site)));
        // Every earlier one is still a duplicate, by each of the three tests that see the rows added.
        for (int j = 0; j <= i; j += 37) {
            const std::string earlier = "http://site-" + std::to_string(j) + ".example/long/enough/not/to/be/short";
            EXPECT_FALSE(merge.add(favorite("F", earlier))) << i << " " << j;
            EXPECT_FALSE(merge.add(candidate(0, earlier, "", ""))) << i << " " << j;
            EXPECT_TRUE(merge.holdsAddress(earlier)) << i << " " << j;
        }
    }
    // Comes last, as the merge takes no more rows once its bookmarks have been moved out. The
    // count also shows that none of the repeated rows slipped in.
    EXPECT_EQ(merge.takeBookmarks().size(), 200u);
}

// The merge as the rules read, with linear finds: the hashed sets must give the same bookmarks and groups.
ImportPlan linearPlan(const std::vector<Bookmark>& master, std::vector<std::string> selector,
                      const std::vector<std::string>& onDisplay, const ImportSources& sources) {
    ImportPlan plan;
    // The vault as it grows: the master list plus each bookmark added, so later rows are tested
    // against earlier ones.
    std::vector<Bookmark> all = master;
    const auto add = [&](const Bookmark& b) {
        all.push_back(b);
        plan.bookmarks.push_back(b);
        // The bookmark is kept whatever its group; these early returns only skip the group. An
        // added group goes into the selector copy too, so the next bookmark with it finds it
        // there.
        if (!passesGroupTest(b.group)) return;
        for (const std::string& g : selector)
            if (equalIgnoringCase(g, b.group)) return;
        selector.push_back(b.group);
        plan.groups.push_back(b.group);
    };
    // The exact comparison that decides removal, as against the case-blind one below that decides
    // duplicates.
    const auto holds = [&](const std::string& site) {
        return std::any_of(all.begin(), all.end(), [&](const Bookmark& b) { return b.site == site; });
    };
    // Serves both a list of bookmarks and a list of texts. The choice has to be made at compile
    // time, because a string has no site member and an ordinary if would not compile.
    const auto holdsIgnoringCase = [](const auto& texts, const std::string& site) {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
            if constexpr (std::is_same_v<std::decay_t<decltype(t)>, Bookmark>)
                return equalIgnoringCase(t.site, site);
            else
                return equalIgnoringCase(t, site);
        });
    };
    for (const ImportCandidate& c : sources.candidates) {
        // The two middle fields stay empty, so a vault bookmark that has something in them is
        // never equal to an imported one.
        const Bookmark b{c.address, c.description, "", "", c.group};
        bool added = false;
        if (c.duplicateTest == DuplicateTest::SameBookmark)
            added = !c.address.empty() && std::find(all.begin(), all.end(), b) == all.end();
        else if (c.duplicateTest == DuplicateTest::AddressOnDisplay)
            added = !holdsIgnoringCase(onDisplay, c.address);
        else
            added = !holdsIgnoringCase(all, c.address);
        if (added) add(b);
        // Asked after the add, so a row just added counts as held, and so does a skipped row whose
        // exact address was there before. The handle is read only for the two kinds that are known
        // to have one; AOL rows are not covered, and the random test makes none.
        if (sources.removeFromBrowser && !c.address.empty() && holds(c.address)) {
            if (c.removal == RemovalKind::FavoriteFile) plan.removal.favoriteFiles.push_back(*c.removalHandle);
            if (c.removal == RemovalKind::BookmarkLink) plan.removal.netscapeAddresses.push_back(*c.removalHandle);
        }
    }
    return plan;
}

TEST(ImportMerge, HashedSetsAnswerAsLinearFinds) {
    // Few distinct texts in several letter cases, so that duplicates of every kind are frequent.
    const std::vector<std::string> sites = {"http://a/",        "HTTP://A/",        "http://\xc3\xa9/",
                                            "http://\xc3\x89/", "http://i/",        "http://\xc4\xb1/",
                                            "http://s/",        "http://\xc5\xbf/", ""};
    const std::vector<std::string> words = {"News", "news", "NEWS",      "Caf\xc3\xa9", "CAF\xc3\x89",
                                            "",     "   ",  "<default>", "\xd0\x96",    "\xd0\xb6"};
    std::uint32_t state = 7;
    const auto pick = [&](const std::vector<std::string>& from) {
        state = state * 1664525u + 1013904223u;
        return from[(state >> 8) % from.size()];
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<Bookmark> master;
        std::vector<std::string> onDisplay;
        for (int i = 0; i < 6; ++i) master.push_back({pick(sites), pick(words), "", "", pick(words)});
        for (int i = 0; i < 3; ++i) onDisplay.push_back(pick(sites));
        ImportSources sources;
        // Every other round asks for removal; in the rest both removal lists must stay empty.
        sources.removeFromBrowser = round % 2 == 0;
        for (int i = 0; i < 10; ++i) {
            // The compiler may evaluate the picks in these calls in any order. That changes which
            // rows arise but not the check, since both plans are made from the same list. All
            // favorites share one path, so comparing favoriteFiles compares how many of them may
            // go.
            sources.candidates.push_back(favorite(pick(words), pick(sites), pick(words), "C:\\f.url"));
            sources.candidates.push_back(netscape(pick(sites), pick(words), pick(words)));
            sources.candidates.push_back(candidate(0, pick(sites), pick(words), pick(words)));
        }
        // Mixes the three sources, which the dialog would deliver one after another, so that each
        // duplicate test meets rows added under the other two.
        std::shuffle(sources.candidates.begin(), sources.candidates.end(), std::minstd_rand(round));
        const ImportPlan hashed = planImport(master, kSelector, onDisplay, sources);
        const ImportPlan linear = linearPlan(master, kSelector, onDisplay, sources);
        EXPECT_EQ(hashed.bookmarks, linear.bookmarks) << "round " << round;
        EXPECT_EQ(hashed.removal.favoriteFiles, linear.removal.favoriteFiles) << "round " << round;
        EXPECT_EQ(hashed.removal.netscapeAddresses, linear.removal.netscapeAddresses) << "round " << round;
        EXPECT_EQ(hashed.groups, linear.groups) << "round " << round;
    }
}

// A favorite that can be read, one that cannot, and a Netscape file with two links of which one is
// ticked. Each test may replace the candidates or files before it makes its plan.
class SaveThenRemove : public ::testing::Test {
protected:
    void SetUp() override {
        folders.addFile("C:\\Fav\\A.url", "[InternetShortcut]\r\nURL=http://a/\r\n");
        folders.addFile("C:\\Fav\\Unreadable.url", "no section");
        folders.addFile("C:\\NS\\bookmark.htm", kNetscapeFile);
        sources.removeFromBrowser = true;
        // Made after the files are in place, since the reader opens them here. The second file has
        // no section to take an address from, so its candidate has none.
        sources.candidates = {favoriteCandidate(folders, {"A", "C:\\Fav\\A.url", ""}, 0),
                              favoriteCandidate(folders, {"Unreadable", "C:\\Fav\\Unreadable.url", ""}, 1),
                              netscape("http://n/", "", "N")};
        sources.netscapeFile = "C:\\NS\\bookmark.htm";
    }
    // Lines end in a bare \n, while a rewritten file comes out with \r\n: a comparison with this
    // text therefore also shows whether the file was written at all.
    static constexpr const char* kNetscapeFile =
        "<DL><p>\n<DT><A HREF=\"http://n/\">N</A>\n<DT><A HREF=\"http://m/\">M</A>\n</DL><p>\n";
    MemoryFolders folders;
    ImportSources sources;
};

TEST_F(SaveThenRemove, AFailedSaveRemovesNothingFromAnyBrowser) {
    const ImportPlan plan = planImport({}, kSelector, {}, sources);
    // Makes sure there is something to remove; with an empty plan the checks below would pass
    // without testing anything.
    ASSERT_FALSE(plan.removal.empty());
    const RemovalOutcome outcome = saveThenRemove(
        plan, [] { return false; }, folders);
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(folders.exists("C:\\Fav\\A.url"));
    EXPECT_EQ(folders.readFile("C:\\NS\\bookmark.htm"), kNetscapeFile);
}

TEST_F(SaveThenRemove, AfterTheSaveOnlyWhatIsInTheVaultGoes) {
    const ImportPlan plan = planImport({}, kSelector, {}, sources);
    bool saved = false;
    const RemovalOutcome outcome = saveThenRemove(
        plan,
        [&] {
            // Nothing is removed before the save.
            EXPECT_TRUE(folders.exists("C:\\Fav\\A.url"));
            EXPECT_EQ(folders.readFile("C:\\NS\\bookmark.htm"), kNetscapeFile);
            // An assignment that also serves as the result: it records that the save ran and
            // reports success.
            return saved = true;
        },
        folders);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(outcome.saved);
    EXPECT_FALSE(folders.exists("C:\\Fav\\A.url"));
    EXPECT_TRUE(folders.exists("C:\\Fav\\Unreadable.url")) << "its address could not be read, so it was not imported";
    EXPECT_TRUE(outcome.netscapeChanged);
    // The ticked link's line is gone, the other stays, and the line ends are now \r\n.
    EXPECT_EQ(folders.readFile("C:\\NS\\bookmark.htm"), "<DL><p>\r\n<DT><A HREF=\"http://m/\">M</A>\r\n</DL><p>\r\n");
}

TEST_F(SaveThenRemove, TheNetscapeFileIsWrittenOnlyWhenALineGoes) {
    // This row is imported, so its address is on the list to take out, but no link in the file has
    // it. Nothing goes, and the file is not rewritten.
    sources.candidates = {netscape("http://elsewhere/", "", "E")};
    RemovalOutcome outcome = saveThenRemove(
        planImport({}, kSelector, {}, sources), [] { return true; }, folders);
    EXPECT_FALSE(outcome.netscapeChanged);
    EXPECT_FALSE(outcome.netscapeFailed);
    EXPECT_EQ(folders.readFile("C:\\NS\\bookmark.htm"), kNetscapeFile) << "line ends as they were";

    sources.candidates.clear();
    // The fixture still names a bookmark file; the plan must leave it out when no candidate comes
    // from it.
    EXPECT_TRUE(planImport({}, kSelector, {}, sources).removal.netscapeFile.empty()) << "no ticked row, no file";
}

// A row skipped as on display leaves the file only when the vault holds its very address: one that
// differs only in letter case is a bookmark the vault does not have.
TEST_F(SaveThenRemove, ASkippedRowLeavesTheFileOnlyWhenTheVaultHoldsItsExactAddress) {
    // Takes the place of the file from SetUp, under the same path.
    folders.addFile("C:\\NS\\bookmark.htm", "<DL><p>\n<DT><A HREF=\"http://Case.example/\">Mixed</A>\n"
                                            "<DT><A HREF=\"http://same.example/\">Same</A>\n"
                                            "<DT><A HREF=\"http://new.example/\">New</A>\n</DL><p>\n");
    const std::vector<Bookmark> master = {{"http://case.example/", "C", "", "", ""},
                                          {"http://same.example/", "S", "", "", ""}};
    const std::vector<std::string> onDisplay = {"http://case.example/", "http://same.example/"};
    sources.candidates = netscapeRows({{"http://Case.example/", "", "Mixed"},
                                       {"http://same.example/", "", "Same"},
                                       {"http://new.example/", "", "New"}});
    // All three outcomes in one plan: "Case" is skipped as on display but the vault has only the
    // lower-case address, so its link stays; "same" is skipped and held exactly, so it goes; "new"
    // is added, and goes as well.
    const ImportPlan plan = planImport(master, kSelector, onDisplay, sources);
    EXPECT_EQ(plan.bookmarks, (std::vector<Bookmark>{{"http://new.example/", "New", "", "", ""}}));
    EXPECT_EQ(plan.removal.netscapeAddresses,
              (std::vector<std::string>{"http://same.example/", "http://new.example/"}));
    const RemovalOutcome outcome = saveThenRemove(
        plan, [] { return true; }, folders);
    EXPECT_TRUE(outcome.netscapeChanged);
    EXPECT_EQ(folders.readFile("C:\\NS\\bookmark.htm"),
              "<DL><p>\r\n<DT><A HREF=\"http://Case.example/\">Mixed</A>\r\n</DL><p>\r\n");
}

TEST_F(SaveThenRemove, ASkippedAolRowLeavesTheFilesOnlyWhenTheVaultHoldsItsExactAddress) {
    const std::vector<Bookmark> master = {{"http://case.example/", "C", "", "", ""},
                                          {"http://same.example/", "S", "", "", ""}};
    const std::vector<std::string> onDisplay = {"http://case.example/", "http://same.example/"};
    // The same three cases as in the Netscape test. For AOL the plan carries whole rows instead of
    // addresses, so the last comparison covers every field of a row.
    const AolRow mixed{"Mixed", "http://Case.example/", "", "1"}, same{"Same", "http://same.example/", "", "2"},
        fresh{"New", "http://new.example/", "", "3"};
    sources.candidates = {aol(mixed), aol(same), aol(fresh)};
    const ImportPlan plan = planImport(master, kSelector, onDisplay, sources);
    EXPECT_EQ(plan.bookmarks, (std::vector<Bookmark>{{"http://new.example/", "New", "", "", ""}}));
    EXPECT_EQ(plan.removal.aolRows, (std::vector<AolRow>{same, fresh}));
}

TEST_F(SaveThenRemove, FailuresAreReportedAndLeaveTheFiles) {
    // Both the favorite and the bookmark file are made to fail while the save itself succeeds, so
    // the removal does start.
    folders.failAt("C:\\Fav\\A.url");
    folders.failAt("C:\\NS\\bookmark.htm");
    const RemovalOutcome outcome = saveThenRemove(
        planImport({}, kSelector, {}, sources), [] { return true; }, folders);
    // Only the readable favorite is reported: the unreadable one was never in the plan. That both
    // failures show up in one outcome means that neither keeps the other part from being tried.
    EXPECT_EQ(outcome.favoritesKept, (std::vector<std::string>{"C:\\Fav\\A.url"}));
    EXPECT_TRUE(outcome.netscapeFailed);
    EXPECT_FALSE(outcome.netscapeChanged);
}

} // namespace
} // namespace ql
