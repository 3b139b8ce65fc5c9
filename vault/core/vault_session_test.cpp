#include "vault_session.h"

#include "scrambler.h"

#include <platform/memory/memory_registry.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace ql {
namespace {

const KdfParams kFast{64, 1, 1};
const std::string kBookmarks = "Software\\Korvath\\Bookmarks\\Bookmarks";
const std::string kGroups = "Software\\Korvath\\Bookmarks\\Groups";

StoreContents contents(int n, const std::string& tag) {
    StoreContents c;
    for (int i = 0; i < n; ++i)
        c.bookmarks.push_back({"http://" + tag + std::to_string(i) + "/", tag, "user", "pw", i % 2 ? "Work" : ""});
    c.groupRows = {"<Default>", "<All>", "Work"};
    return c;
}

class Session : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cryptoInit(); }

    // A new run of the program over the same registry.
    static std::unique_ptr<VaultSession> restart(MemoryRegistry& reg) {
        auto s = std::make_unique<VaultSession>(reg, kFast);
        s->open();
        return s;
    }
    // A run that stored a first password and then the contents.
    static std::unique_ptr<VaultSession> started(MemoryRegistry& reg, const StoreContents& c) {
        auto s = restart(reg);
        EXPECT_EQ(s->storeFirstPassword("old password"), std::nullopt);
        s->save(c);
        return s;
    }
};

// The lock forgets the key: nothing is saved or read under it until a right password, after which
// the store is read again whole.
TEST_F(Session, ALockForgetsTheKeyAndTheNextRightPasswordReadsTheStoreAgain) {
    MemoryRegistry reg;
    const StoreContents c = contents(3, "kept");
    auto s = started(reg, c);
    s->setLastGroup("Work");
    ASSERT_EQ(s->lastGroup(), "Work");
    s->lock();
    EXPECT_FALSE(s->loaded());
    EXPECT_TRUE(s->holds(0, {})) << "nothing of the store is held to be lost";
    EXPECT_EQ(s->lastGroup(), std::nullopt) << "no key to open it with";
    const std::size_t writes = reg.writes();
    s->save(contents(1, "lost"));
    s->setLastGroup("");
    EXPECT_EQ(reg.writes(), writes) << "nothing written without the key";
    EXPECT_FALSE(s->verifier().empty()) << "the verifier stays: the password can be checked";

    EXPECT_EQ(s->checkPassword("wrong password"), VaultSession::Check::Wrong);
    EXPECT_FALSE(s->loaded());
    ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
    const VaultSession::Loaded again = s->load();
    EXPECT_EQ(again.bookmarks, c.bookmarks);
    EXPECT_EQ(again.groupRows, c.groupRows);
    EXPECT_EQ(s->lastGroup(), "Work");
    EXPECT_TRUE(s->loaded());
    EXPECT_TRUE(s->holds(c.bookmarks.size(), c.groupRows));
}

TEST_F(Session, TheStoreHoldsTheListsUntilASaveFailsOrAGroupIsAdded) {
    MemoryRegistry reg;
    const StoreContents a = contents(2, "a"), b = contents(3, "b");
    auto s = started(reg, a);
    EXPECT_TRUE(s->holds(2, a.groupRows));
    EXPECT_FALSE(s->holds(3, a.groupRows)) << "a bookmark more";
    std::vector<std::string> withNew = a.groupRows;
    withNew.push_back("New");
    EXPECT_FALSE(s->holds(2, withNew)) << "a group added";
    reg.failWriteAt(0);
    EXPECT_THROW(s->save(b), RegistryError);
    EXPECT_FALSE(s->holds(3, b.groupRows));
    s->save(b);
    EXPECT_TRUE(s->holds(3, b.groupRows));
}

// A change of password that fails at any write, followed by a save in the same run, leaves a vault
// that exactly one of the two passwords opens, with every bookmark of the last save.
TEST_F(Session, AFailedChangeOfPasswordThenASaveNeverLosesTheVault) {
    const StoreContents before = contents(3, "before"), during = contents(4, "during");
    std::size_t writesOfAChange = 0;
    {
        MemoryRegistry probe;
        auto s = started(probe, before);
        const std::size_t start = probe.writes();
        s->changePassword("new password", during);
        writesOfAChange = probe.writes() - start;
    }
    ASSERT_GT(writesOfAChange, 10u);

    enum class Then { Save, SaveAdded };
    for (Then then : {Then::Save, Then::SaveAdded}) {
        std::size_t keptOld = 0, tookNew = 0;
        for (std::size_t failAt = 0; failAt < writesOfAChange; ++failAt) {
            SCOPED_TRACE("write " + std::to_string(failAt) + (then == Then::Save ? ", then a save" : ", then an add"));
            MemoryRegistry reg;
            auto s = started(reg, before);
            reg.failWriteAt(failAt);
            EXPECT_THROW(s->changePassword("new password", during), RegistryError);
            StoreContents after = during;
            after.bookmarks.push_back({"http://after/", "added after the failure", "", "", ""});
            if (then == Then::Save)
                s->save(after);
            else
                s->saveAdded(after.bookmarks, after.groupRows);
            const std::string inForce = s->verifier();

            auto fresh = restart(reg);
            EXPECT_EQ(fresh->verifier(), inForce) << "the run and the next agree on the verifier";
            const bool oldOpens = fresh->checkPassword("old password") == VaultSession::Check::Right;
            const bool newOpens = fresh->checkPassword("new password") == VaultSession::Check::Right;
            ASSERT_NE(oldOpens, newOpens) << "exactly one password opens the vault";
            (oldOpens ? keptOld : tookNew)++;
            VaultSession::Loaded loaded = fresh->load();
            EXPECT_FALSE(loaded.failure);
            EXPECT_EQ(loaded.unreadableBookmarks + loaded.unreadableGroups, 0u);
            EXPECT_EQ(loaded.bookmarks, after.bookmarks);
            EXPECT_EQ(loaded.groupRows, after.groupRows);
        }
        EXPECT_GT(keptOld, 0u) << "failures before the commit mark keep the old password";
        EXPECT_GT(tookNew, 0u) << "failures after it bring in the new one";
    }
}

// An old-form store is written again in the current form at its first login; when that fails at any
// write, the next save finishes it, and the password opens every bookmark either way.
TEST_F(Session, AnOldStoreWhoseConversionFailsIsConvertedByTheNextSave) {
    const std::string oldVerifier = scrambletext("old password", "old password", 'M');
    // The scrambled bytes as the registry gives back what an earlier version wrote in the system's code page.
    auto scrambled = [&oldVerifier](const char* text) {
        return systemCodePageToUtf8(scrambletext(text, oldVerifier, 'M'));
    };
    auto seed = [&](MemoryRegistry& reg) {
        reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", systemCodePageToUtf8(oldVerifier));
        auto k = reg.openKey(RootKey::CurrentUser, kBookmarks, true);
        k->writeString("Favorite0", scrambled("http://a/|||A&&&@@@***Work"));
        k->writeString("Favorite1", scrambled("http://b/|||B&&&@@@***"));
        k->writeString("Favorite2", "not scrambled with this key");
        reg.openKey(RootKey::CurrentUser, kGroups, true)->writeString("Group2", scrambled("Work"));
    };
    const std::vector<Bookmark> expected{{"http://a/", "A", "", "", "Work"}, {"http://b/", "B", "", "", ""}};
    std::size_t writesOfAConversion = 0;
    {
        MemoryRegistry probe;
        seed(probe);
        auto s = restart(probe);
        ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
        const std::size_t start = probe.writes();
        VaultSession::Loaded loaded = s->load();
        EXPECT_FALSE(loaded.conversionFailure);
        EXPECT_EQ(loaded.bookmarks, expected);
        EXPECT_EQ(loaded.unreadableBookmarks, 1u);
        writesOfAConversion = probe.writes() - start;
    }
    for (std::size_t failAt = 0; failAt < writesOfAConversion; ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt));
        MemoryRegistry reg;
        seed(reg);
        auto s = restart(reg);
        ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
        reg.failWriteAt(failAt);
        VaultSession::Loaded loaded = s->load();
        EXPECT_EQ(loaded.bookmarks, expected);
        s->save(StoreContents{loaded.bookmarks, loaded.groupRows, {}, {}});
        auto fresh = restart(reg);
        EXPECT_TRUE(isCurrentVerifier(fresh->verifier())) << "converted by the save at the latest";
        ASSERT_EQ(fresh->checkPassword("old password"), VaultSession::Check::Right);
        VaultSession::Loaded again = fresh->load();
        EXPECT_EQ(again.bookmarks, expected);
        EXPECT_EQ(again.unreadableBookmarks, 1u) << "the value that was never readable is kept";
        EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kBookmarks, false)->readString("Favorite2"),
                  "not scrambled with this key");
    }
}

TEST_F(Session, PasswordChecks) {
    MemoryRegistry reg;
    { auto s = started(reg, contents(1, "a")); }
    auto s = restart(reg);
    EXPECT_EQ(s->checkPassword("wrong password"), VaultSession::Check::Wrong);
    EXPECT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);

    const std::string good = s->verifier();
    struct Case {
        std::string verifier;
        VaultSession::Check expected;
    };
    const std::vector<Case> cases = {
        {good.substr(0, good.size() - 6), VaultSession::Check::Damaged},   // the check cut short
        {"QV2$argon2id$m=64,t=1$AAAA$AAAA", VaultSession::Check::Damaged}, // a parameter missing
        {"QV2$something else", VaultSession::Check::Damaged},
        {systemCodePageToUtf8(scrambletext("old password", "old password", 'M')), VaultSession::Check::Right}, // old
        {systemCodePageToUtf8(scrambletext("other", "other", 'M')), VaultSession::Check::Wrong},
        {"", VaultSession::Check::Wrong}, // none stored: no login
    };
    for (const Case& c : cases) {
        reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", c.verifier);
        auto run = restart(reg);
        EXPECT_EQ(run->checkPassword("old password"), c.expected) << c.verifier;
    }
}

// Copies every value of from into to, as a user would with "reg copy".
void copyValues(MemoryRegistry& reg, const std::string& from, const std::string& to) {
    auto target = reg.openKey(RootKey::CurrentUser, to, true);
    reg.openKey(RootKey::CurrentUser, from, false)
        ->forEachValue(
            [&](const std::string& name, const std::optional<std::string>& data) { target->writeString(name, *data); });
}

// A first run over stored values moves them aside; copying them back with their verifier restores them.
TEST_F(Session, AFirstRunSetsAsideWhatItFindsAndPuttingItBackRestoresIt) {
    MemoryRegistry reg;
    const StoreContents old = contents(3, "old");
    std::string oldVerifier;
    {
        auto s = started(reg, old);
        s->setLastGroup("Work");
        oldVerifier = s->verifier();
    }
    const std::vector<std::string> oldNames = reg.valueNames(RootKey::CurrentUser, kBookmarks);
    auto vaultKey = [&reg] { return reg.openKey(RootKey::CurrentUser, kVaultKey, true); };
    for (const std::string expected : {"Set aside 1", "Set aside 2"}) {
        SCOPED_TRACE(expected);
        if (expected == "Set aside 1")
            vaultKey()->writeString("Password", ""); // an empty verifier, then none at all
        else
            vaultKey()->deleteValue("Password");
        auto first = restart(reg);
        ASSERT_TRUE(first->verifier().empty());
        const auto aside = first->storeFirstPassword("sample password");
        ASSERT_EQ(aside, expected);
        first->save(contents(1, "sample"));

        const std::string asideKey = std::string(kVaultKey) + "\\" + *aside;
        auto kept = reg.openKey(RootKey::CurrentUser, asideKey, false);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->readString("Password"), "") << "the verifier there was";
        EXPECT_TRUE(kept->readString("Lug"));
        EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, asideKey + "\\Bookmarks"), oldNames) << "in their order";
        EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kBookmarks).size(), 1u) << "only the sample";
        EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kZovKey, false)->readString("Lug"), std::nullopt);
        auto again = restart(reg);
        ASSERT_EQ(again->checkPassword("sample password"), VaultSession::Check::Right);
        EXPECT_EQ(again->load().bookmarks, contents(1, "sample").bookmarks);

        // The way back: the set-aside values copied back, the old verifier (from a backup, say) and the
        // last group put back.
        reg.deleteKey(RootKey::CurrentUser, kBookmarks);
        reg.deleteKey(RootKey::CurrentUser, kGroups);
        copyValues(reg, asideKey + "\\Bookmarks", kBookmarks);
        copyValues(reg, asideKey + "\\Groups", kGroups);
        vaultKey()->writeString("Password", oldVerifier);
        reg.openKey(RootKey::CurrentUser, kZovKey, true)->writeString("Lug", *kept->readString("Lug"));
        auto back = restart(reg);
        ASSERT_EQ(back->checkPassword("old password"), VaultSession::Check::Right);
        VaultSession::Loaded loaded = back->load();
        EXPECT_EQ(loaded.bookmarks, old.bookmarks);
        EXPECT_EQ(loaded.groupRows, old.groupRows);
        EXPECT_EQ(back->lastGroup(), "Work");
    }

    MemoryRegistry empty;
    auto s = restart(empty);
    EXPECT_EQ(s->storeFirstPassword("sample password"), std::nullopt) << "nothing found, nothing set aside";
    EXPECT_FALSE(empty.keyExists(RootKey::CurrentUser, std::string(kVaultKey) + "\\Set aside 1"));
}

// A value that could not be copied exactly stops the first run before anything changes.
TEST_F(Session, AFirstRunThatCannotSetAsideChangesNothing) {
    MemoryRegistry reg;
    reg.openKey(RootKey::CurrentUser, kBookmarks, true)->writeString("Favorite00000", "sealed");
    reg.openKey(RootKey::CurrentUser, kBookmarks, true)->writeDword("Favorite00001", 7);
    auto s = restart(reg);
    EXPECT_THROW((void)s->storeFirstPassword("sample password"), RegistryError);
    EXPECT_FALSE(s->loaded());
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kBookmarks).size(), 2u);
    EXPECT_TRUE(s->verifier().empty());
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("Password"), std::nullopt);
    EXPECT_FALSE(reg.keyExists(RootKey::CurrentUser, std::string(kVaultKey) + "\\Set aside 1"));
}

// Values that do not decrypt survive the one-value append and the whole save alike.
TEST_F(Session, KeptValuesSurviveEveryKindOfSave) {
    MemoryRegistry reg;
    StoreContents c = contents(2, "a");
    { auto s = started(reg, c); }
    reg.openKey(RootKey::CurrentUser, kBookmarks, true)->writeString("Favorite00002", "damaged");
    auto s = restart(reg);
    ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
    VaultSession::Loaded loaded = s->load();
    EXPECT_EQ(loaded.unreadableBookmarks, 1u);
    c.bookmarks.push_back({"http://added/", "", "", "", ""});
    const std::size_t writes = reg.writes();
    s->saveAdded(c.bookmarks, c.groupRows);
    EXPECT_EQ(reg.writes(), writes + 1) << "still one value write";
    c.bookmarks.erase(c.bookmarks.begin());
    s->save(c);
    auto fresh = restart(reg);
    ASSERT_EQ(fresh->checkPassword("old password"), VaultSession::Check::Right);
    VaultSession::Loaded again = fresh->load();
    EXPECT_EQ(again.bookmarks, c.bookmarks);
    EXPECT_EQ(again.unreadableBookmarks, 1u);
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kBookmarks, false)->readString("Favorite00002"), "damaged");
}

// The stored values are listed while the password's key is derived. A listing that fails there is a
// load that did not see everything, whatever the check: a wrong password's listing is not kept.
TEST_F(Session, AListingThatFailsDuringTheCheckIsAFailedLoad) {
    const StoreContents c = contents(3, "a");
    struct Case {
        std::size_t failAfter;
        const char* before; // a password checked first, while the listing fails
        bool whole;
    };
    const std::vector<Case> cases = {
        {0, nullptr, false}, {2, nullptr, false}, {5, nullptr, false}, {0, "wrong password", true}};
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.failAfter) + (t.before ? ", after a wrong password" : ""));
        MemoryRegistry reg;
        { auto s = started(reg, c); }
        auto s = restart(reg);
        reg.failListingAfter(t.failAfter);
        if (t.before) {
            EXPECT_EQ(s->checkPassword(t.before), VaultSession::Check::Wrong);
        }
        ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
        reg.clearFailure(); // the load reads what the check listed
        VaultSession::Loaded loaded = s->load();
        EXPECT_EQ(loaded.failure.has_value(), !t.whole);
        const std::size_t seen = t.whole ? 3 : std::min<std::size_t>(t.failAfter, 3);
        EXPECT_EQ(loaded.bookmarks, std::vector<Bookmark>(c.bookmarks.begin(), c.bookmarks.begin() + seen));
        if (t.whole) continue;
        const std::size_t writes = reg.writes();
        EXPECT_THROW(s->save(contents(1, "changed")), SaveBlocked);
        EXPECT_EQ(reg.writes(), writes);
    }
}

// The work given to a load runs once, on the loading thread, before the lists are made: while the
// values read at the check are opened, or before an old-form store is read. The load gives what it
// gives without it.
TEST_F(Session, ALoadRunsItsMeanwhileOnceOnItsOwnThread) {
    const StoreContents c = contents(700, "a");
    MemoryRegistry reg;
    { auto s = started(reg, c); }
    reg.openKey(RootKey::CurrentUser, kBookmarks, true)->writeString("Favorite00350", "not sealed");
    const auto loadOnce = [&](bool withMeanwhile) {
        auto s = restart(reg);
        EXPECT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
        int runs = 0;
        std::thread::id ranOn;
        const std::size_t writes = reg.writes();
        VaultSession::Loaded loaded = withMeanwhile ? s->load([&] {
            ++runs;
            ranOn = std::this_thread::get_id();
            EXPECT_EQ(reg.writes(), writes) << "before any save";
        })
                                                    : s->load();
        EXPECT_EQ(runs, withMeanwhile ? 1 : 0);
        if (withMeanwhile) {
            EXPECT_EQ(ranOn, std::this_thread::get_id());
        }
        return loaded;
    };
    const VaultSession::Loaded plain = loadOnce(false), meanwhile = loadOnce(true);
    EXPECT_EQ(meanwhile.bookmarks, plain.bookmarks);
    EXPECT_EQ(meanwhile.bookmarks.size(), 699u);
    EXPECT_EQ(meanwhile.groupRows, plain.groupRows);
    EXPECT_EQ(meanwhile.unreadableBookmarks, 1u);
    EXPECT_FALSE(meanwhile.failure);

    // An old-form store: meanwhile runs before it is read and written in the current form.
    MemoryRegistry old;
    const std::string oldVerifier = scrambletext("old password", "old password", 'M');
    old.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", systemCodePageToUtf8(oldVerifier));
    old.openKey(RootKey::CurrentUser, kBookmarks, true)
        ->writeString("Favorite0", systemCodePageToUtf8(scrambletext("http://a/|||A&&&@@@***", oldVerifier, 'M')));
    auto s = restart(old);
    ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
    const std::size_t writes = old.writes();
    std::size_t writesSeen = 0;
    int runs = 0;
    const VaultSession::Loaded loaded = s->load([&] {
        ++runs;
        writesSeen = old.writes();
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(writesSeen, writes) << "before the store is written in the current form";
    EXPECT_GT(old.writes(), writes);
    EXPECT_EQ(loaded.bookmarks, (std::vector<Bookmark>{{"http://a/", "A", "", "", ""}}));
}

// A save interrupted after its commit mark is completed by the read during the check, also when the
// start of the run could not complete it; the load then sees the new store.
TEST_F(Session, TheCheckCompletesAnInterruptedSaveBeforeItLists) {
    const StoreContents before = contents(2, "before"), after = contents(3, "after");
    MemoryRegistry reg;
    { auto s = started(reg, before); }
    // The writes of such a save up to its commit mark, counted in a registry of its own.
    std::size_t throughMark = 0;
    {
        MemoryRegistry probe;
        auto p = started(probe, before);
        const std::size_t start = probe.journal().size();
        p->save(after);
        const auto& journal = probe.journal();
        const auto mark = std::find(journal.begin() + static_cast<std::ptrdiff_t>(start), journal.end(),
                                    "Failed to set data for 'SaveCommitted'");
        ASSERT_NE(mark, journal.end());
        throughMark = static_cast<std::size_t>(mark - journal.begin()) - start + 1;
    }
    {
        auto s = restart(reg);
        ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
        (void)s->load();
        reg.failWriteAt(throughMark); // the first write after the mark
        EXPECT_THROW(s->save(after), RegistryError);
    }
    ASSERT_TRUE(reg.keyExists(RootKey::CurrentUser, kBookmarks + ".new")) << "the save stopped after its mark";
    reg.failWriteAt(0); // the start's completion fails
    auto s = restart(reg);
    reg.clearFailure();
    ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
    EXPECT_FALSE(reg.keyExists(RootKey::CurrentUser, kBookmarks + ".new"));
    VaultSession::Loaded loaded = s->load();
    EXPECT_FALSE(loaded.failure);
    EXPECT_EQ(loaded.bookmarks, after.bookmarks);
}

TEST_F(Session, NothingIsSavedBeforeTheStoreIsOpen) {
    MemoryRegistry reg;
    { auto s = started(reg, contents(2, "a")); }
    auto s = restart(reg);
    const std::size_t writes = reg.writes();
    s->save(contents(0, "empty"));
    EXPECT_EQ(reg.writes(), writes);
    EXPECT_THROW(s->changePassword("new password", contents(0, "empty")), std::runtime_error);
    EXPECT_EQ(reg.writes(), writes);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The cost of each new verifier comes from the calibration, asked once per verifier; a verifier
// already stored keeps its own cost through logins and saves.
TEST(SessionCost, NewVerifiersAreCalibratedAndAStoredOneKeepsItsCost) {
    cryptoInit();
    MemoryRegistry reg;
    int asked = 0;
    const KdfCalibration calibrate = [&asked] {
        ++asked;
        return KdfParams{64, 7, 1};
    };
    {
        VaultSession s(reg, KdfParams{64, 1, 1}, calibrate);
        s.open();
        ASSERT_EQ(s.storeFirstPassword("first password"), std::nullopt);
        EXPECT_EQ(asked, 1);
        EXPECT_NE(s.verifier().find("$m=64,t=7,p=1$"), std::string::npos) << s.verifier();
        s.save(contents(2, "a"));
        s.changePassword("second password", contents(2, "a"));
        EXPECT_EQ(asked, 2);
        EXPECT_NE(s.verifier().find("$m=64,t=7,p=1$"), std::string::npos);
    }
    // A store whose verifier was made at another cost: it keeps it.
    MemoryRegistry older;
    {
        VaultSession s(older, KdfParams{64, 4, 1});
        s.open();
        ASSERT_EQ(s.storeFirstPassword("old password"), std::nullopt);
        s.save(contents(3, "b"));
    }
    const std::string stored = BookmarkStore(older).readVerifier();
    ASSERT_NE(stored.find("$m=64,t=4,p=1$"), std::string::npos);
    asked = 0;
    VaultSession s(older, KdfParams{64, 1, 1}, calibrate);
    s.open();
    ASSERT_EQ(s.checkPassword("old password"), VaultSession::Check::Right);
    EXPECT_EQ(s.load().bookmarks.size(), 3u);
    s.save(contents(4, "b"));
    EXPECT_EQ(BookmarkStore(older).readVerifier(), stored);
    EXPECT_EQ(asked, 0) << "no new verifier, no calibration";
}

} // namespace
} // namespace ql
