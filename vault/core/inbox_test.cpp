/*
 * Runs the capture inbox against an in-memory registry, from sealing a page in a locked vault to
 * opening it after the unlock. The fixture's session and inbox work on one registry, so what a
 * test checks has passed through stored values, and restart stands for a new run of the program.
 * Several tests make a chosen write fail, clear the failure and then check that the registry holds
 * either the state before or the state after, with the waiting page still readable. The remaining
 * tests cover damaged values, backups, forgetting the vault, the choice of group and duplicate
 * mark, and the page text itself.
 */
#include "inbox.h"

#include "backup.h"
#include "base64.h"
#include "vault_session.h"

#include <platform/memory/memory_registry.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

const KdfParams kFast{64, 1, 1};
// Both paths are written out in full, so moving the stored data elsewhere makes these tests fail.
const std::string kInboxPath = "Software\\Korvath\\Bookmarks\\Inbox";
const std::string kCapturePath = "Software\\Korvath\\Bookmarks\\Capture";

// The two built-in rows come first, as in the group selector, and the groups passed in follow
// them.
StoreContents bare(std::vector<Bookmark> bookmarks = {}, const std::vector<std::string>& groups = {}) {
    StoreContents c;
    c.bookmarks = std::move(bookmarks);
    c.groupRows = {"<Default>", "<All>"};
    c.groupRows.insert(c.groupRows.end(), groups.begin(), groups.end());
    return c;
}

class Inbox : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the crypto library is
    // ready for each of them.
    static void SetUpTestSuite() { cryptoInit(); }

    // Only what the registry holds carries over to the new session; a password checked in an
    // earlier session does not unlock this one.
    static std::unique_ptr<VaultSession> restart(MemoryRegistry& reg) {
        auto s = std::make_unique<VaultSession>(reg, kFast);
        s->open();
        return s;
    }
    // A first run with a password and one bookmark, then a new run that has not been unlocked yet.
    std::unique_ptr<VaultSession> firstRunThenRestart(const std::string& password = "old password") {
        // The first session stores the password and saves, which leaves a capture pair behind. The
        // session returned has only been opened, so it is still locked while the tests deposit
        // pages.
        auto first = restart(reg);
        EXPECT_EQ(first->storeFirstPassword(password), std::nullopt);
        first->save(bare({{"http://kept.example/", "Kept", "user", "pw", ""}}, {"Work"}));
        return restart(reg);
    }
    // Every text stored anywhere in the registry, names and data.
    std::string everythingStored() const { return reg.everyText(RootKey::CurrentUser); }

    // Declared before inbox because members are initialized in this order and inbox keeps a
    // reference to reg.
    MemoryRegistry reg;
    CaptureInbox inbox{reg};
};

TEST_F(Inbox, APageCapturedBeforeTheFirstUnlockOpensAtTheUnlockAndIsNotStoredInTheClear) {
    auto s = firstRunThenRestart();
    ASSERT_TRUE(inbox.canSeal()) << "the first run made the pair";
    // The second and third pages differ in the kind of group: not known at the capture, and known
    // but empty. They have to come back as different values, nullopt and "".
    const std::vector<InboxPage> pages = {
        {"http://secret.example/path?q=1", "A | title & 100% *", std::string("Work")},
        {"https://other.example/", "Other", std::nullopt},
        {"https://third.example/", "", std::string("")},
        // Separators of the record text, control characters and text beyond ASCII come back as they went.
        {"http://grüße.example/ä?x=1|2", "Tab\there\r\nline \x01 | café 中文", std::string("Wörk|\t")},
    };
    // The session is still locked here, so sealing has only the stored public half to work with.
    for (const InboxPage& p : pages) ASSERT_EQ(inbox.deposit(p), CaptureInbox::Deposit::Stored);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kInboxPath),
              (std::vector<std::string>{"Page00000", "Page00001", "Page00002", "Page00003"}));
    const std::string stored = everythingStored();
    // Pieces of the addresses, titles and texts are searched for in the whole registry, so a copy
    // left outside the inbox would be found as well.
    for (const char* clear : {"secret.example", "other.example", "third.example", "title", "Other", "grüße", "café"})
        EXPECT_EQ(stored.find(clear), std::string::npos) << clear;

    EXPECT_FALSE(s->openInbox()) << "nothing opens without the key";
    // The password check has to come first: it gives the session the key that opens the private
    // half, and the same openInbox call that just returned nothing now returns the pages.
    ASSERT_EQ(s->checkPassword("old password"), VaultSession::Check::Right);
    (void)s->load();
    std::optional<OpenedInbox> opened = s->openInbox();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->damaged.empty());
    ASSERT_EQ(opened->pages.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(opened->pages[i].page, pages[i]) << i;
        // Appending the bare index gives the five-digit name only while there are at most ten
        // pages; here it runs from Page00000 to Page00003.
        EXPECT_EQ(opened->pages[i].name, "Page0000" + std::to_string(i));
    }
}

TEST_F(Inbox, NoPairMeansNoSealingAndTheUnlockOfAnOlderVaultMakesOne) {
    // The registry is still empty here, so deposit stops at the missing pair and leaves no value
    // for count to find.
    EXPECT_FALSE(inbox.canSeal());
    EXPECT_EQ(inbox.deposit({"http://a.example/", "A", std::nullopt}), CaptureInbox::Deposit::NoKey);
    EXPECT_EQ(inbox.count(), 0u);

    auto s = firstRunThenRestart();
    // An older vault: its pair was never made.
    reg.deleteKey(RootKey::CurrentUser, kCapturePath);
    // The restart comes after the key is deleted, so the new session meets a vault with a password
    // but no pair.
    auto again = restart(reg);
    EXPECT_FALSE(inbox.canSeal());
    ASSERT_EQ(again->checkPassword("old password"), VaultSession::Check::Right);
    (void)again->load();
    EXPECT_TRUE(again->ensureCaptureKey());
    // The second call opens the pair that the first one stored, and so returns false.
    EXPECT_FALSE(again->ensureCaptureKey()) << "made once";
    EXPECT_TRUE(inbox.canSeal());
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kCapturePath), (std::vector<std::string>{"Private", "Public"}));
}

TEST_F(Inbox, APairThatDoesNotOpenUnderTheKeyIsMadeAgain) {
    // Two verifiers give two unrelated keys, as two different passwords would.
    NewVerifier a = makeVerifier("a", kFast), b = makeVerifier("b", kFast);
    EXPECT_TRUE(inbox.ensureKeyPair(a.key));
    EXPECT_FALSE(inbox.ensureKeyPair(a.key));
    BookmarkStore store(reg);
    const CaptureKeyValues first = *store.readCaptureKey();
    // The stored private half is sealed under a.key and does not open with b.key, so a new pair
    // takes its place, with another public half.
    EXPECT_TRUE(inbox.ensureKeyPair(b.key));
    EXPECT_NE(store.readCaptureKey()->publicKey, first.publicKey);
    // A private half that opens but belongs to another public half is no pair either.
    CaptureKeyValues mixed = *store.readCaptureKey();
    // Now the private half of the second pair stands next to the public half of the first. It
    // opens under b.key, but the public half derived from it differs from the stored one, so
    // privateHalf refuses the pair.
    mixed.publicKey = first.publicKey;
    store.writeCaptureKey(mixed);
    EXPECT_TRUE(inbox.ensureKeyPair(b.key));
}

TEST_F(Inbox, DamagedValuesAreReportedAndTheOthersStillOpen) {
    NewVerifier v = makeVerifier("pw", kFast);
    ASSERT_TRUE(inbox.ensureKeyPair(v.key));
    ASSERT_EQ(inbox.deposit({"http://one.example/", "One", std::nullopt}), CaptureInbox::Deposit::Stored);
    auto k = reg.openKey(RootKey::CurrentUser, kInboxPath, true);
    // The values from here on fail at different steps: this one is not base64, the next decodes
    // but is no sealed text.
    k->writeString("Page00001", "not base64 at all!");
    k->writeString("Page00002", base64Encode(std::string(200, 'x')));
    std::string tampered = *base64Decode(*k->readString("Page00000"));
    // One flipped bit in a copy of a good value is enough to make it fail, while the original
    // Page00000 still opens.
    tampered[50] = static_cast<char>(tampered[50] ^ 0x10);
    k->writeString("Page00003", base64Encode(tampered));
    // A number instead of text reaches open without data and has to be listed by name all the
    // same.
    k->writeDword("Page00004", 7);
    // Sealed to another pair, or holding no page.
    const CaptureKeyPair other = makeCaptureKeyPair();
    k->writeString("Page00005", sealToPublic(other.publicKey, "Inbox", CaptureInbox::pageText({"http://x/", "", {}})));
    const std::string pub = *base64Decode(BookmarkStore(reg).readCaptureKey()->publicKey);
    // This one is properly sealed and opens, but its text starts with "n", which is neither flag,
    // so parsePageText refuses it.
    k->writeString("Page00006", sealToPublic(pub, "Inbox", "no flag"));
    // The page text and the key are right and only the kind differs, so the kind has to be part of
    // what is checked on opening.
    k->writeString("Page00007", sealToPublic(pub, "Favorite", CaptureInbox::pageText({"http://y/", "", {}})));
    // Damaged values take part in the numbering: the highest name is Page00007, so this page
    // becomes Page00008 and overwrites none of them.
    ASSERT_EQ(inbox.deposit({"http://two.example/", "Two", std::string("G")}), CaptureInbox::Deposit::Stored);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kInboxPath).back(), "Page00008") << "numbered after the highest";

    OpenedInbox opened = inbox.open(v.key);
    // Only Page00000 and Page00008 open; the seven names between them are damaged.
    ASSERT_EQ(opened.pages.size(), 2u);
    EXPECT_EQ(opened.pages[0].page.address, "http://one.example/");
    EXPECT_EQ(opened.pages[1].page.address, "http://two.example/");
    EXPECT_EQ(opened.damaged, (std::vector<std::string>{"Page00001", "Page00002", "Page00003", "Page00004", "Page00005",
                                                        "Page00006", "Page00007"}));

    // Removal takes what was read; a page that arrived since stays.
    ASSERT_EQ(inbox.deposit({"http://late.example/", "Late", std::nullopt}), CaptureInbox::Deposit::Stored);
    // names() lists the two pages and the seven damaged values, nine names in all. The late page
    // was stored as Page00009 after open had read the inbox, so it is not among them.
    inbox.remove(opened.names());
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kInboxPath), (std::vector<std::string>{"Page00009"}));

    // Under a key that does not open the pair, every page is damaged and none is lost unseen.
    NewVerifier wrong = makeVerifier("wrong", kFast);
    // The wrong key fails at the private half, before any page is tried, and the page is still
    // reported by name.
    OpenedInbox none = inbox.open(wrong.key);
    EXPECT_TRUE(none.pages.empty());
    EXPECT_EQ(none.damaged, (std::vector<std::string>{"Page00009"}));
}

TEST_F(Inbox, TheInboxHoldsAtMostItsLimit) {
    NewVerifier v = makeVerifier("pw", kFast);
    ASSERT_TRUE(inbox.ensureKeyPair(v.key));
    for (std::size_t i = 0; i < kInboxLimit; ++i)
        ASSERT_EQ(inbox.deposit({"http://p" + std::to_string(i) + "/", "", std::nullopt}),
                  CaptureInbox::Deposit::Stored);
    // Taken after the inbox is full, so that any write made by the refused deposit would show as a
    // difference.
    const std::size_t writes = reg.writes();
    EXPECT_EQ(inbox.deposit({"http://one.more/", "", std::nullopt}), CaptureInbox::Deposit::Full);
    EXPECT_EQ(reg.writes(), writes) << "nothing written";
    EXPECT_EQ(inbox.count(), kInboxLimit);
    // Reaching the limit does not push out earlier pages: all 1000 still open.
    EXPECT_EQ(inbox.open(v.key).pages.size(), kInboxLimit);
}

TEST_F(Inbox, AFailedDepositLeavesTheInboxAsItWas) {
    NewVerifier v = makeVerifier("pw", kFast);
    ASSERT_TRUE(inbox.ensureKeyPair(v.key));
    ASSERT_EQ(inbox.deposit({"http://first/", "", std::nullopt}), CaptureInbox::Deposit::Stored);
    // Each round fails another write. A deposit that throws and one that gets through are both
    // accepted; what matters is that the first page survives and no half-written value is left.
    for (std::size_t failAt = 0; failAt < 3; ++failAt) {
        reg.failWriteAt(failAt);
        try {
            (void)inbox.deposit({"http://second/", "", std::nullopt});
        } catch (const RegistryError&) {
        }
        // Cleared before the checks, so that the removal at the end of the round does not run into
        // the same failure.
        reg.clearFailure();
        OpenedInbox opened = inbox.open(v.key);
        EXPECT_TRUE(opened.damaged.empty()) << failAt;
        ASSERT_GE(opened.pages.size(), 1u);
        EXPECT_EQ(opened.pages[0].page.address, "http://first/");
        // If the second page was stored, it took the number after Page00000. Removing it lets
        // every round start from the first page alone.
        inbox.remove({"Page00001"});
    }
}

// A change of password re-seals the private half in its own save: whatever write fails, the pages
// that wait open with the password that opens the vault.
TEST_F(Inbox, AChangeOfPasswordKeepsTheInboxOpenableWhateverWriteFails) {
    // A trial run on a registry of its own counts the writes of one password change, so the loop
    // below covers them all without a fixed number.
    std::size_t writesOfAChange = 0;
    {
        MemoryRegistry probe;
        auto s = restart(probe);
        (void)s->storeFirstPassword("old password");
        s->save(bare());
        const std::size_t start = probe.writes();
        s->changePassword("new password", bare());
        writesOfAChange = probe.writes() - start;
    }
    std::size_t keptOld = 0, tookNew = 0;
    // The bound is inclusive, which gives one round more than the change has writes, so that a
    // change that runs to its end is tried as well.
    for (std::size_t failAt = 0; failAt <= writesOfAChange; ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt));
        MemoryRegistry r;
        // The inbox works on the registry directly and not through the session, so it can deposit
        // while the session is in use.
        CaptureInbox box(r);
        {
            auto s = restart(r);
            (void)s->storeFirstPassword("old password");
            s->save(bare());
            ASSERT_EQ(box.deposit({"http://waiting.example/", "Waiting", std::nullopt}), CaptureInbox::Deposit::Stored);
            // Set only after the password, the save and the deposit, so that the failure hits the
            // change and not the preparation.
            r.failWriteAt(failAt);
            try {
                s->changePassword("new password", bare());
            } catch (const RegistryError&) {
            }
            r.clearFailure();
        }
        // The session that made the change is gone by now; the new one knows only what reached the
        // registry, as after a crash.
        auto fresh = restart(r);
        // A failed change may leave either password in force. When the old one does not open the
        // vault, the new one has to.
        const bool oldOpens = fresh->checkPassword("old password") == VaultSession::Check::Right;
        if (!oldOpens) {
            ASSERT_EQ(fresh->checkPassword("new password"), VaultSession::Check::Right);
        }
        (oldOpens ? keptOld : tookNew)++;
        (void)fresh->load();
        std::optional<OpenedInbox> opened = fresh->openInbox();
        ASSERT_TRUE(opened);
        // The pair has to match whichever password won. If the private half were re-sealed apart
        // from the rest of the save, some round would open the vault but list the page as damaged.
        EXPECT_TRUE(opened->damaged.empty());
        ASSERT_EQ(opened->pages.size(), 1u);
        EXPECT_EQ(opened->pages[0].page.address, "http://waiting.example/");
        EXPECT_FALSE(fresh->ensureCaptureKey()) << "the pair opens: none is made";
    }
    // Both outcomes have to occur; otherwise the loop would not have reached the point where the
    // new password takes over.
    EXPECT_GT(keptOld, 0u);
    EXPECT_GT(tookNew, 0u);
}

TEST_F(Inbox, ABackupCarriesThePairAndTheInboxAndAnOldOneRestoresWithout) {
    auto s = firstRunThenRestart("backup password");
    // Deposited while the vault is locked, so the backup below holds a page that no unlock has
    // opened yet.
    ASSERT_EQ(inbox.deposit({"http://in.backup/", "In the backup", std::nullopt}), CaptureInbox::Deposit::Stored);
    ASSERT_EQ(s->checkPassword("backup password"), VaultSession::Check::Right);
    (void)s->load();
    const std::string file = s->backup(1'800'000'000);
    SealedBackup sealed(file);
    ASSERT_TRUE(sealed.contents().store.captureKey);
    ASSERT_EQ(sealed.contents().store.inbox.size(), 1u);
    // The pair and the inbox have to land in their own fields. Records left over here would mean
    // that the reader did not recognize them.
    EXPECT_TRUE(sealed.contents().laterRecords.empty()) << "read as this version's own kinds";
    EXPECT_EQ(sealed.contents().store, BookmarkStore(reg).snapshot());

    // A vault of another password, with a pair and a page of its own, takes the backup's.
    MemoryRegistry other;
    CaptureInbox otherBox(other);
    auto o = restart(other);
    (void)o->storeFirstPassword("other password");
    o->save(bare());
    // This page exists to be replaced: after the restore the inbox holds one page, the backup's,
    // so a restore does not merge the two.
    ASSERT_EQ(otherBox.deposit({"http://other.vault/", "", std::nullopt}), CaptureInbox::Deposit::Stored);
    // The backup's own password gives its key. It is moved into restore, which is why the second
    // restore below opens the backup again.
    std::optional<VaultKey> key = sealed.open("backup password");
    ASSERT_TRUE(key);
    (void)o->restore(sealed.contents().store, std::move(*key));
    EXPECT_FALSE(o->ensureCaptureKey()) << "the backup's pair opens under the backup's key";
    std::optional<OpenedInbox> opened = o->openInbox();
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->pages.size(), 1u);
    EXPECT_EQ(opened->pages[0].page.address, "http://in.backup/");
    EXPECT_TRUE(opened->damaged.empty());

    // A backup of an earlier version has neither: the restore leaves none, and the unlock makes a pair.
    StoreSnapshot old = sealed.contents().store;
    old.captureKey.reset();
    old.inbox.clear();
    std::optional<VaultKey> again = sealed.open("backup password");
    (void)o->restore(old, std::move(*again));
    // The pair from the first restore has to be gone: its private half is sealed under the
    // backup's key, and a snapshot without a pair must not keep one that happened to be there.
    EXPECT_FALSE(otherBox.canSeal());
    EXPECT_EQ(otherBox.count(), 0u);
    EXPECT_TRUE(o->ensureCaptureKey());
    EXPECT_TRUE(otherBox.canSeal());
}

TEST_F(Inbox, ARestoreThatFailsAnywhereLeavesTheOldPairAndInboxOrTheBackupsWhole) {
    NewVerifier mine = makeVerifier("mine", kFast);
    MemoryRegistry source;
    CaptureInbox sourceBox(source);
    auto s = restart(source);
    (void)s->storeFirstPassword("theirs");
    s->save(bare());
    ASSERT_EQ(sourceBox.deposit({"http://theirs/", "", std::nullopt}), CaptureInbox::Deposit::Stored);
    const StoreSnapshot snapshot = BookmarkStore(source).snapshot();

    // The 40 is only an upper bound; the loop ends with the first round in which the restore does
    // not throw.
    for (std::size_t failAt = 0; failAt < 40; ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt));
        MemoryRegistry r;
        BookmarkStore store(r);
        CaptureInbox box(r);
        store.save(mine.key, bare());
        // Any text different from the snapshot's verifier will do, since it is only compared below
        // to tell which vault is in place.
        store.writeVerifier("mine's verifier");
        ASSERT_TRUE(box.ensureKeyPair(mine.key));
        ASSERT_EQ(box.deposit({"http://mine/", "", std::nullopt}), CaptureInbox::Deposit::Stored);
        // The failure is set after this vault has its own pair and page, so each round interrupts
        // only the restore.
        r.failWriteAt(failAt);
        bool failed = false;
        try {
            store.restoreSnapshot(snapshot);
        } catch (const RegistryError&) {
            failed = true;
        }
        r.clearFailure();
        // Does what the next start would do after an interruption, before anything is read back.
        BookmarkStore(r).recoverInterruptedSave();
        // Whether the call threw does not decide this: recovery may still complete a restore that
        // failed late. The verifier shows which vault won, and the pair and the inbox have to
        // agree with it.
        const bool restored = store.readVerifier() == snapshot.verifier;
        EXPECT_EQ(store.readCaptureKey() == snapshot.captureKey, restored);
        const std::vector<std::string> names = r.valueNames(RootKey::CurrentUser, kInboxPath);
        // Each vault brings exactly one page, so two names would mean a mixture and none a loss.
        EXPECT_EQ(names.size(), 1u);
        if (!restored) {
            OpenedInbox opened = box.open(mine.key);
            ASSERT_EQ(opened.pages.size(), 1u);
            EXPECT_EQ(opened.pages[0].page.address, "http://mine/");
        } else {
            // No key for the other vault is at hand here, so the sealed values are compared as
            // they are stored.
            EXPECT_EQ(BookmarkStore(r).snapshot().inbox, snapshot.inbox);
        }
        if (!failed) break;
    }
}

TEST(InboxCandidates, TheDuplicateTestLooksAtTheWholeVaultAndTheGroupStaysWhenItStillExists) {
    const std::vector<Bookmark> vault = {{"http://Held.example/", "Held", "", "", "Home"}};
    const std::vector<std::string> rows = {"<Default>", "<All>", "Home", "Work"};
    const std::vector<InboxEntry> pages = {
        {"Page00000", {"http://held.EXAMPLE/", "Same address, other case", std::string("Work")}},
        {"Page00001", {"http://new.example/", "New", std::string("Work")}},
        {"Page00002", {"http://NEW.example/", "Twice in the inbox", std::nullopt}},
        {"Page00003", {"http://gone.example/", "Its group was removed", std::string("Gone")}},
        {"Page00004", {"http://default.example/", "", std::string("<Default>")}},
        {"Page00005", {"http://all.example/", "", std::string("")}},
    };
    // "Shown" is not among the rows: the fallback group is taken as given and not checked against
    // them.
    const std::vector<InboxCandidate> c = inboxCandidates(pages, vault, rows, "Shown");
    ASSERT_EQ(c.size(), pages.size());
    // Row by row: the vault holds the first address in other letter case; the second is new; the
    // third repeats the second and has no group; the group of the fourth is gone, so it takes
    // "Shown"; the default group and the empty one stay as they are.
    const struct {
        bool present;
        const char* group;
    } expected[] = {{true, "Work"},   {false, "Work"},      {true, "Shown"},
                    {false, "Shown"}, {false, "<Default>"}, {false, ""}};
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].name, pages[i].name);
        EXPECT_EQ(c[i].present, expected[i].present) << i;
        EXPECT_EQ(c[i].bookmark.group, expected[i].group) << i;
        EXPECT_EQ(c[i].bookmark.site, pages[i].page.address);
        EXPECT_EQ(c[i].bookmark.description, pages[i].page.title);
        // A capture knows no login, so both fields have to be empty in the new bookmark.
        EXPECT_TRUE(c[i].bookmark.userName.empty() && c[i].bookmark.password.empty());
    }
}

TEST(InboxPageText, ReadsBackEveryFieldAndRefusesWhatIsNoPage) {
    // The fields contain the separator and other special characters, and the last two pages differ
    // only in an unknown and an empty group.
    for (const InboxPage& p : {InboxPage{"http://a/|||b", "t|i%t&l@e*", std::string("g|r*")},
                               InboxPage{"http://a/", "", std::nullopt}, InboxPage{"http://a/", "", std::string()}})
        EXPECT_EQ(CaptureInbox::parsePageText(CaptureInbox::pageText(p)), p) << p.address;
    // In turn: no flag at all, a flag without a record, an unknown flag before a full record, the
    // other flag alone, and a record whose address is empty.
    for (const char* bad : {"", "G", "Xhttp://a/|||t|||||||||", "-", "G|||title|||||||||"})
        EXPECT_FALSE(CaptureInbox::parsePageText(bad)) << bad;
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(Inbox, ForgettingTheVaultForgetsThePairAndTheInbox) {
    auto s = firstRunThenRestart();
    ASSERT_EQ(inbox.deposit({"http://a/", "", std::nullopt}), CaptureInbox::Deposit::Stored);
    // Written by hand to stand for a staged copy that an interrupted save left behind; it would
    // hold sealed pages too, so forgetting the vault has to delete it as well.
    reg.openKey(RootKey::CurrentUser, kInboxPath + ".new", true)->writeString("Page00000", "staged");
    forgetVault(reg, ForgetScope::SealedValues);
    for (const std::string& path : {kInboxPath, kCapturePath, kInboxPath + ".new"})
        EXPECT_FALSE(reg.keyExists(RootKey::CurrentUser, path)) << path;
    EXPECT_FALSE(inbox.canSeal());
}

TEST_F(Inbox, ABackupWithHalfAPairIsDamaged) {
    NewVerifier v = makeVerifier("pw", kFast);
    VaultBackup b;
    b.store.verifier = v.text;
    // 0x80 carries the public half and 0x81 the private one, and either alone makes the backup
    // unusable. The constructor gets only the file, so the damage shows before a password is asked
    // for.
    for (std::uint8_t half : {std::uint8_t{0x80}, std::uint8_t{0x81}}) {
        b.laterRecords = {{half, "one half"}};
        EXPECT_THROW(SealedBackup{writeBackup(b, v.key)}, BackupError) << int{half};
    }
    // Both halves are present here, but the repeated one leaves open which public half belongs to
    // the pair, so the file is refused instead of letting one win.
    b.laterRecords = {{0x80, "public"}, {0x81, "private"}, {0x80, "public again"}};
    EXPECT_THROW(SealedBackup{writeBackup(b, v.key)}, BackupError) << "a second public half";
    b.laterRecords = {{0x80, "public"}, {0x81, "private"}};
    const SealedBackup whole(writeBackup(b, v.key));
    // The same two records, once each, are read into the pair. That shows that the refusals above
    // come from the missing or doubled half and not from the record kinds or their contents.
    EXPECT_EQ(whole.contents().store.captureKey, (CaptureKeyValues{"public", "private"}));
}

} // namespace
} // namespace ql
