// Copying a user name or password, the clipboard emptied after a while, the hidden passwords of the
// list, the password generator in the bookmark dialog, the reminder's copies and its capture shield,
// and the About box: driven through the models.
#include "vault_test_fixture.h"

namespace ql {
namespace {

// One bookmark has both secrets and the other has neither, for the messages about empty fields.
const Bookmark kBank{"http://bank.example/", "Bank", "jdoe", "s3cret!", "Work"};
const Bookmark kNews{"http://news.example/", "News", "", "", "Work"};

class Secrets : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        for (const Bookmark& b : {kBank, kNews}) form->MainView.add(b);
        form->comboGroup.setItems({"<Default>", "<All>", "Work"});
        // Saved to the registry, so that restart() finds both bookmarks again.
        form->savebookmarks();
        // Index 2 is "Work", the group of both bookmarks.
        form->comboGroup.itemIndexFromView(2);
    }
    // The old form is destroyed before the new one is made; a plain assignment would build the
    // second while the first still lived. The group is looked up by name because the new form
    // fills its selector itself.
    void restart() {
        form.reset();
        form = restartAndLogin("secret1");
        form->comboGroup.itemIndexFromView(form->comboGroup.indexOf("Work"));
    }
    // Compares the whole bookmark and so does not depend on the order of the list. A missing one
    // fails the test and gives -1, which is no valid row.
    int rowOf(const Bookmark& b) {
        for (int r = 0; r < form->lvwBookmarks.rowCount(); ++r)
            if (TfrmMain::bookmarkOf(form->lvwBookmarks.row(r)) == b) return r;
        ADD_FAILURE() << "no row " << b.site;
        return -1;
    }
    void select(const Bookmark& b) { form->lvwBookmarks.selectionFromView({rowOf(b)}); }
    // Runs an item of the Edit menu as the menu bar does: its popup handler first.
    void editMenu(const std::string& name) {
        ui::MenuItem* edit = form->menu.find("Edit4");
        // The popup handler sets which items are enabled for the present selection, so it has to
        // run before the click.
        edit->onPopup();
        form->menu.find(name)->click();
    }
    std::unique_ptr<TfrmMain> form;
};

TEST_F(Secrets, CopyUserNameAndPasswordAreInTheEditMenuAndTheListsMenu) {
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    for (const Item& i :
         {Item{"CopyUserName1", "Copy &User Name", "Ctrl+B"}, Item{"CopyPassword1", "Copy Pass&word", "Ctrl+Shift+C"},
          Item{"CopyUserNamePopup", "Copy &User Name", "Ctrl+B"},
          Item{"CopyPasswordPopup", "Copy Pass&word", "Ctrl+Shift+C"},
          Item{"ShowPasswordPopup", "S&how Password", "Ctrl+H"}}) {
        ui::MenuItem* item = form->menu.find(i.name);
        // The names ending in "Popup" belong to the list's own menu and are not found in the main
        // one.
        if (!item) item = form->PopupMenu2.find(i.name);
        ASSERT_NE(item, nullptr) << i.name;
        EXPECT_EQ(item->caption, i.caption);
        EXPECT_EQ(item->shortcut, i.shortcut);
    }
    // Enabled only with a row selected.
    form->lvwBookmarks.clearSelection();
    // The enabled states are brought up to date when a menu opens. Both handlers therefore run
    // again after each change of the selection.
    form->menu.find("Edit4")->onPopup();
    form->PopupMenu2Popup();
    EXPECT_FALSE(form->menu.find("CopyPassword1")->enabled);
    EXPECT_FALSE(form->PopupMenu2.find("CopyUserNamePopup")->enabled);
    select(kBank);
    form->menu.find("Edit4")->onPopup();
    form->PopupMenu2Popup();
    EXPECT_TRUE(form->menu.find("CopyPassword1")->enabled);
    EXPECT_TRUE(form->PopupMenu2.find("CopyUserNamePopup")->enabled);
}

TEST_F(Secrets, ACopiedSecretLeavesTheClipboardAfterItsTime) {
    select(kBank);
    editMenu("CopyPassword1");
    EXPECT_EQ(clipboard.content, "s3cret!");
    EXPECT_TRUE(clipboard.marked) << "kept out of the clipboard history and the cloud";
    // The default time is 15 seconds: one millisecond short of it the password is still there, and
    // the next one clears it.
    timers.advance(14999);
    EXPECT_EQ(clipboard.content, "s3cret!");
    timers.advance(1);
    EXPECT_EQ(clipboard.content, std::nullopt);

    // The second half lets another program take the clipboard 5 seconds after the copy. When the
    // time has passed, the foreign text has to be left alone.
    form->PopupMenu2.find("CopyUserNamePopup")->click();
    EXPECT_EQ(clipboard.content, "jdoe");
    timers.advance(5000);
    clipboard.setByAnotherProgram("their text");
    timers.advance(60000);
    EXPECT_EQ(clipboard.content, "their text");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Secrets, TheTimeIsTheSettingsAndBookmarkBlocksGoToo) {
    // The value is written before the restart because the settings are read when the form starts.
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeDword("ClipboardClear", 40);
    restart();
    ASSERT_EQ(form->settings.clipboardSeconds, 40u);
    form->lvwBookmarks.selectionFromView({0});
    // Copies the whole bookmark as a text block, which carries the password and so falls under the
    // same time limit.
    form->Copy1Click();
    ASSERT_NE(clipboard.content, std::nullopt);
    EXPECT_EQ(clipboard.content->rfind("QLCOPYBEGIN", 0), 0u);
    timers.advance(39999);
    EXPECT_NE(clipboard.content, std::nullopt);
    timers.advance(1);
    EXPECT_EQ(clipboard.content, std::nullopt) << "the block holds passwords in plain text";
    // A cut puts such a block on the clipboard too.
    form->Cut1Click();
    timers.advance(40000);
    EXPECT_EQ(clipboard.content, std::nullopt);
}

// No timer is advanced in this test: hiding and closing have to empty the clipboard at once,
// without waiting for the time to run out.
TEST_F(Secrets, TheLockAndTheEndEmptyTheClipboard) {
    form->settings.keepPass = false;
    select(kBank);
    editMenu("CopyUserName1");
    EXPECT_EQ(clipboard.content, "jdoe");
    form->btnHideClick();
    EXPECT_EQ(clipboard.content, std::nullopt);

    // The first form has been locked by the hiding, so the closing is tested on a newly logged in
    // one.
    restart();
    select(kBank);
    editMenu("CopyPassword1");
    EXPECT_EQ(clipboard.content, "s3cret!");
    // Answers the question that closing the form asks.
    dialogs.answers.push_back(MessageResult::Yes);
    form->close();
    EXPECT_EQ(clipboard.content, std::nullopt);
}

// Four failed copies in a row: no selection, no user name, no password, and a clipboard held by
// another program. Each gives one message, and the text that was there before remains.
TEST_F(Secrets, NothingToCopyIsSaidAndTheClipboardKept) {
    clipboard.setByAnotherProgram("theirs");
    form->lvwBookmarks.clearSelection();
    form->CopyPassword1Click();
    select(kNews);
    form->CopyUserName1Click();
    form->CopyPassword1Click();
    // Set only now, so that the first three messages come from the checks made before the
    // clipboard is touched.
    clipboard.busy = true;
    select(kBank);
    form->CopyPassword1Click();
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[0].text, "There is no bookmark selected to copy its password.");
    EXPECT_EQ(dialogs.shown[1].text, "The selected bookmark has no user name.");
    EXPECT_EQ(dialogs.shown[2].text, "The selected bookmark has no password.");
    EXPECT_EQ(dialogs.shown[3].text, "The clipboard is in use by another program. Please try again.");
    EXPECT_EQ(clipboard.content, "theirs");
}

TEST_F(Secrets, TheRemindersButtonsCopyItsTextsForAWhileAndItIsShielded) {
    // Set before the double click, since the reminder opened by it is to offer the user name as
    // well.
    form->settings.showUser = true;
    select(kBank);
    form->lvwBookmarksDblClick();
    ASSERT_TRUE(form->frmReminder.visible());
    EXPECT_EQ(app.shieldLog, std::vector<std::string>{"frmReminder"});
    EXPECT_EQ(form->frmReminder.shield, CaptureShield::Excluded);
    EXPECT_EQ(form->frmReminder.btnCopyUserName.caption(), "Copy &User Name");
    EXPECT_EQ(form->frmReminder.btnCopyPassword.caption(), "Copy &Password");
    form->frmReminder.btnCopyPassword.click();
    EXPECT_EQ(clipboard.content, "s3cret!");
    // The second copy replaces the first, and the 15 seconds that follow clear it in turn.
    form->frmReminder.btnCopyUserName.click();
    EXPECT_EQ(clipboard.content, "jdoe");
    timers.advance(15000);
    EXPECT_EQ(clipboard.content, std::nullopt);
}

TEST_F(Secrets, HiddenPasswordsShowAsBulletsAndOneIsRevealedForAFewSeconds) {
    // Both row numbers are taken once; masking changes the text shown and not the order of the
    // rows.
    const int bank = rowOf(kBank), news = rowOf(kNews);
    EXPECT_EQ(form->lvwBookmarks.shownText(bank, 3), "s3cret!") << "shown by default";
    // With nothing hidden, Show Password has no use and is disabled.
    form->PopupMenu2Popup();
    EXPECT_FALSE(form->PopupMenu2.find("ShowPasswordPopup")->enabled);

    form->settings.showPasswords = false;
    // Changing the setting alone does not touch the list; this call carries it over.
    form->applyPasswordMask();
    EXPECT_EQ(form->lvwBookmarks.shownText(bank, 3), ui::ListView::kMask);
    EXPECT_EQ(form->lvwBookmarks.shownText(news, 3), "") << "no password, no bullets";
    EXPECT_EQ(form->lvwBookmarks.shownText(bank, 2), "jdoe");
    // The mask is a matter of display. Copying and editing read the row and still get the real
    // password.
    EXPECT_EQ(TfrmMain::bookmarkOf(form->lvwBookmarks.row(bank)), kBank) << "the row keeps its password";

    select(kBank);
    form->PopupMenu2Popup();
    ASSERT_TRUE(form->PopupMenu2.find("ShowPasswordPopup")->enabled);
    form->PopupMenu2.find("ShowPasswordPopup")->click();
    EXPECT_EQ(form->lvwBookmarks.shownText(bank, 3), "s3cret!");
    // Tested on both sides of the limit: readable up to the last millisecond, masked at kRevealMs.
    timers.advance(TfrmMain::kRevealMs - 1);
    EXPECT_EQ(form->lvwBookmarks.shownText(bank, 3), "s3cret!");
    timers.advance(1);
    EXPECT_EQ(form->lvwBookmarks.shownText(bank, 3), ui::ListView::kMask);
}

TEST_F(Secrets, TheSettingComesFromOptionsAndMasksTheBookmarkDialogToo) {
    // Zero hides the passwords. It is read by the form that restart() makes.
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeDword("ShowPasswords", 0);
    restart();
    EXPECT_EQ(form->lvwBookmarks.shownText(rowOf(kBank), 3), ui::ListView::kMask);
    select(kBank);
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        // A password character of '*' hides the typed text and '\0' shows it; the button switches
        // between the two and changes its caption.
        EXPECT_EQ(d.edtPassword.passwordChar.get(), '*');
        d.btnShowPassword.click();
        EXPECT_EQ(d.edtPassword.passwordChar.get(), '\0');
        EXPECT_EQ(d.btnShowPassword.caption(), "&Hide");
        d.btnShowPassword.click();
        EXPECT_EQ(d.edtPassword.passwordChar.get(), '*');
        d.btnCancel.click();
    });
    form->btnEditClick();

    // Options turns them back on.
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        EXPECT_FALSE(o.cbxShowPasswords.checked());
        o.cbxShowPasswords.setChecked(true);
        // Changed in the same visit, to show that one OK saves both settings.
        o.edtClipboardSeconds.setText("20");
        o.btnOK.click();
    });
    form->btnOptionsClick();
    // The list follows at once, without a restart.
    EXPECT_EQ(form->lvwBookmarks.shownText(rowOf(kBank), 3), "s3cret!");
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readDword("ShowPasswords"), 1u);
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readDword("ClipboardClear"), 20u);
    EXPECT_EQ(form->settings.clipboardSeconds, 20u);
    // Opens the bookmark dialog again to show that it has taken over the new setting and starts
    // with the password readable.
    dialogs.modalScripts.push_back([](ui::Form& f) {
        EXPECT_EQ(dynamic_cast<TfrmAddWebSite&>(f).edtPassword.passwordChar.get(), '\0');
        dynamic_cast<TfrmAddWebSite&>(f).btnCancel.click();
    });
    form->btnEditClick();
}

TEST_F(Secrets, OptionsRefusesAClipboardTimeOutOfRange) {
    // 4 and 601 lie just outside the range of 5 to 600; the others are empty, not a number, or a
    // number followed by a letter.
    for (const char* typed : {"4", "601", "", "ten", "15s"}) {
        dialogs.shown.clear();
        dialogs.modalScripts.push_back([typed](ui::Form& f) {
            auto& o = dynamic_cast<TfrmOptions&>(f);
            o.edtClipboardSeconds.setText(typed);
            o.btnOK.click();
            // No result means that the dialog is still open after OK, with the focus back in the
            // field at fault.
            EXPECT_EQ(o.modalResult, ui::ModalResult::None) << typed;
            EXPECT_EQ(o.focused(), &o.edtClipboardSeconds);
            // The script has to close the dialog itself, as the refused OK did not.
            o.btnCancel.click();
        });
        form->btnOptionsClick();
        ASSERT_EQ(dialogs.shown.size(), 1u) << typed;
        EXPECT_EQ(dialogs.shown[0].text,
                  "Please type the number of seconds after which Quillory clears what it copied, from 5 to 600.");
    }
    // Still the default, since none of the refused texts was taken over.
    EXPECT_EQ(form->settings.clipboardSeconds, 15u);
}

// Two dialogs are nested here. The first script runs in the bookmark dialog, and its click on
// Generate opens the generator, which takes the second script; the scripts must be queued in that
// order. The click returns once the generator is closed, so the password can be read on the next
// line.
TEST_F(Secrets, GenerateFillsThePasswordByTheChosenRule) {
    std::string made;
    dialogs.modalScripts.push_back([&made](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtSiteAddress.setText("http://new.example/");
        d.btnGenerate.click();
        made = d.edtPassword.text();
        d.btnOK.click();
    });
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& g = dynamic_cast<TfrmGenerate&>(f);
        EXPECT_EQ(g.edtLength.text(), "20");
        for (ui::CheckBox* box : {&g.cbxLower, &g.cbxUpper, &g.cbxDigits, &g.cbxSymbols}) EXPECT_TRUE(box->checked());
        // Differs from the preset 20, so the length checked below must come from this field.
        g.edtLength.setText("12");
        g.cbxSymbols.setChecked(false);
        g.btnOK.click();
    });
    form->btnAddClick();
    ASSERT_EQ(made.size(), 12u);
    // Finds the first character that is neither a letter nor a digit; npos means that no symbol
    // got in.
    EXPECT_EQ(made.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              std::string::npos);
    // The new bookmark is selected after the add, so the selected row is the one to compare.
    EXPECT_EQ(TfrmMain::bookmarkOf(form->lvwBookmarks.row(form->lvwBookmarks.firstSelected())).password, made);
}

// The generator is refused three times and then cancelled, all inside the click on Generate in the
// first script; the password typed before has to survive.
TEST_F(Secrets, TheGeneratorRefusesWhatItCannotMakeAndCancelKeepsThePassword) {
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtPassword.setText("kept");
        d.btnGenerate.click();
        EXPECT_EQ(d.edtPassword.text(), "kept");
        d.btnCancel.click();
    });
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& g = dynamic_cast<TfrmGenerate&>(f);
        // Each kind chosen needs at least one character, so a length of 3 cannot hold all four.
        g.edtLength.setText("3"); // four kinds
        g.btnOK.click();
        EXPECT_EQ(g.modalResult, ui::ModalResult::None);
        g.edtLength.setText("x");
        g.btnOK.click();
        // A valid length again, so that the missing kinds are the one thing left to refuse.
        g.edtLength.setText("20");
        for (ui::CheckBox* box : {&g.cbxLower, &g.cbxUpper, &g.cbxDigits, &g.cbxSymbols}) box->setChecked(false);
        g.btnOK.click();
        EXPECT_EQ(g.modalResult, ui::ModalResult::None);
        g.btnCancel.click();
    });
    form->btnAddClick();
    // One message for each refused OK, in the order of the attempts; the cancelling adds none.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_NE(dialogs.shown[0].text.find("cannot hold all 4 kinds"), std::string::npos);
    EXPECT_EQ(dialogs.shown[1].text, "Please type the length of the password as a number, such as 20.");
    EXPECT_NE(dialogs.shown[2].text.find("at least one kind"), std::string::npos);
    for (const auto& s : dialogs.shown) EXPECT_EQ(s.kind, MessageKind::Error);
}

TEST_F(Secrets, TheAboutBoxNamesTheVersionAndTheProgram) {
    ui::MenuItem* about = form->menu.find("AboutQuillory1");
    // Stops here when the item is missing, as the lines below dereference it.
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->caption, "About &Quillory...");
    about->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    // Searches for parts of the text, so the test does not depend on the wording between them.
    EXPECT_NE(dialogs.shown[0].text.find(std::string("Quillory ") + kQuilloryVersion), std::string::npos);
    // The version has to be a real one and not the placeholder "unknown".
    EXPECT_NE(std::string(kQuilloryVersion), "unknown");
    EXPECT_NE(dialogs.shown[0].text.find("C:\\Program Files\\Quillory\\qlvault.exe"), std::string::npos);
}

} // namespace
} // namespace ql
