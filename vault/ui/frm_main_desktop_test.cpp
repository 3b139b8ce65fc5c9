// Hot keys, capture of the browser's page, opening bookmarks and the Options dialog, driven
// through the models with scripted browsers and windows.
#include "vault_test_fixture.h"

namespace ql {
namespace {

class Desktop : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
    }

    void show(const std::string& group) { form->comboGroup.itemIndexFromView(form->comboGroup.indexOf(group)); }

    void addGroup(const std::string& name) {
        std::vector<std::string> items = form->comboGroup.items();
        items.push_back(name);
        form->comboGroup.setItems(items);
    }

    void tick(std::vector<int> boxes, bool ok = true) {
        dialogs.modalScripts.push_back([boxes, ok](ui::Form& f) {
            auto& chooser = dynamic_cast<TfrmBoth&>(f);
            ui::CheckBox* all[] = {&chooser.CheckBox1, &chooser.CheckBox2, &chooser.CheckBox3};
            for (int b : boxes) all[b]->checkedFromView(true);
            (ok ? chooser.btnOK : chooser.btnCancel).click();
        });
    }

    std::vector<Bookmark> master() const { return form->masterBookmarks(); }

    std::unique_ptr<TfrmMain> form;
};

TEST_F(Desktop, TheUnhideKeyHidesAndShows) {
    form->WMHotKey(0);
    EXPECT_FALSE(form->visible());
    form->WMHotKey(0);
    EXPECT_TRUE(form->visible());
    EXPECT_FALSE(form->pnlPassword.visible()) << "remember password is on by default";
}

TEST_F(Desktop, HotKeysAreRegisteredFromTheirTexts) {
    EXPECT_EQ(app.hotKeys.at(0), (std::pair<std::uint8_t, unsigned>{'P', ui::ModCtrl | ui::ModAlt}));
    EXPECT_EQ(app.hotKeys.at(1), (std::pair<std::uint8_t, unsigned>{'B', ui::ModCtrl | ui::ModAlt}));
    app.hotKeyLog.clear();
    form->reregisterHotKey(0, "Ctrl+Alt+P", "Ctrl+Alt+P");
    EXPECT_TRUE(app.hotKeyLog.empty()) << "an unchanged text is not registered again";
    form->reregisterHotKey(0, "Ctrl+Alt+P", "Shift+Ctrl+F5");
    EXPECT_EQ(app.hotKeyLog, (std::vector<std::string>{"unregister 0", "register 0 116 3"}));
}

TEST_F(Desktop, OneBrowserAddsItsPageToTheGroupOnDisplay) {
    dde.servers["IExplore"].reply = "\"http://ie.example/\",\"IE, the page\",\"\"";
    form->WMHotKey(1);
    EXPECT_EQ(dde.asked, (std::vector<std::string>{"Netscape|WWW_GetWindowInfo|0xFFFFFFFF|10000",
                                                   "IExplore|WWW_GetWindowInfo|0xFFFFFFFF|10000"}));
    EXPECT_TRUE(dialogs.modalCaptions.size() <= 1) << "no chooser for one page";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "http://ie.example/ has been added to your Quillory.");
    EXPECT_EQ(master().back(), (Bookmark{"http://ie.example/", "IE, the page", "", "", ""})) << "<All>: empty group";
    EXPECT_EQ(app.beeps, 1);
    const int row = form->lvwBookmarks.firstSelected();
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->lvwBookmarks.row(row)[0], "http://ie.example/") << "the page just added is selected";
    EXPECT_EQ(form->lvwBookmarks.selectedCount(), 1);
    EXPECT_EQ(BookmarkStore(reg).load(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier())).bookmarks, master());

    // The same address again, in another letter case: already there.
    dde.servers["IExplore"].reply = "HTTP://IE.EXAMPLE/,Again";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown.back().text, "This bookmark is already in your Quillory list.");
    EXPECT_EQ(master().size(), 2u);
    EXPECT_EQ(app.beeps, 2);
}

TEST_F(Desktop, TheGroupFollowsTheSelectorAndMessagesCanBeOff) {
    form->settings.messages = false;
    addGroup("Work");
    for (auto [group, stored] : {std::pair{"<Default>", "<Default>"}, std::pair{"Work", "Work"}}) {
        show(group);
        dde.servers["Netscape"].reply = std::string("http://") + group + "/,T";
        form->WMHotKey(1);
        EXPECT_EQ(master().back().group, stored);
        bool copied = false;
        for (int r = 0; r < form->lvwBookmarks.rowCount(); ++r)
            copied |= TfrmMain::bookmarkOf(form->lvwBookmarks.row(r)) == master().back();
        EXPECT_TRUE(copied) << "the visible row equals its master row";
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "no confirmations";
    // The visible row is a true copy: removing it removes the master row.
    show("Work");
    form->lvwBookmarks.selectionFromView({0});
    dialogs.answers.push_back(MessageResult::Yes);
    form->btnRemoveClick();
    EXPECT_EQ(master().size(), 2u);
}

TEST_F(Desktop, SeveralBrowsersGoThroughTheChooser) {
    dde.servers["Netscape"].reply = "\"http://same/\",\"N\"";
    dde.servers["IExplore"].reply = "\"http://same/\",\"I\"";
    windows.windows = {{"Other", {"http://not-aol/"}}, {"America  Online", {"Menu", "Keyword", "aol://4344:1", "x"}}};
    tick({0, 1, 2});
    form->WMHotKey(1);
    ASSERT_EQ(dialogs.modalCaptions.back(), "Select Bookmark to Add");
    EXPECT_EQ(form->frmBoth.CheckBox3.caption(), "aol://4344:1");
    EXPECT_EQ(form->AOLAddress, "aol://4344:1");
    EXPECT_EQ(windows.textsRead, 3) << "the scan stops at the address";
    std::vector<std::string> texts = dialogs.texts();
    EXPECT_EQ(texts, (std::vector<std::string>{"http://same/ has been added to your Quillory.",
                                               "This bookmark is already in your Quillory list.",
                                               "aol://4344:1 has been added to your Quillory."}));
    EXPECT_EQ(master().back(), (Bookmark{"aol://4344:1", "aol://4344:1", "", "", ""})) << "an AOL page's title is its address";
    EXPECT_EQ(app.beeps, 3);

    const std::size_t before = master().size();
    tick({}, false);
    form->WMHotKey(1);
    EXPECT_EQ(master().size(), before);
    EXPECT_EQ(app.beeps, 3) << "a cancelled chooser makes no sound";
}

TEST_F(Desktop, ABrokenExchangeIsReportedAndTheOthersGoOn) {
    dde.servers["Netscape"].fails = true;
    dde.servers["IExplore"].reply = "http://ok/,ok";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Plain);
    EXPECT_EQ(dialogs.shown[0].text, "Failure during DDE linkage with Netscape");
    EXPECT_EQ(master().back().site, "http://ok/");
}

TEST_F(Desktop, CaptureBeforeTheStoreIsLoadedAsksForThePassword) {
    form.reset();
    form = start();
    timers.advance(1000);
    form->hide();
    dde.servers["IExplore"].reply = "http://x/,x";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.shown.back().text, "You have not entered your password.\rYou must first enter the password before "
                                         "adding new bookmark.\rClick OK and enter your password.");
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(form->pnlPassword.visible());
    EXPECT_TRUE(dde.asked.empty());
}

TEST_F(Desktop, OpeningUsesTheBrowserOrTheShellAndShowsTheReminder) {
    form->MainView.addRow(TfrmMain::rowOf({"http://site/a b", "", "me", "", ""}));
    form->comboGroupChange(false);
    form->lvwBookmarks.selectionFromView({0}); // rows sort by address
    form->lvwBookmarksDblClick();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, "http://site/a b");
    EXPECT_TRUE(form->frmReminder.visible());
    EXPECT_EQ(form->frmReminder.edtUserName.text(), "me");
    EXPECT_EQ(form->frmReminder.edtPassword.text(), "");
    EXPECT_FALSE(form->visible()) << "the reminder takes the window's place";
    EXPECT_TRUE(form->frmReminder.Timer1.enabled());
    timers.advance(6000);
    EXPECT_EQ(std::count(app.frontLog.begin(), app.frontLog.end(), "frmReminder"), 3) << "on show and every 3 s";
    form->frmReminder.btnClose.click();
    EXPECT_FALSE(form->frmReminder.visible());
    EXPECT_FALSE(form->frmReminder.Timer1.enabled());

    form->show();
    form->settings.defBrowser = "C:\\Browser\\browse.exe";
    form->lvwBookmarks.selectionFromView({0}); // rows sort by address
    form->lvwBookmarksDblClick();
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].target, "C:\\Browser\\browse.exe");
    EXPECT_EQ(shell.calls[1].parameters, "\"http://site/a b\"") << "one argument, whatever its blanks";
}

TEST_F(Desktop, AnAddressThatIsNoWebAddressOpensOnlyWhenConfirmed) {
    form->MainView.addRow(TfrmMain::rowOf({"C:\\Windows\\calc.exe", "", "", "", ""}));
    form->comboGroupChange(false);
    form->lvwBookmarks.selectionFromView({0});
    ASSERT_EQ(form->lvwBookmarks.row(0)[0], "C:\\Windows\\calc.exe");
    dialogs.answers.push_back(MessageResult::No);
    form->lvwBookmarksDblClick();
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_NE(dialogs.shown.back().text.find("C:\\Windows\\calc.exe"), std::string::npos);
    dialogs.answers.push_back(MessageResult::Yes);
    form->lvwBookmarksDblClick();
    EXPECT_EQ(shell.calls.size(), 1u);
}

TEST_F(Desktop, AutoHideHidesEvenWithoutASelection) {
    form->settings.autoHide = true;
    form->lvwBookmarks.clearSelection();
    form->lvwBookmarksDblClick();
    EXPECT_FALSE(form->visible());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(Desktop, OptionsWriteOnOkAndKeepTheStartupBoxOnCancel) {
    auto run = [&](std::function<void(TfrmOptions&)> fill, bool ok) {
        dialogs.modalScripts.push_back([fill, ok](ui::Form& f) {
            auto& o = dynamic_cast<TfrmOptions&>(f);
            fill(o);
            (ok ? o.btnOK : o.btnCancel).click();
        });
        form->btnOptionsClick();
    };
    run([](TfrmOptions& o) {
        o.cbxLoadOnStartup.checkedFromView(false);
        o.comboFontSize.itemIndexFromView(2);
    }, false);
    EXPECT_EQ(SettingsStore(reg, files).readStartupCommand(), "") << "Cancel still applies the start-up box";
    EXPECT_EQ(SettingsStore(reg, files).readFontSize(), 12) << "the font size is not undone";
    EXPECT_TRUE(form->menu.find("N121")->checked);

    app.hotKeyLog.clear();
    run([](TfrmOptions& o) {
        o.cbxLoadOnStartup.checkedFromView(true);
        o.cbxShowTaskbarIcon.checkedFromView(true);
        o.cbxRememberPassword.checkedFromView(false);
        o.hotkeyAddBkMk.hotKeyFromView('K', 0); // no modifier: Ctrl+Alt
        o.folderLUIEFavorites.setText("");
        o.folderLuNSBkMks.setText("D:\\ns");
        o.fileLUBrowser.setText("C:\\b\\b.exe");
    }, true);
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, false);
    EXPECT_EQ(vault->readString("FavoriteKey"), "Ctrl+Alt+K");
    EXPECT_EQ(vault->readString("ActivateKey"), "Ctrl+Alt+P");
    EXPECT_EQ(app.hotKeyLog, (std::vector<std::string>{"unregister 1", "register 1 75 6"})) << "only the changed key";
    EXPECT_EQ(vault->readString("IEPath"), "Not Found");
    EXPECT_EQ(vault->readString("NetscapePath"), "D:\\ns\\");
    EXPECT_EQ(vault->readString("DefBrowser"), "C:\\b\\b.exe");
    EXPECT_EQ(vault->readDword("Icon"), 1u);
    EXPECT_EQ(vault->readDword("KeepPass"), 0u);
    EXPECT_TRUE(form->KVTrayIcon.active());
    EXPECT_FALSE(form->settings.keepPass);
    EXPECT_EQ(SettingsStore(reg, files).readStartupCommand(), "\"C:\\Program Files\\Quillory\\qlvault.exe\" /S");
}

// Options opens from the File menu too; its folder pickers name what they look for and open at the
// folder in the field.
TEST_F(Desktop, OptionsOpenFromTheMenuAndTheFolderPickersStartAtTheField) {
    dialogs.modalScripts.push_back([this](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.folderLuNSBkMks.setText("D:\\ns\\");
        dialogs.chosenPaths.push_back(std::nullopt);
        o.btnNSBkMks.click();
        dialogs.chosenPaths.push_back("E:\\fav");
        o.btnIEFavorites.click();
        o.btnCancel.click();
    });
    form->menu.find("Options1")->click();
    EXPECT_EQ(dialogs.modalCaptions.back(), form->frmOptions.caption());
    ASSERT_EQ(dialogs.folderPickers.size(), 2u);
    EXPECT_EQ(dialogs.folderPickers[0].title, "Location of Netscape Bookmarks");
    EXPECT_EQ(dialogs.folderPickers[0].initial, "D:\\ns\\");
    EXPECT_EQ(dialogs.folderPickers[1].title, "Location of Internet Explorer Favorites");
    EXPECT_EQ(form->frmOptions.folderLUIEFavorites.text(), "E:\\fav\\");
    EXPECT_EQ(form->menu.find("Help2")->caption, "&Help");
}

TEST_F(Desktop, TheBrowserIsProposedFromTheCommandForWebPages) {
    reg.openKey(RootKey::ClassesRoot, "htmlfile\\shell\\open\\Command", true)
        ->writeString("", "\"C:\\Program Files\\Web\\web.EXE\" -nohome %1");
    TfrmOptions options(reg, files, dialogs);
    EXPECT_EQ(options.fileLUBrowser.text(), "C:\\Program Files\\Web\\web.EXE");
}

TEST_F(Desktop, ChangePasswordRewritesTheStoreAtOnce) {
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.btnChangePassword.click();
        o.btnCancel.click();
    });
    scriptPasswordDialog("newpass1", "newpass1");
    form->btnOptionsClick();
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    form.reset();
    auto again = restartAndLogin("newpass1");
    EXPECT_TRUE(again->passwordEntered) << "the new password holds although the dialog was cancelled";
    EXPECT_EQ(again->MainView.rowCount(), 1);
}

TEST_F(Desktop, TheTrayIconsMenuOpensAndQuits) {
    form->hide();
    form->PopupMenu1.find("Activate1")->click();
    EXPECT_TRUE(form->visible());
    dialogs.answers.push_back(MessageResult::Yes);
    form->PopupMenu1.find("Quit1")->click();
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Confirmation);
    EXPECT_TRUE(app.terminated);
    ui::TrayIcon icon;
    icon.setToolTip(std::string(70, 'x'));
    EXPECT_EQ(icon.toolTip().size(), 62u);
}

} // namespace
} // namespace ql
