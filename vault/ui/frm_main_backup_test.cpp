// Backup and restore through the File menu: the file written, the password asked, what the backup
// holds shown before anything changes, and refusals that leave the vault as it was.
#include "frm_restore.h"
#include "vault_test_fixture.h"

namespace ql {
namespace {

// Drives the real menu items against fake dialogs, folders and registry. A click runs its handler
// to the end, so each path, password and answer it will ask for must be queued before the click.
class BackupRestore : public Vault {
protected:
    // The first run leaves one bookmark in the vault, so the counts in the tests are one higher
    // than what they add.
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        folders.addFolder("C:\\Backups");
    }

    void backUp(const std::string& path) {
        dialogs.chosenSavePaths.push_back(path);
        form->menu.find("BackUpVault1")->click();
    }

    // Queues the answer to one password prompt; two calls answer two rounds of the restore's loop.
    // The password is captured by value because the script runs after this helper has returned,
    // and the cast throws if another form opens instead.
    void typeBackupPassword(const std::string& password) {
        dialogs.modalScripts.push_back([password](ui::Form& f) {
            auto& d = dynamic_cast<TfrmRestore&>(f);
            d.edtPassword.setText(password);
            d.btnOK.click();
        });
    }

    // Queues only the file; the password scripts and the answer to the confirmation must already
    // be waiting.
    void restore(const std::string& path) {
        dialogs.chosenPaths.push_back(path);
        form->menu.find("RestoreVault1")->click();
    }

    // Goes straight to the master list and the store, without the add dialog, so the visible list
    // is not refreshed.
    void add(const Bookmark& b) {
        form->MainView.add(b);
        form->savebookmarks();
    }

    std::unique_ptr<TfrmMain> form;
};

// Backs up, changes both the password and the bookmarks, then restores, so the old state can come
// only from the file.
TEST_F(BackupRestore, ARoundTripBringsBackTheVaultAndItsPassword) {
    add({"http://kept.example/", "Kept", "me", "pw", "Work"});
    // Only "Work" counts as a group in the summary, which is why the confirmation below says "in 1
    // group" for these three rows.
    form->comboGroup.setItems({"<Default>", "<All>", "Work"});
    form->savebookmarks();
    backUp("C:\\Backups\\vault.qlbak");
    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.saveDialogs[0].defaultExtension, "qlbak");
    ASSERT_TRUE(folders.readFile("C:\\Backups\\vault.qlbak"));
    EXPECT_EQ(dialogs.shown.back().text, "Your vault was backed up to C:\\Backups\\vault.qlbak: 2 bookmarks.\r\r"
                                         "The backup opens only with the vault's password of today.");

    // Later: another password, other bookmarks.
    form->changePassword("secret2");
    // The vault now holds three bookmarks, so the two found after the restore show that it
    // replaces the list and does not merge into it.
    add({"http://later.example/", "", "", "", ""});
    dialogs.shown.clear();

    typeBackupPassword("secret2"); // today's password does not open it
    typeBackupPassword("secret1");
    dialogs.answers.push_back(ui::MessageResult::Yes);
    restore("C:\\Backups\\vault.qlbak");
    // The messages were cleared before the restore, so these are exactly its own: the wrong
    // password, the confirmation and the closing report, in that order.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].text, "That is not the password of this backup.");
    EXPECT_EQ(dialogs.shown[1].kind, ui::MessageKind::Confirmation);
    EXPECT_NE(dialogs.shown[1].text.find(" holds 2 bookmarks in 1 group.\r\r"), std::string::npos)
        << dialogs.shown[1].text;
    EXPECT_NE(dialogs.shown[2].text.find("The vault's password is now the backup's password"), std::string::npos);
    EXPECT_EQ(form->masterBookmarks().size(), 2u);
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "Work"}));
    EXPECT_EQ(visible(*form).size(), 2u);

    // The next start opens with the backup's password only.
    form.reset();
    EXPECT_EQ(restartAndLogin("secret1")->masterBookmarks().size(), 2u);
}

// Four attempts that must leave no trace: a foreign file, a damaged backup, a No to the
// confirmation and a cancelled password prompt. The lists and the store are compared once, after
// the last.
TEST_F(BackupRestore, ARefusedOrDeclinedRestoreChangesNothing) {
    backUp("C:\\Backups\\vault.qlbak");
    const std::string good = *folders.readFile("C:\\Backups\\vault.qlbak");
    add({"http://now.example/", "", "", "", ""});
    const std::vector<Bookmark> now = form->masterBookmarks();
    // Reads through a fresh BookmarkStore with a key made from the stored verifier, so it sees
    // what the registry holds, not what the form remembers; it also needs "secret1" to be the
    // password still.
    const auto storedNow = [&] {
        auto key = unlockVerifier("secret1", BookmarkStore(reg).readVerifier());
        return BookmarkStore(reg).load(*key).bookmarks;
    };
    dialogs.shown.clear();

    folders.addFile("C:\\Backups\\page.qlbak", "<html></html>");
    // No password script is queued, since this file is refused before the prompt.
    restore("C:\\Backups\\page.qlbak");
    EXPECT_EQ(dialogs.shown.back().text, "The file is not a Quillory backup.\r\rNothing was changed.");

    std::string damaged = good;
    // Flips one bit of the middle byte, which changes the content but not the length; with the
    // right password typed, the damage alone causes the error.
    damaged[damaged.size() / 2] ^= 0x20;
    folders.addFile("C:\\Backups\\damaged.qlbak", damaged);
    typeBackupPassword("secret1");
    restore("C:\\Backups\\damaged.qlbak");
    EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Error);
    // Only the ending is checked, because the first part is the text of the exception.
    EXPECT_NE(dialogs.shown.back().text.find("Nothing was changed."), std::string::npos) << dialogs.shown.back().text;

    typeBackupPassword("secret1");
    dialogs.answers.push_back(ui::MessageResult::No);
    restore("C:\\Backups\\vault.qlbak");
    EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Confirmation);

    dialogs.modalScripts.push_back([](ui::Form& f) { dynamic_cast<TfrmRestore&>(f).btnCancel.click(); });
    restore("C:\\Backups\\vault.qlbak");

    // The bookmark added after the backup is in this list, so a restore that went through would
    // show up as its loss.
    EXPECT_EQ(form->masterBookmarks(), now);
    EXPECT_EQ(storedNow(), now);
}

// The message must name the read-only file, and its old content must survive the attempt.
TEST_F(BackupRestore, ABackupIsRefusedWhereTheFileCannotBeReplaced) {
    folders.addFile("C:\\Backups\\old.qlbak", "old");
    folders.setAttributes("C:\\Backups\\old.qlbak", MemoryFolders::readOnlyAttribute);
    backUp("C:\\Backups\\old.qlbak");
    EXPECT_EQ(dialogs.shown.back().text, "The backup was not written: C:\\Backups\\old.qlbak is read-only.");
    EXPECT_EQ(folders.readFile("C:\\Backups\\old.qlbak"), "old");
}

} // namespace
} // namespace ql
