// The browsers' password files through the main window: the import with its dialog, and the export.
#include "vault_test_fixture.h"
#include <vault/passwords/password_csv.h>

namespace ql {
namespace {

// Runs the import and the export from their menu items, with the chosen paths, answers and dialog
// clicks queued beforehand. The results are checked in the messages shown, in the window's list
// and, through stored(), in a fresh window that logs in and reads the vault back.
const char* const kFile = "C:\\Users\\ann\\Documents\\passwords.csv";

class Passwords : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
        // One bookmark for each outcome of an import: Example has no account and can be filled,
        // Bank has a password that can differ, and Mail has one that can match.
        form->MainView.assign({
            {"https://example.com", "Example", "", "", "Web"},
            {"https://bank.test/", "Bank", "bob", "old", "Money"},
            {"https://mail.test", "Mail", "carol", "same", ""},
        });
        form->comboGroup.setItems({"<Default>", "<All>", "Money", "Web"});
        form->comboGroup.itemIndexFromView(2); // Money on display
        // Stored now, so that a later comparison with the store starts from these three bookmarks.
        form->savebookmarks();
        // Forgets the dialogs of the first run, so a test can check that none has opened since.
        dialogs.modalCaptions.clear();
    }

    // The bookmarks stored, as the next run reads them.
    std::vector<Bookmark> stored() {
        // Destroys the window, so form is null afterwards: call this last in a test.
        form.reset();
        auto again = restartAndLogin("secret1");
        return again->masterBookmarks();
    }

    std::unique_ptr<TfrmMain> form;
};

// The four rows of the file take the four ways: Example is filled, Bank conflicts, Mail is the
// same, Shop is new. Addresses match with or without the slash at the end, and a bookmark keeps
// its own spelling. The quoted "d,1" checks that a comma inside a password does not split it.
TEST_F(Passwords, ImportFillsAddsAndTakesOnlyTheTickedConflicts) {
    folders.addFile(kFile, "name,url,username,password,note\r\n"
                           "Example,https://example.com/,ann,a1,\r\n"
                           "Bank,https://bank.test,bob,new,\r\n"
                           ",https://mail.test,carol,same,\r\n"
                           "Shop,https://shop.test,dan,\"d,1\",\r\n");
    dialogs.chosenPaths.push_back(kFile);
    std::string summary, groupProposed;
    std::vector<std::string> conflictRow;
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        auto& d = dynamic_cast<TfrmImportPasswords&>(f);
        summary = d.lblSummary.text();
        groupProposed = d.comboNewGroup.text();
        // If this fails it leaves only the script, not the test.
        ASSERT_EQ(d.lvwConflicts.rowCount(), 1);
        for (std::size_t i = 0; i < d.lvwConflicts.row(0).size(); ++i)
            conflictRow.emplace_back(d.lvwConflicts.row(0)[i]);
        EXPECT_TRUE(d.chkAddNew.checked());
        // Conflicts start unticked, so the vault's password is replaced only because of this line.
        d.lvwConflicts.setChecked(0, true);
        // Another group than the one proposed, so that Shop stored under "Web" proves that the
        // choice was used.
        d.comboNewGroup.itemIndexFromView(d.comboNewGroup.indexOf("Web"));
        d.btnOK.click();
    });
    form->menu.find("ImportPasswords1")->click();

    EXPECT_EQ(summary, "1 bookmark gets its user name and password from the file. 1 password of the file is in the "
                       "vault already. 1 bookmark holds another password than the file's (below).");
    EXPECT_EQ(groupProposed, "Money") << "the group on display";
    EXPECT_EQ(conflictRow, (std::vector<std::string>{"https://bank.test/", "bob", "old", "bob", "new"}));
    ASSERT_FALSE(dialogs.shown.empty());
    // Two updated: the filled Example and the ticked Bank. Mail was the same already and is not
    // counted.
    EXPECT_EQ(dialogs.shown.back().text, "Passwords imported: 2 bookmarks updated, 1 bookmark added.");
    EXPECT_EQ(stored(), (std::vector<Bookmark>{
                            {"https://example.com", "Example", "ann", "a1", "Web"},
                            {"https://bank.test/", "Bank", "bob", "new", "Money"},
                            {"https://mail.test", "Mail", "carol", "same", ""},
                            {"https://shop.test", "Shop", "dan", "d,1", "Web"},
                        }));
}

// With no fill, no tick and no adding, the command returns before it saves anything.
TEST_F(Passwords, AnUntickedConflictAndAnUncheckedAddLeaveThoseBookmarksAsTheyAre) {
    folders.addFile(kFile, "url,username,password\nhttps://bank.test,bob,new\nhttps://shop.test,dan,d1\n");
    dialogs.chosenPaths.push_back(kFile);
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmImportPasswords&>(f);
        d.chkAddNew.setChecked(false);
        d.btnOK.click();
    });
    const std::vector<Bookmark> before = form->masterBookmarks();
    form->menu.find("ImportPasswords1")->click();
    EXPECT_EQ(stored(), before);
}

TEST_F(Passwords, ImportRefusesBadFilesAndLosesNothingWhenTheSaveFails) {
    const std::vector<Bookmark> before = form->masterBookmarks();
    // Not a password file, and a file that cannot be read: an error each, no dialog.
    folders.addFile(kFile, "<html>bookmarks</html>");
    dialogs.chosenPaths.push_back(kFile);
    form->menu.find("ImportPasswords1")->click();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_NE(dialogs.shown.back().text.find("not a password file"), std::string::npos);
    dialogs.chosenPaths.push_back("C:\\missing.csv");
    form->menu.find("ImportPasswords1")->click();
    EXPECT_EQ(dialogs.shown.back().text, "The file C:\\missing.csv could not be read.");
    // Neither of the two files got as far as the import dialog.
    EXPECT_TRUE(dialogs.modalCaptions.empty());

    // A save that fails leaves the lists as the store holds them.
    folders.addFile(kFile, "url,username,password\nhttps://example.com,ann,a1\n");
    dialogs.chosenPaths.push_back(kFile);
    dialogs.modalScripts.push_back([](ui::Form& f) { dynamic_cast<TfrmImportPasswords&>(f).btnOK.click(); });
    // Set only now, so that the saves made in SetUp went through and the import's own save is the
    // one that fails.
    reg.failWriteAt(0);
    form->menu.find("ImportPasswords1")->click();
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_NE(dialogs.shown.back().text.find("No password was imported."), std::string::npos);
    // The list in memory was put back, and the store, checked next, still holds the same.
    EXPECT_EQ(form->masterBookmarks(), before);
    EXPECT_EQ(stored(), before);
}

TEST_F(Passwords, ExportWarnsThenWritesEveryAccountInChromesForm) {
    const std::string path = "C:\\Users\\ann\\Documents\\out.csv";
    folders.addFolder("C:\\Users\\ann\\Documents");
    dialogs.answers.push_back(MessageResult::No);
    form->menu.find("ExportPasswords1")->click();
    // Two of the three bookmarks: Example has neither user name nor password and is not counted.
    EXPECT_NE(dialogs.shown.back().text.find("2 bookmarks in plain text"), std::string::npos);
    EXPECT_TRUE(dialogs.saveDialogs.empty()) << "No writes nothing";

    dialogs.answers.push_back(MessageResult::Yes);
    dialogs.chosenSavePaths.push_back(path);
    form->menu.find("ExportPasswords1")->click();
    // One save dialog in both runs together, the one after the Yes.
    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.saveDialogs[0].fileName, "passwords.csv");
    const std::optional<std::string> written = folders.readFile(path);
    ASSERT_TRUE(written);
    // Read back with the import's own reader, so the test also shows that an exported file can be
    // imported again.
    auto rows = readPasswordCsv(*written);
    ASSERT_TRUE(std::holds_alternative<std::vector<PasswordRow>>(rows));
    EXPECT_EQ(std::get<std::vector<PasswordRow>>(rows),
              (std::vector<PasswordRow>{{"Bank", "https://bank.test/", "bob", "old"},
                                        {"Mail", "https://mail.test", "carol", "same"}}))
        << "a bookmark without user name or password stays out";
    EXPECT_EQ(dialogs.shown.back().text, "The passwords have been saved as " + path + ".");
}

} // namespace
} // namespace ql
