#include "store.h"

#include "scrambler.h"

#include <platform/memory/memory_registry.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace ql {
namespace {

const KdfParams kFast{64, 1, 1};

// Every value was read: none kept, none missed.
bool whole(const LoadResult& r) { return !r.failure && r.keptBookmarks.empty() && r.keptGroups.empty(); }

class Store : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cryptoInit(); }

    StoreContents sample(int n, const std::string& tag = "") {
        StoreContents c;
        for (int i = 0; i < n; ++i)
            c.bookmarks.push_back({"http://site" + std::to_string(i) + tag + "/", "Site " + std::to_string(i), "user",
                                   "pw*", i % 2 ? "Work" : "Home"});
        c.groupRows = {"<Default>", "<All>", "Home", "Work"};
        return c;
    }

    LoadResult reload(const VaultKey& key) {
        BookmarkStore fresh(reg);
        fresh.recoverInterruptedSave();
        return fresh.load(key);
    }

    MemoryRegistry reg;
    BookmarkStore store{reg};
    NewVerifier v = makeVerifier("password", kFast);
};

TEST_F(Store, SaveWritesNumberedValuesAndLoadReadsThemBack) {
    StoreContents c = sample(5);
    store.save(v.key, c);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks"),
              (std::vector<std::string>{"Favorite00000", "Favorite00001", "Favorite00002", "Favorite00003",
                                        "Favorite00004"}));
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups"),
              (std::vector<std::string>{"Group00002", "Group00003"}));
    LoadResult r = store.load(v.key);
    EXPECT_TRUE(whole(r));
    EXPECT_EQ(r.bookmarks, c.bookmarks);
    EXPECT_EQ(r.groups, (std::vector<std::string>{"Home", "Work"}));

    c.bookmarks.erase(c.bookmarks.begin() + 2);
    store.save(v.key, c);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks").size(), 4u)
        << "nothing left over from the larger store";
    EXPECT_EQ(store.load(v.key).bookmarks, c.bookmarks);
    for (const std::string& path : reg.subkeyPaths(RootKey::CurrentUser))
        EXPECT_EQ(path.find(".new"), std::string::npos) << path;
    EXPECT_FALSE(reg.findKey(RootKey::CurrentUser, kVaultKey)->index.count("SAVECOMMITTED"));
}

TEST_F(Store, LoadReadsInEnumerationOrderWhateverTheNames) {
    auto k = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    k->writeString("Favorite7", sealValue(v.key, "Favorite", recordText({"b", "", "", "", ""})));
    k->writeString("anything", sealValue(v.key, "Favorite", recordText({"a", "", "", "", ""})));
    k->writeString("Favorite1", sealValue(v.key, "Favorite", "no separator here"));
    auto g = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true);
    g->writeString("Group9", sealValue(v.key, "Group", "Zeta"));
    g->writeString("Group2", sealValue(v.key, "Group", "")); // empty name: skipped
    const std::string wrongKind = sealValue(v.key, "Favorite", "Wrong");
    g->writeString("Group3", wrongKind); // does not decrypt as a group: kept
    g->writeString("Group4", sealValue(v.key, "Group", "alpha"));
    LoadResult r = store.load(v.key);
    ASSERT_FALSE(r.failure);
    ASSERT_EQ(r.keptBookmarks.size(), 1u) << "a record without its separator is kept, not dropped";
    EXPECT_EQ(r.keptBookmarks[0].name, "Favorite1");
    EXPECT_EQ(r.keptGroups, (std::vector<StoredValue>{{"Group3", wrongKind}}));
    ASSERT_EQ(r.bookmarks.size(), 2u);
    EXPECT_EQ(r.bookmarks[0].site, "b");
    EXPECT_EQ(r.bookmarks[1].site, "a");
    EXPECT_EQ(r.groups, (std::vector<std::string>{"Zeta", "alpha"}));
    sortGroupNames(r.groups);
    EXPECT_EQ(r.groups, (std::vector<std::string>{"alpha", "Zeta"}));
}

TEST(GroupNames, SortBeyondAsciiWithoutRegardToCase) {
    std::vector<std::string> names = {"Zoo", "été", "Über", "apple", "ÉTÉ", "Ελληνικά"};
    sortGroupNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "été", "ÉTÉ", "Über", "Zoo", "Ελληνικά"}));
}

TEST_F(Store, ValuesThatDoNotDecryptAreKeptAsStoredAndTheRestIsRead) {
    StoreContents c = sample(3);
    store.save(v.key, c);
    NewVerifier other = makeVerifier("other", kFast);
    const std::string foreign = sealValue(other.key, "Favorite", recordText({"x", "", "", "", ""}));
    const std::string noRecord = sealValue(v.key, "Favorite", "no separator here");
    auto k = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    k->writeString("Favorite00001", foreign);
    k->writeString("Favorite00003", noRecord);
    auto g = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true);
    g->writeString("Group00003", "not even base64!");
    LoadResult r = store.load(v.key);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.bookmarks, (std::vector<Bookmark>{c.bookmarks[0], c.bookmarks[2]}));
    EXPECT_EQ(r.keptBookmarks, (std::vector<StoredValue>{{"Favorite00001", foreign}, {"Favorite00003", noRecord}}));
    EXPECT_EQ(r.groups, std::vector<std::string>{"Home"}) << "the groups are read too";
    EXPECT_EQ(r.keptGroups, (std::vector<StoredValue>{{"Group00003", "not even base64!"}}));

    LoadResult wrongKey = store.load(other.key);
    EXPECT_EQ(wrongKey.bookmarks, (std::vector<Bookmark>{{"x", "", "", "", ""}}));
    EXPECT_EQ(wrongKey.keptBookmarks.size(), 3u);
}

// A listing whose base64 was decoded ahead (as the log-in does while it derives the key) opens to
// exactly what a load reads, the values kept as stored included.
TEST_F(Store, AListingDecodedAheadOpensAsALoadDoes) {
    StoreContents c = sample(4);
    store.save(v.key, c);
    NewVerifier other = makeVerifier("other", kFast);
    auto k = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    k->writeString("Favorite00001", sealValue(other.key, "Favorite", recordText({"x", "", "", "", ""})));
    k->writeString("Favorite00002", "not even base64!");
    k->writeString("Favorite00003", "QUJD"); // base64, too short to be sealed
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true)
        ->writeString("Group00002", sealValue(v.key, "Favorite", "Home")); // sealed as another kind
    const LoadResult plain = store.load(v.key);
    StoredValues listed = store.readStoredValues();
    BookmarkStore::decodeStoredValues(listed);
    ASSERT_EQ(listed.decodedBookmarks.size(), listed.bookmarks.size());
    ASSERT_EQ(listed.decodedGroups.size(), listed.groups.size());
    EXPECT_EQ(listed.decodedBookmarks[2], "") << "what is not base64 decodes to nothing";
    const LoadResult decoded = BookmarkStore::openStoredValues(v.key, std::move(listed));
    EXPECT_EQ(decoded.bookmarks, (std::vector<Bookmark>{c.bookmarks[0]}));
    EXPECT_EQ(decoded.bookmarks, plain.bookmarks);
    EXPECT_EQ(decoded.keptBookmarks.size(), 3u);
    EXPECT_EQ(decoded.keptBookmarks, plain.keptBookmarks) << "kept as stored, not as decoded";
    EXPECT_EQ(decoded.groups, std::vector<std::string>{"Work"});
    EXPECT_EQ(decoded.keptGroups, plain.keptGroups);
    EXPECT_EQ(decoded.keptGroups.size(), 1u);
}

// The bookmarks opened on several threads, each a run of the listing, come out as on one: the same
// bookmarks, the same kept values, each in listing order, whether a value that does not open falls in
// the middle of a run, at its edge or fills a run alone, and whether the base64 was decoded ahead.
TEST_F(Store, AListingOpenedOnSeveralThreadsOpensAsOnOne) {
    StoreContents c = sample(23);
    store.save(v.key, c);
    NewVerifier other = makeVerifier("other", kFast);
    auto k = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    // Values that do not open, by their place in the listing.
    const std::vector<std::pair<std::size_t, std::string>> unopened = {
        {0, "not even base64!"},                                           // the first value
        {5, sealValue(other.key, "Favorite", recordText(c.bookmarks[5]))}, // another key
        {6, sealValue(v.key, "Group", recordText(c.bookmarks[6]))},        // another kind
        {11, sealValue(v.key, "Favorite", "no separator here")},           // no record
        {12, "QUJD"},                                                      // too short to be sealed
        {22, sealValue(other.key, "Favorite", "x")},                       // the last value
    };
    std::vector<StoredValue> bad;
    for (const auto& [place, data] : unopened) {
        char name[16];
        std::snprintf(name, sizeof name, "Favorite%05zu", place);
        k->writeString(name, data);
        bad.push_back({name, data});
    }
    std::vector<Bookmark> expected;
    for (std::size_t i = 0; i < c.bookmarks.size(); ++i)
        if (std::none_of(unopened.begin(), unopened.end(), [i](const auto& u) { return u.first == i; }))
            expected.push_back(c.bookmarks[i]);

    for (bool decodedAhead : {false, true})
        for (std::size_t threads : {1u, 2u, 3u, 4u, 7u, 23u, 40u}) {
            SCOPED_TRACE(std::to_string(threads) + (decodedAhead ? " threads, decoded ahead" : " threads"));
            StoredValues listed = store.readStoredValues();
            if (decodedAhead) BookmarkStore::decodeStoredValues(listed);
            const LoadResult r = BookmarkStore::openStoredValues(v.key, std::move(listed), threads);
            EXPECT_FALSE(r.failure);
            EXPECT_EQ(r.bookmarks, expected);
            EXPECT_EQ(r.keptBookmarks, bad) << "kept as stored, in listing order";
            EXPECT_EQ(r.groups, (std::vector<std::string>{"Home", "Work"}));
            EXPECT_TRUE(r.keptGroups.empty());
        }
    // The machine's own choice, and a listing that stopped part way, which keeps its failure.
    StoredValues listed = store.readStoredValues();
    listed.failure = "the listing stopped";
    const LoadResult r = BookmarkStore::openStoredValues(v.key, std::move(listed));
    EXPECT_EQ(r.failure, "the listing stopped");
    EXPECT_EQ(r.bookmarks, expected);
    EXPECT_EQ(r.keptBookmarks, bad);
}

// Kept values go back under their own names, in name order, with the new values numbered around them.
TEST_F(Store, ASaveWritesTheKeptValuesAgainUnchanged) {
    StoreContents c = sample(3);
    c.keptBookmarks = {{"Favorite00001", "kept one"}, {"Zebra", "kept two"}};
    c.keptGroups = {{"Group00002", "kept group"}};
    store.save(v.key, c);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks"),
              (std::vector<std::string>{"Favorite00000", "Favorite00001", "Favorite00002", "Favorite00003", "Zebra"}));
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups"),
              (std::vector<std::string>{"Group00002", "Group00003", "Group00004"}));
    LoadResult r = store.load(v.key);
    EXPECT_EQ(r.bookmarks, c.bookmarks);
    EXPECT_EQ(r.keptBookmarks, c.keptBookmarks);
    EXPECT_EQ(r.groups, (std::vector<std::string>{"Home", "Work"}));
    EXPECT_EQ(r.keptGroups, c.keptGroups);

    // And again, after a change, from what the load gave back.
    StoreContents next{{c.bookmarks[2]}, {"<Default>", "<All>", "Work"}, r.keptBookmarks, r.keptGroups};
    store.save(v.key, next);
    LoadResult again = store.load(v.key);
    EXPECT_EQ(again.bookmarks, next.bookmarks);
    EXPECT_EQ(again.keptBookmarks, c.keptBookmarks);
    EXPECT_EQ(again.groups, std::vector<std::string>{"Work"});
    EXPECT_EQ(again.keptGroups, c.keptGroups);
}

// A listing that fails, or a value that is not text, is a load that did not see everything.
TEST_F(Store, ALoadThatCannotSeeEveryValueSaysSo) {
    store.save(v.key, sample(3));
    for (std::size_t after : {0u, 2u, 5u}) {
        reg.failListingAfter(after);
        LoadResult r = store.load(v.key);
        ASSERT_TRUE(r.failure) << after;
        EXPECT_EQ(r.bookmarks.size(), std::min<std::size_t>(after, 3)) << after;
        EXPECT_TRUE(r.groups.empty()) << "the groups come after the bookmarks";
    }
    reg.failListingAfter(1);
    (void)store.load(v.key).failure; // the failure is armed once; the bookmarks take it
    EXPECT_FALSE(store.load(v.key).failure);

    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true)->writeDword("Group00009", 1);
    LoadResult r = store.load(v.key);
    ASSERT_TRUE(r.failure);
    EXPECT_NE(r.failure->find("Group00009"), std::string::npos) << *r.failure;
}

// A failed write at any point of a save leaves a whole store: the old one before the commit mark,
// the new one after it (completed at the next start).
TEST_F(Store, AFailedWriteAnywhereLeavesAWholeStore) {
    const StoreContents before = sample(4, "old"), after = sample(6, "new");
    MemoryRegistry probe;
    BookmarkStore probeStore(probe);
    probeStore.save(v.key, before);
    std::size_t start = probe.writes();
    probeStore.save(v.key, after);
    const std::size_t writesPerSave = probe.writes() - start;
    ASSERT_GT(writesPerSave, 10u);

    std::size_t sawOld = 0, sawNew = 0;
    for (std::size_t failAt = 0; failAt < writesPerSave; ++failAt) {
        MemoryRegistry r;
        BookmarkStore s(r);
        s.save(v.key, before);
        r.failWriteAt(failAt);
        EXPECT_THROW(s.save(v.key, after), RegistryError) << failAt;
        BookmarkStore restarted(r);
        restarted.recoverInterruptedSave();
        LoadResult got = restarted.load(v.key);
        ASSERT_TRUE(whole(got)) << failAt;
        if (got.bookmarks == before.bookmarks) {
            ++sawOld;
            EXPECT_EQ(sawNew, 0u) << "once committed, every later failure keeps the new store; at " << failAt;
        } else {
            EXPECT_EQ(got.bookmarks, after.bookmarks) << "neither old nor new at write " << failAt;
            ++sawNew;
        }
        EXPECT_EQ(got.groups, (std::vector<std::string>{"Home", "Work"}));
        // And the next save after the failure works and is whole.
        restarted.save(v.key, after);
        EXPECT_EQ(restarted.load(v.key).bookmarks, after.bookmarks);
    }
    EXPECT_EQ(sawOld, writesPerSave - 5) << "the commit mark is the sixth write from the end";
    EXPECT_GT(sawNew, 0u);
}

// The values are sealed on a second thread while the first writes them: a seal that fails at any
// value, a bookmark's or a group's, fails the save before its commit mark, and the old store stays.
TEST_F(Store, ASealThatFailsAnywhereLeavesTheOldStore) {
    const StoreContents before = sample(4, "old"), after = sample(5, "new");
    const std::size_t values = after.bookmarks.size() + 2; // and the groups "Home" and "Work"
    store.save(v.key, before);
    for (std::size_t failAt = 0; failAt < values; ++failAt) {
        SCOPED_TRACE("value " + std::to_string(failAt));
        store.beforeSeal = [failAt](std::size_t place) {
            if (place == failAt) throw std::runtime_error("sealing failed");
        };
        const std::size_t journalBefore = reg.journal().size();
        EXPECT_THROW(store.save(v.key, after), std::runtime_error);
        const std::vector<std::string> written(reg.journal().begin() + static_cast<std::ptrdiff_t>(journalBefore),
                                               reg.journal().end());
        EXPECT_EQ(std::count(written.begin(), written.end(), "Failed to set data for 'SaveCommitted'"), 0);
        store.beforeSeal = nullptr;
        LoadResult got = reload(v.key);
        EXPECT_TRUE(whole(got));
        EXPECT_EQ(got.bookmarks, before.bookmarks);
        for (const std::string& path : reg.subkeyPaths(RootKey::CurrentUser))
            EXPECT_EQ(path.find(".new"), std::string::npos) << "the next start throws the staged values away";
    }
    store.save(v.key, after);
    EXPECT_EQ(reload(v.key).bookmarks, after.bookmarks) << "a save after the failures works";
}

// A store large enough to be sealed on several threads is written in its order, and a seal that fails
// in any batch (the first, one that another thread seals, the last) fails the save before its commit mark.
TEST_F(Store, ASaveSealedOnSeveralThreadsKeepsItsOrderAndItsFailures) {
    const StoreContents before = sample(3000, "old"), after = sample(3001, "new");
    store.save(v.key, before);
    EXPECT_EQ(reload(v.key).bookmarks, before.bookmarks);
    for (const std::size_t failAt :
         {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{1500}, std::size_t{3000}, std::size_t{3002}}) {
        SCOPED_TRACE("value " + std::to_string(failAt));
        store.beforeSeal = [failAt](std::size_t place) {
            if (place == failAt) throw std::runtime_error("sealing failed");
        };
        EXPECT_THROW(store.save(v.key, after), std::runtime_error);
        store.beforeSeal = nullptr;
        EXPECT_EQ(reload(v.key).bookmarks, before.bookmarks);
    }
    store.save(v.key, after);
    const LoadResult got = reload(v.key);
    EXPECT_TRUE(whole(got));
    EXPECT_EQ(got.bookmarks, after.bookmarks);
    EXPECT_EQ(got.groups, (std::vector<std::string>{"Home", "Work"}));
}

// A save that failed at any write, followed by another save in the same run (no restart between),
// leaves exactly the second save's store.
TEST_F(Store, ASaveAfterAFailedOneInTheSameRunIsWhole) {
    const StoreContents before = sample(4, "old"), failed = sample(6, "failed"), after = sample(2, "after");
    MemoryRegistry probe;
    BookmarkStore probeStore(probe);
    probeStore.save(v.key, before);
    const std::size_t start = probe.writes();
    probeStore.save(v.key, failed);
    const std::size_t writesPerSave = probe.writes() - start;
    for (std::size_t failAt = 0; failAt < writesPerSave; ++failAt) {
        MemoryRegistry r;
        BookmarkStore s(r);
        s.save(v.key, before);
        r.failWriteAt(failAt);
        EXPECT_THROW(s.save(v.key, failed), RegistryError) << failAt;
        s.save(v.key, after);
        LoadResult got = s.load(v.key);
        EXPECT_TRUE(whole(got)) << failAt;
        EXPECT_EQ(got.bookmarks, after.bookmarks) << "nothing of the failed save is left, at " << failAt;
        EXPECT_EQ(r.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks").size(), 2u) << failAt;
    }
}

// The staging keys are on disk before the commit mark says that they are the store.
TEST_F(Store, TheStagingKeysAreFlushedBeforeTheCommitMark) {
    NewVerifier next = makeVerifier("next", kFast);
    store.save(v.key, sample(2), &next.text);
    const std::vector<std::string>& journal = reg.journal();
    auto at = [&journal](const std::string& what) {
        return static_cast<std::size_t>(std::find(journal.begin(), journal.end(), what) - journal.begin());
    };
    const std::size_t mark = at("Failed to set data for 'SaveCommitted'");
    ASSERT_LT(mark, journal.size());
    for (const char* staged :
         {"HKCU\\SOFTWARE\\KORVATH\\BOOKMARKS\\BOOKMARKS.NEW", "HKCU\\SOFTWARE\\KORVATH\\BOOKMARKS\\GROUPS.NEW"}) {
        const std::size_t flush = at(std::string("Failed to flush key ") + staged);
        EXPECT_LT(flush, mark) << staged;
        EXPECT_LT(at("Failed to set data for 'PasswordNew'"), flush) << "the new verifier goes with the flush";
        for (std::size_t i = flush + 1; i < mark; ++i)
            EXPECT_EQ(journal[i].find(staged), std::string::npos) << "written after its flush: " << journal[i];
    }
}

TEST_F(Store, AChangedPasswordAndTheStoreArriveInOneSave) {
    StoreContents c = sample(3);
    store.writeVerifier(v.text);
    store.save(v.key, c);
    NewVerifier next = makeVerifier("new password", kFast);
    StoreContents changed = c;
    changed.bookmarks.pop_back();
    for (std::size_t failAt = 0;; ++failAt) {
        MemoryRegistry r;
        BookmarkStore s(r);
        s.writeVerifier(v.text);
        s.save(v.key, c);
        r.failWriteAt(failAt);
        bool failed = false;
        try {
            s.save(next.key, changed, &next.text);
        } catch (const RegistryError&) {
            failed = true;
        }
        r.clearFailure();
        BookmarkStore restarted(r);
        restarted.recoverInterruptedSave();
        std::string verifier = restarted.readVerifier();
        // Whatever verifier is stored, its key reads the whole store.
        if (verifier == v.text) {
            EXPECT_EQ(restarted.load(v.key).bookmarks, c.bookmarks) << failAt;
        } else {
            ASSERT_EQ(verifier, next.text) << failAt;
            LoadResult got = restarted.load(next.key);
            EXPECT_TRUE(whole(got)) << failAt;
            EXPECT_EQ(got.bookmarks, changed.bookmarks) << failAt;
        }
        if (!failed) break;
    }
}

TEST_F(Store, AppendAddsOneValueAfterTheStoredOnes) {
    StoreContents c = sample(3);
    store.save(v.key, c);
    const std::size_t writes = reg.writes();
    const Bookmark added{"http://added/", "New", "", "", "Home"};
    ASSERT_TRUE(store.append(v.key, {&added, 1}));
    EXPECT_EQ(reg.writes(), writes + 1) << "one value write";
    c.bookmarks.push_back(added);
    LoadResult r = store.load(v.key);
    EXPECT_EQ(r.bookmarks, c.bookmarks);
    EXPECT_EQ(r.groups, (std::vector<std::string>{"Home", "Work"}));
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks").back(), "Favorite00003");

    // A failed append leaves the store as it was.
    reg.failWriteAt(0);
    EXPECT_THROW((void)store.append(v.key, {&added, 1}), RegistryError);
    EXPECT_EQ(store.load(v.key).bookmarks, c.bookmarks);
}

TEST_F(Store, AppendLeavesToAWholeSaveWhatItCannotPlace) {
    MemoryRegistry empty;
    EXPECT_FALSE(BookmarkStore(empty).append(v.key, std::vector<Bookmark>{{"x", "", "", "", ""}})) << "no store yet";

    StoreContents c = sample(2);
    store.save(v.key, c);
    auto live = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", false);
    live->deleteValue("Favorite00000"); // one value left, and it is numbered 1
    EXPECT_FALSE(store.append(v.key, std::vector<Bookmark>{{"x", "", "", "", ""}})) << "the next number is taken";

    store.save(v.key, c);
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks.new", true);
    EXPECT_FALSE(store.append(v.key, std::vector<Bookmark>{{"x", "", "", "", ""}})) << "an interrupted save is pending";

    MemoryRegistry big;
    BookmarkStore bigStore(big);
    auto k = big.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    big.openKey(RootKey::CurrentUser, kVaultKey, true);
    for (int i = 0; i < 99999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Favorite%05d", i);
        k->writeString(name, "x");
    }
    EXPECT_TRUE(bigStore.append(v.key, std::vector<Bookmark>{{"s", "", "", "", ""}}))
        << "the 100,000th value still has five digits";
    EXPECT_FALSE(bigStore.append(v.key, std::vector<Bookmark>{{"s", "", "", "", ""}}))
        << "the 100,001st needs six: a whole save";
}

// Many bookmarks appended at once: the store before the append or after it, whole, whatever write
// fails or wherever the run is killed.
TEST_F(Store, AppendOfManyIsWholeOrNothing) {
    const StoreContents c = sample(3);
    const std::vector<Bookmark> added = sample(4, "-added").bookmarks;
    const std::string live = "Software\\Korvath\\Bookmarks\\Bookmarks";
    std::size_t writesOfAnAppend = 0;
    {
        store.save(v.key, c);
        const std::size_t before = reg.writes();
        ASSERT_TRUE(store.append(v.key, added));
        writesOfAnAppend = reg.writes() - before;
        std::vector<Bookmark> all = c.bookmarks;
        all.insert(all.end(), added.begin(), added.end());
        EXPECT_EQ(store.load(v.key).bookmarks, all);
        EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, live).back(), "Favorite00006");
        EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString(kAppendPendingValue), std::nullopt);
        // The mark reaches the disk before the first value, and the values before the mark goes.
        const std::vector<std::string>& journal = reg.journal();
        const auto at = [&](const std::string& what) {
            return static_cast<std::size_t>(
                std::find(journal.end() - static_cast<std::ptrdiff_t>(writesOfAnAppend), journal.end(), what) -
                journal.begin());
        };
        EXPECT_LT(at("Failed to flush key HKCU\\SOFTWARE\\KORVATH\\BOOKMARKS"),
                  at("Failed to set data for 'Favorite00003'"));
        EXPECT_LT(at("Failed to flush key HKCU\\SOFTWARE\\KORVATH\\BOOKMARKS\\BOOKMARKS"),
                  at("Failed to delete value 'AppendPending'"));
    }
    for (const bool killed : {false, true})
        for (std::size_t failAt = 0; failAt + 1 < writesOfAnAppend; ++failAt) {
            SCOPED_TRACE((killed ? "killed at write " : "write failed: ") + std::to_string(failAt));
            MemoryRegistry r;
            BookmarkStore s(r);
            s.save(v.key, c);
            // Killed: no write from there on reaches the registry, the append's own undoing neither.
            r.failWriteAt(failAt, killed ? 1000 : 1);
            EXPECT_THROW((void)s.append(v.key, added), RegistryError);
            r.clearFailure();
            if (!killed) {
                EXPECT_EQ(s.load(v.key).bookmarks, c.bookmarks) << "the failed append undid itself";
                EXPECT_EQ(r.openKey(RootKey::CurrentUser, kVaultKey, false)->readString(kAppendPendingValue),
                          std::nullopt);
            }
            BookmarkStore restarted(r);
            restarted.recoverInterruptedSave();
            EXPECT_EQ(restarted.load(v.key).bookmarks, c.bookmarks);
            EXPECT_EQ(r.valueNames(RootKey::CurrentUser, live).size(), 3u);
            EXPECT_TRUE(restarted.append(v.key, added)) << "a later append finds the store as it was";
        }
}

TEST_F(Store, AppendOfManyLeavesAKeptValuesNameAlone) {
    StoreContents c = sample(2);
    store.save(v.key, c);
    // A value that does not open, kept under a name that the third appended bookmark would take.
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", false)
        ->writeString("Favorite00005", "kept");
    const std::size_t writes = reg.writes();
    EXPECT_FALSE(store.append(v.key, sample(3, "-added").bookmarks));
    EXPECT_EQ(reg.writes(), writes) << "nothing written";

    // A mark that names nothing append wrote is dropped, and the stored values stay.
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, false);
    vault->writeString(kAppendPendingValue, "not a mark");
    EXPECT_FALSE(store.append(v.key, sample(3, "-added").bookmarks)) << "a pending mark leaves it to a whole save";
    store.recoverInterruptedSave();
    EXPECT_EQ(vault->readString(kAppendPendingValue), std::nullopt);
    EXPECT_EQ(store.load(v.key).bookmarks, c.bookmarks);
    EXPECT_EQ(store.load(v.key).keptBookmarks.size(), 1u);
}

TEST_F(Store, LastGroupIsSealedUnderTheStoreKey) {
    EXPECT_EQ(store.readLastGroup(v.key), std::nullopt);
    store.writeLastGroup(v.key, "Work");
    EXPECT_EQ(store.readLastGroup(v.key), "Work");
    auto raw = reg.openKey(RootKey::CurrentUser, "Software\\zov", false)->readString("Lug");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->find("Work"), std::string::npos);
    EXPECT_EQ(store.readLastGroup(makeVerifier("other", kFast).key), std::nullopt);
}

// The earlier versions wrote their scrambled bytes through the A functions in the system's code page;
// the registry gives them back as text (here UTF-8, as our registry layer reads it).
std::string asOldVersionWroteIt(std::string_view bytes) { return systemCodePageToUtf8(bytes); }

// A store of an earlier version, with a marker that the reader does not know in advance.
TEST_F(Store, OldStoresAreReadWithTheMarkerOfTheirVerifier) {
    const char marker = '\x9e';
    const std::string password = "oldpass";
    const std::string oldVerifier = scrambletext(password, password, marker);
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", asOldVersionWroteIt(oldVerifier));
    auto k = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    auto put = [&](RegistryKey& key, const char* name, const std::string& text) {
        key.writeString(name, asOldVersionWroteIt(scrambletext(text, oldVerifier, marker)));
    };
    put(*k, "Favorite0", "http://a/|||A&&&ann@@@pw***Work");
    put(*k, "Favorite1", "http://b/|||B&&&@@@***");
    put(*reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true), "Group2", "Work");
    put(*reg.openKey(RootKey::CurrentUser, "Software\\zov", true), "Lug", "Work");
    const std::string storedVerifier = *reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("Password");

    EXPECT_FALSE(isCurrentVerifier(store.readVerifier()));
    EXPECT_EQ(BookmarkStore::legacyMarker(storedVerifier, "wrongpw"), std::nullopt);
    EXPECT_EQ(BookmarkStore::legacyMarker(storedVerifier, "oldpasX"), std::nullopt);
    auto found = BookmarkStore::legacyMarker(storedVerifier, password);
    ASSERT_EQ(found, marker);
    LoadResult r = store.loadLegacy(storedVerifier, *found);
    ASSERT_TRUE(whole(r));
    EXPECT_EQ(r.bookmarks,
              (std::vector<Bookmark>{{"http://a/", "A", "ann", "pw", "Work"}, {"http://b/", "B", "", "", ""}}));
    EXPECT_EQ(r.groups, std::vector<std::string>{"Work"});
    EXPECT_EQ(store.readLegacyLastGroup(storedVerifier, marker), "Work");
}

// Bytes above 127 in the password and the texts: scrambled as the code page's bytes, they come back
// exactly, and the texts are read as UTF-8.
TEST_F(Store, OldStoresWithCodePageBytesOpenAndReadAsUtf8) {
    const char marker = 'M';
    // What an earlier version held: the texts in the system's code page.
    const std::string password = utf8ToSystemCodePage("mötley€");
    ASSERT_EQ(password, "m\xf6tley\x80");
    const std::string oldVerifier = scrambletext(password, password, marker);
    auto scrambled = [&](const char* text) {
        return asOldVersionWroteIt(scrambletext(utf8ToSystemCodePage(text), oldVerifier, marker));
    };
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", asOldVersionWroteIt(oldVerifier));
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true)
        ->writeString("Favorite0", scrambled("http://café.example/|||Café&&&Jürgen@@@pwé***Grüße"));
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true)
        ->writeString("Group2", scrambled("Grüße"));
    reg.openKey(RootKey::CurrentUser, "Software\\zov", true)->writeString("Lug", scrambled("Grüße"));
    const std::string storedVerifier = *reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("Password");

    EXPECT_EQ(BookmarkStore::legacyMarker(storedVerifier, "motley€"), std::nullopt);
    ASSERT_EQ(BookmarkStore::legacyMarker(storedVerifier, "mötley€"), marker);
    LoadResult r = store.loadLegacy(storedVerifier, marker);
    ASSERT_TRUE(whole(r));
    EXPECT_EQ(r.bookmarks, (std::vector<Bookmark>{{"http://café.example/", "Café", "Jürgen", "pwé", "Grüße"}}));
    EXPECT_EQ(r.groups, std::vector<std::string>{"Grüße"});
    EXPECT_EQ(store.readLegacyLastGroup(storedVerifier, marker), "Grüße");
}

} // namespace
} // namespace ql
