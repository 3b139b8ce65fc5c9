// The backup's file: what it holds, that only its password opens it, that any damage is refused,
// and the restore through the steps of a save, interrupted at every write.
#include "backup.h"

#include "vault_session.h"

#include <platform/memory/memory_registry.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

const KdfParams kFast{64, 1, 1};
const std::string kVault = "Software\\Korvath\\Bookmarks";

StoreContents contents(int n, const std::string& tag) {
    StoreContents c;
    for (int i = 0; i < n; ++i)
        c.bookmarks.push_back(
            {"http://" + tag + std::to_string(i) + "/", tag, "user", "pw" + tag, i % 2 ? "Work" : ""});
    c.groupRows = {"<Default>", "<All>", "Work", tag};
    return c;
}

class Backup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cryptoInit(); }

    // A vault of password with its store, last group and settings.
    std::unique_ptr<VaultSession> vault(MemoryRegistry& reg, const std::string& password, const std::string& tag,
                                        int n) {
        auto s = std::make_unique<VaultSession>(reg, kFast);
        s->open();
        EXPECT_EQ(s->storeFirstPassword(password), std::nullopt);
        s->save(contents(n, tag));
        s->setLastGroup(tag);
        auto key = reg.openKey(RootKey::CurrentUser, kVault, true);
        key->writeString("DefBrowser", "C:\\" + tag + ".exe");
        key->writeDword("Messages", tag == "old" ? 1 : 0);
        key->writeString("Installdir", "C:\\Program Files\\Quillory " + tag);
        return s;
    }

    static std::string backupOf(MemoryRegistry& reg, const std::string& password, std::uint64_t when = 1798243200) {
        VaultBackup b;
        b.createdUtc = when;
        b.store = BookmarkStore(reg).snapshot();
        auto key = unlockVerifier(password, b.store.verifier);
        EXPECT_TRUE(key);
        return writeBackup(b, *key);
    }

    // The store as a new run of the program reads it with password, or nullopt when it does not open.
    static std::optional<VaultSession::Loaded> loadWith(MemoryRegistry& reg, const std::string& password) {
        VaultSession s(reg, kFast);
        s.open();
        if (s.checkPassword(password) != VaultSession::Check::Right) return std::nullopt;
        return s.load();
    }

    static std::optional<std::string> text(MemoryRegistry& reg, const std::string& name) {
        return reg.openKey(RootKey::CurrentUser, kVault, true)->readString(name);
    }
};

TEST_F(Backup, HoldsTheStoreAsSealedAndOpensOnlyWithItsPassword) {
    MemoryRegistry reg;
    auto s = vault(reg, "first password", "old", 5);
    const StoreSnapshot before = BookmarkStore(reg).snapshot();
    ASSERT_EQ(before.bookmarks.size(), 5u);
    EXPECT_EQ(before.settings,
              (std::vector<StoredSetting>{{"DefBrowser", "C:\\old.exe", 0}, {"Messages", std::nullopt, 1}}))
        << "the settings, without the install folder";

    const SealedBackup read(backupOf(reg, "first password", 1798243200));
    EXPECT_EQ(read.contents().store, before) << "every value exactly as stored";
    EXPECT_EQ(read.contents().createdUtc, 1798243200u);
    EXPECT_EQ(backupTimeText(read.contents().createdUtc), "2026-12-26 00:00 UTC");
    EXPECT_EQ(read.open("wrong password"), std::nullopt);
    std::optional<VaultKey> key = read.open("first password");
    ASSERT_TRUE(key);
    const BackupSummary summary = summarize(read.contents(), *key);
    EXPECT_EQ(summary.bookmarks, 5u);
    EXPECT_EQ(summary.groups, 2u);
    EXPECT_EQ(summary.unreadable, 0u);
}

TEST_F(Backup, TimesAreShownAsUtcDates) {
    EXPECT_EQ(backupTimeText(0), "1970-01-01 00:00 UTC");
    EXPECT_EQ(backupTimeText(951782400), "2000-02-29 00:00 UTC");
    EXPECT_EQ(backupTimeText(1798243199), "2026-12-25 23:59 UTC");
    EXPECT_EQ(backupTimeText(4102444800), "2100-01-01 00:00 UTC");
}

// Every file cut short and every byte changed is refused: by the reading of its form, or by the check
// under the right password (or the password no longer opens it). Nothing is ever opened from it.
TEST_F(Backup, EveryCutAndEveryChangedByteIsRefused) {
    MemoryRegistry reg;
    auto s = vault(reg, "pw123", "old", 2);
    const std::string file = backupOf(reg, "pw123");
    const auto refused = [](std::string damaged) {
        try {
            const SealedBackup read(std::move(damaged));
            return !read.open("pw123").has_value();
        } catch (const BackupError&) {
            return true;
        }
    };
    ASSERT_FALSE(refused(file));
    for (std::size_t n = 0; n < file.size(); ++n) EXPECT_TRUE(refused(file.substr(0, n))) << "cut at " << n;
    EXPECT_TRUE(refused(file + "x")) << "a byte after the check";
    for (std::size_t i = 0; i < file.size(); ++i) {
        std::string damaged = file;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        EXPECT_TRUE(refused(damaged)) << "byte " << i << " changed";
    }
}

TEST_F(Backup, ForeignFilesAndLaterVersionsAreNamedAsSuch) {
    MemoryRegistry reg;
    auto s = vault(reg, "pw123", "old", 1);
    const std::string file = backupOf(reg, "pw123");
    const auto message = [](std::string bytes) -> std::string {
        try {
            const SealedBackup read(std::move(bytes));
            return read.open("pw123") ? "opened" : "wrong password";
        } catch (const BackupError& e) {
            return e.what();
        }
    };
    const std::string notOurs = "The file is not a Quillory backup.";
    const std::string later = "The backup was made by a later version of Quillory, which this one cannot restore.";
    EXPECT_EQ(message(""), notOurs);
    EXPECT_EQ(message("<html><body>bookmarks</body></html>"), notOurs);
    EXPECT_EQ(message(std::string(4096, '\0')), notOurs);
    std::string v2 = file;
    v2[16] = 2;
    EXPECT_EQ(message(v2), later);

    // A record of a later version: one that a restore cannot do without is refused, one that it may
    // leave out is kept and the file opens.
    VaultBackup b{1, BookmarkStore(reg).snapshot(), {}};
    auto key = unlockVerifier("pw123", b.store.verifier);
    b.laterRecords = {{0x90, "capture key pair"}};
    const SealedBackup withOptional(writeBackup(b, *key));
    EXPECT_TRUE(withOptional.open("pw123"));
    EXPECT_EQ(withOptional.contents().laterRecords, b.laterRecords);
    b.laterRecords = {{0x10, "needed"}};
    EXPECT_EQ(message(writeBackup(b, *key)), later);

    // A file that asks for a key derivation beyond all reason is not run.
    VaultBackup costly{1, b.store, {}};
    const std::size_t m = costly.store.verifier.find("m=64,");
    ASSERT_NE(m, std::string::npos);
    costly.store.verifier.replace(m, 5, "m=4194304,");
    EXPECT_EQ(message(writeBackup(costly, *key)),
              "The backup is damaged: its contents do not pass the check of their integrity.");
}

TEST_F(Backup, RestoreBringsBackTheStoreItsPasswordAndSettings) {
    MemoryRegistry reg;
    auto s = vault(reg, "first password", "old", 3);
    const std::string file = backupOf(reg, "first password");
    // The vault goes on: more bookmarks, another password, other settings.
    s->changePassword("second password", contents(7, "new"));
    s->setLastGroup("new");
    reg.openKey(RootKey::CurrentUser, kVault, true)->writeString("DefBrowser", "C:\\new.exe");
    reg.openKey(RootKey::CurrentUser, kVault, true)->writeString("Installdir", "C:\\Here");

    const SealedBackup read(file);
    std::optional<VaultKey> key = read.open("first password");
    ASSERT_TRUE(key);
    const VaultSession::Loaded loaded = s->restore(read.contents().store, std::move(*key));
    EXPECT_EQ(loaded.bookmarks, contents(3, "old").bookmarks);
    EXPECT_EQ(loaded.groupRows, (std::vector<std::string>{"<Default>", "<All>", "old", "Work"}));
    EXPECT_EQ(s->lastGroup(), "old");
    EXPECT_TRUE(s->isPassword("first password"));
    EXPECT_FALSE(s->isPassword("second password"));
    EXPECT_EQ(text(reg, "DefBrowser"), "C:\\old.exe");
    EXPECT_EQ(text(reg, "Installdir"), "C:\\Here") << "the machine's install folder stays";
    EXPECT_FALSE(reg.keyExists(RootKey::CurrentUser, kVault + "\\Restore.new"));

    // The session goes on under the backup's key: a change is saved and read back.
    StoreContents more = contents(3, "old");
    more.bookmarks.push_back({"http://after/", "", "", "", ""});
    s->save(more);
    ASSERT_TRUE(loadWith(reg, "first password"));
    EXPECT_EQ(loadWith(reg, "first password")->bookmarks, more.bookmarks);
    EXPECT_EQ(loadWith(reg, "second password"), std::nullopt);
}

// A restore that fails at any write, and the next start that recovers from it, leave either the old
// vault or the restored one, whole, each opening with its own password only.
TEST_F(Backup, ARestoreStoppedAtAnyWriteLeavesTheOldOrTheRestoredVaultWhole) {
    MemoryRegistry source;
    auto backupVault = vault(source, "backup password", "old", 3);
    const SealedBackup read(backupOf(source, "backup password"));
    const std::vector<Bookmark> restoredBookmarks = contents(3, "old").bookmarks;
    const std::vector<Bookmark> currentBookmarks = contents(4, "cur").bookmarks;

    std::size_t restoredSeen = 0, oldSeen = 0;
    for (std::size_t at = 0;; ++at) {
        MemoryRegistry reg;
        auto s = vault(reg, "current password", "cur", 4);
        std::optional<VaultKey> key = read.open("backup password");
        ASSERT_TRUE(key);
        const std::size_t before = reg.writes();
        reg.failWriteAt(at);
        bool failed = false;
        try {
            (void)s->restore(read.contents().store, std::move(*key));
        } catch (const RegistryError&) {
            failed = true;
        }
        reg.clearFailure();
        if (!failed) {
            EXPECT_GT(at, 5u);
            EXPECT_EQ(reg.writes() - before, at) << "every write was tried";
            break;
        }
        const auto restored = loadWith(reg, "backup password");
        const auto old = loadWith(reg, "current password");
        ASSERT_NE(restored.has_value(), old.has_value()) << "write " << at;
        if (restored) {
            ++restoredSeen;
            EXPECT_EQ(restored->bookmarks, restoredBookmarks) << "write " << at;
            EXPECT_EQ(text(reg, "DefBrowser"), "C:\\old.exe") << "write " << at;
            auto again = std::make_unique<VaultSession>(reg, kFast);
            again->open();
            ASSERT_EQ(again->checkPassword("backup password"), VaultSession::Check::Right);
            (void)again->load();
            EXPECT_EQ(again->lastGroup(), "old") << "write " << at;
        } else {
            ++oldSeen;
            EXPECT_EQ(old->bookmarks, currentBookmarks) << "write " << at;
            EXPECT_EQ(text(reg, "DefBrowser"), "C:\\cur.exe") << "write " << at;
        }
        EXPECT_FALSE(reg.keyExists(RootKey::CurrentUser, kVault + "\\Restore.new")) << "write " << at;
    }
    EXPECT_GT(restoredSeen, 0u);
    EXPECT_GT(oldSeen, 0u);
}

} // namespace
} // namespace ql
