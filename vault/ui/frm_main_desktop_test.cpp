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
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form->KVTrayIcon.active());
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

    // Letter case beyond ASCII too.
    dde.servers["IExplore"].reply = "http://café.example/,Café";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown.back().text, "http://café.example/ has been added to your Quillory.");
    dde.servers["IExplore"].reply = "HTTP://CAFÉ.EXAMPLE/,Again";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown.back().text, "This bookmark is already in your Quillory list.");
    EXPECT_EQ(master().size(), 3u);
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
    EXPECT_EQ(app.hotKeyLog, (std::vector<std::string>{"unregister 0", "unregister 1", "register 0 80 6", "register 1 75 6"}))
        << "both keys are free while the dialog is open; the ones in force come back after it";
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

// Options with one press of Change Password, whose dialog the steps fill; then Cancel.
void changePasswordInOptions(ui::ScriptedDialogs& dialogs, TfrmMain& form,
                             std::vector<std::function<void(TfrmPassword&)>> steps) {
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.btnChangePassword.click();
        o.btnCancel.click();
    });
    for (auto& step : steps)
        dialogs.modalScripts.push_back([step](ui::Form& f) { step(dynamic_cast<TfrmPassword&>(f)); });
    form.btnOptionsClick();
}

std::function<void(TfrmPassword&)> typePasswords(std::string current, std::string first, std::string second) {
    return [=](TfrmPassword& d) {
        d.edtCurrent.setText(current);
        d.edtPassword.setText(first);
        d.edtPassConfirm.setText(second);
        d.btnOK.click();
    };
}

TEST_F(Desktop, ChangePasswordRewritesTheStoreAtOnce) {
    changePasswordInOptions(dialogs, *form, {typePasswords("secret1", "newpass1", "newpass1")});
    EXPECT_EQ(dialogs.modalCaptions.back(), "Change Password");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    form.reset();
    auto again = restartAndLogin("newpass1");
    EXPECT_TRUE(again->passwordEntered) << "the new password holds although the dialog was cancelled";
    EXPECT_EQ(again->MainView.rowCount(), 1);
}

TEST_F(Desktop, ChangePasswordAsksForTheCurrentOneAndCanBeCancelled) {
    const std::string verifier = BookmarkStore(reg).readVerifier();
    struct Case {
        const char* name;
        std::vector<std::function<void(TfrmPassword&)>> steps;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a wrong current password, then Cancel",
         {typePasswords("wrong12", "newpass1", "newpass1"),
          [](TfrmPassword& d) {
              EXPECT_EQ(d.edtCurrent.text(), "");
              EXPECT_EQ(d.focused(), &d.edtCurrent);
              d.btnCancel.click();
          }},
         {"The current password that you entered is not correct.  Please try again."}},
        {"Esc", {[](TfrmPassword& d) { d.pressCancel(); }}, {}},
        {"the close box", {[](TfrmPassword& d) { d.close(); }}, {}},
        {"the current password without a new one, then Cancel",
         {typePasswords("secret1", "new", "new"), [](TfrmPassword& d) { d.btnCancel.click(); }},
         {"The passwords that you entered must be at least 5 characters.  Please try again."}},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        changePasswordInOptions(dialogs, *form, c.steps);
        EXPECT_EQ(dialogs.texts(), c.messages) << c.name;
        EXPECT_EQ(BookmarkStore(reg).readVerifier(), verifier) << c.name;
        EXPECT_EQ(form->storedPassword(), verifier) << c.name;
    }
    // The unhide key pressed in the Options dialog changes none of this.
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        form->WMHotKey(0);
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.btnChangePassword.click();
        o.btnCancel.click();
    });
    dialogs.modalScripts.push_back(
        [type = typePasswords("", "newpass1", "newpass1")](ui::Form& f) { type(dynamic_cast<TfrmPassword&>(f)); });
    dialogs.modalScripts.push_back([](ui::Form& f) { dynamic_cast<TfrmPassword&>(f).btnCancel.click(); });
    form->btnOptionsClick();
    EXPECT_EQ(BookmarkStore(reg).readVerifier(), verifier);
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

TEST_F(Desktop, OpeningWwwAddressesLongAddressesAndFailedStarts) {
    auto open = [&](const std::string& site, const std::string& browser) {
        form->MainView.clear();
        form->MainView.addRow(TfrmMain::rowOf({site, "", "", "", ""}));
        form->comboGroupChange(false);
        form->lvwBookmarks.selectionFromView({0});
        form->settings.defBrowser = browser;
        shell.calls.clear();
        dialogs.shown.clear();
        form->show();
        form->lvwBookmarksDblClick();
    };
    const std::string browser = "C:\\Browser\\browse.exe";
    open("WWW.example.exe", "");
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, "http://WWW.example.exe");
    EXPECT_EQ(shell.calls[0].verb, ShellVerb::Default);
    open("www.example.exe", browser);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].parameters, "\"http://www.example.exe\"");
    EXPECT_EQ(shell.calls[0].verb, ShellVerb::Default);

    for (const std::string& program : {std::string(), browser}) {
        open("http://x/" + std::string(40008, 'a'), program);
        EXPECT_TRUE(shell.calls.empty()) << "nothing cut short is opened";
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
        EXPECT_NE(dialogs.shown[0].text.find("40017 characters"), std::string::npos);
    }

    shell.succeed = false;
    open("http://gone/", browser);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "The browser " + browser + " could not be started to open http://gone/.");
    open("http://gone/", "");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "The address http://gone/ could not be opened.");
    shell.succeed = true;

    shell.calls.clear();
    form->btnHelpClick();
    form->lblGoToURLClick();
    ASSERT_EQ(shell.calls.size(), 2u);
    for (const auto& call : shell.calls) EXPECT_EQ(call.verb, ShellVerb::Open) << call.target;
}

TEST_F(Desktop, CopiedBookmarksLeaveTheClipboardOnLockAndExit) {
    form->settings.keepPass = false;
    form->lvwBookmarks.selectionFromView({0});
    struct Case {
        const char* name;
        std::function<void()> after; // between the copy and the lock
        bool cleared;
    };
    const Case cases[] = {
        {"still ours", [] {}, true},
        {"another program's text since", [&] { clipboard.setByAnotherProgram("theirs"); }, false},
    };
    for (const Case& c : cases) {
        form->show();
        form->showfullview();
        form->Copy1Click();
        ASSERT_TRUE(clipboard.content.has_value());
        EXPECT_TRUE(clipboard.marked) << "kept out of history and cloud";
        c.after();
        const std::optional<std::string> before = clipboard.content;
        form->btnHideClick(); // locks
        EXPECT_EQ(clipboard.content, c.cleared ? std::nullopt : before) << c.name;
    }

    // Hidden without a lock, the copy stays; the end of the program takes it.
    form->settings.keepPass = true;
    form->show();
    form->showfullview();
    form->Copy1Click();
    form->btnHideClick();
    EXPECT_TRUE(clipboard.content.has_value());
    form->show();
    dialogs.answers.push_back(MessageResult::Yes);
    form->close();
    EXPECT_TRUE(app.terminated);
    EXPECT_EQ(clipboard.content, std::nullopt);
}

// Runs the Options dialog: fill, then OK (or Cancel).
void runOptions(ui::ScriptedDialogs& dialogs, TfrmMain& form, std::function<void(TfrmOptions&)> fill, bool ok = true) {
    dialogs.modalScripts.push_back([fill, ok](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        fill(o);
        (ok ? o.btnOK : o.btnCancel).click();
    });
    form.btnOptionsClick();
}

TEST_F(Desktop, TheHotKeysAreFreeWhileOptionsIsOpenAndAnOkWithoutAWayBackIsRefused) {
    std::size_t keysDuring = 99;
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        keysDuring = app.hotKeys.size();
        o.hotkeyUnhide.hotKeyFromView(0, 0); // the field emptied: "None"
        o.cbxShowTaskbarIcon.checkedFromView(false);
        o.btnOK.click();
    });
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        EXPECT_EQ(o.modalResult, ui::ModalResult::None) << "the dialog stays open";
        o.cbxShowTaskbarIcon.checkedFromView(true);
        o.btnOK.click();
    });
    form->btnOptionsClick();
    EXPECT_EQ(keysDuring, 0u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_NE(dialogs.shown[0].text.find("could not be shown again"), std::string::npos);
    EXPECT_EQ(app.hotKeys.count(0), 0u) << "no unhide key now";
    EXPECT_EQ(app.hotKeys.count(1), 1u);
    EXPECT_TRUE(form->KVTrayIcon.active());

    // Cancel brings back the keys in force.
    runOptions(dialogs, *form, [](TfrmOptions& o) { o.hotkeyUnhide.hotKeyFromView('U', ui::ModCtrl | ui::ModAlt); }, false);
    EXPECT_EQ(app.hotKeys.count(0), 0u);
    EXPECT_EQ(app.hotKeys.count(1), 1u);
}

TEST_F(Desktop, AHotKeyHeldByAnotherProgramIsNamedAndTheIconShowsForTheRun) {
    struct Case {
        std::set<int> held;
        std::string message;
    };
    const Case cases[] = {
        {{0}, "The hot key Ctrl+Alt+P could not be registered: another program uses it."},
        {{1}, "The hot key Ctrl+Alt+B could not be registered: another program uses it."},
        {{0, 1}, "The hot keys Ctrl+Alt+P and Ctrl+Alt+B could not be registered: another program uses them."},
    };
    for (const Case& c : cases) {
        form.reset();
        dialogs.shown.clear();
        app.heldElsewhere = c.held;
        form = restartAndLogin("secret1");
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
        EXPECT_EQ(dialogs.shown[0].text.substr(0, c.message.size()), c.message);
        EXPECT_TRUE(form->KVTrayIcon.active());
        EXPECT_FALSE(form->settings.icon);
    }
    // Options show the user's own choice, and an OK keeps it stored.
    bool boxDuring = true;
    runOptions(dialogs, *form, [&](TfrmOptions& o) { boxDuring = o.cbxShowTaskbarIcon.checked(); });
    EXPECT_FALSE(boxDuring);
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readDword("Icon"), 0u);
    EXPECT_TRUE(form->KVTrayIcon.active()) << "the keys are still held";
    // Once the keys are free again, the icon goes as the setting says.
    app.heldElsewhere.clear();
    dialogs.shown.clear();
    runOptions(dialogs, *form, [](TfrmOptions&) {});
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form->KVTrayIcon.active());
}

TEST_F(Desktop, AFailedOptionsWriteChangesNoCopyAndKeepsTheHotKeys) {
    auto options = [](const VaultSettings& s) {
        return std::tuple{s.activateKey, s.favoriteKey, s.defBrowser, s.messages, s.autoHide, s.icon, s.keepPass, s.showUser};
    };
    const auto before = options(form->settings);
    auto fill = [](TfrmOptions& o) {
        o.hotkeyAddBkMk.hotKeyFromView('K', 0);
        o.fileLUBrowser.setText("C:\\b\\b.exe");
        o.cbxConfirmBkMkAdd.checkedFromView(false);
        o.cbxShowTaskbarIcon.checkedFromView(true);
        o.cbxRememberPassword.checkedFromView(false);
    };
    // Every write of the OK in turn fails; the last run has no failure left to hit.
    for (std::size_t n = 0;; ++n) {
        reg.failWriteAt(n);
        bool failed = false;
        try {
            runOptions(dialogs, *form, fill);
        } catch (const RegistryError&) {
            failed = true;
        }
        reg.clearFailure();
        dialogs.modalScripts.clear();
        if (!failed) break;
        const auto now = options(form->settings);
        if (now != before) {
            EXPECT_EQ(options(SettingsStore(reg, files).readAll()), now) << "copies change only after every write, " << n;
        }
        EXPECT_EQ(form->KVTrayIcon.active(), form->settings.icon) << "write " << n;
        EXPECT_EQ(app.hotKeys.size(), 2u) << "write " << n;
        ASSERT_LT(n, 200u);
    }
    EXPECT_FALSE(form->settings.keepPass);
    EXPECT_TRUE(form->KVTrayIcon.active());
    EXPECT_EQ(form->settings.favoriteKey, "Ctrl+Alt+K");
}

// Hot keys arrive inside every modal loop; while a dialog or message box is up they only bring it to the front.
TEST_F(Desktop, TheUnhideKeyOrTheIconDuringOptionsNeitherHidesNorLocks) {
    form->settings.keepPass = false; // a hide or a show would lock
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"the unhide key", [&] { form->WMHotKey(0); }},
        {"a double click on the icon", [&] { form->KVTrayIcon.onDblClick(); }},
    };
    for (const auto& [name, press] : presses) {
        bool shownDuring = false, lockedDuring = true;
        dialogs.broughtToFront = 0;
        dialogs.modalScripts.push_back([&, press = press](ui::Form& f) {
            press();
            shownDuring = form->visible();
            lockedDuring = form->pnlPassword.visible();
            dynamic_cast<TfrmOptions&>(f).btnCancel.click();
        });
        form->btnOptionsClick();
        EXPECT_TRUE(shownDuring) << name;
        EXPECT_FALSE(lockedDuring) << name;
        EXPECT_EQ(dialogs.broughtToFront, 1) << name;
        expectFullView(*form);
    }
}

TEST_F(Desktop, ACaptureDuringTheEditDialogDoesNotHappen) {
    form->MainView.addRow(TfrmMain::rowOf({"http://m/", "middle", "", "", ""}));
    form->comboGroupChange(false);
    const int edited = 0; // rows sort by address: "http://m/" before the sample's "http://www..."
    ASSERT_EQ(form->lvwBookmarks.row(edited)[0], "http://m/");
    form->lvwBookmarks.selectionFromView({edited});
    dde.servers["IExplore"].reply = "http://a/,sorts first";
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        form->WMHotKey(1);
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtSiteDesc.setText("changed");
        d.btnOK.click();
    });
    form->btnEditClick();
    EXPECT_EQ(dialogs.broughtToFront, 1);
    EXPECT_TRUE(dde.asked.empty()) << "no capture while the dialog is up";
    std::vector<Bookmark> rows = master();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (Bookmark{"http://m/", "changed", "", "", ""}));
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{rows[1], rows[0]}));
}

TEST_F(Desktop, CapturesNeverNest) {
    const std::size_t before = master().size();
    struct Case {
        const char* name;
        const char* site;
        std::function<void()> arm, disarm;
    };
    // The user presses the add key once more while the first capture is still under way.
    bool pressed = false;
    auto pressOnce = [&] {
        if (!std::exchange(pressed, true)) form->WMHotKey(1);
    };
    const Case cases[] = {
        {"the add key again during the capture's message", "http://one/",
         [&] { dialogs.whileMessageShown = [&](const ui::ScriptedDialogs::Shown&) { pressOnce(); }; },
         [&] { dialogs.whileMessageShown = nullptr; }},
        {"the add key again while a browser is asked", "http://two/", [&] { dde.whileWaiting = pressOnce; },
         [&] { dde.whileWaiting = nullptr; }},
    };
    for (const Case& c : cases) {
        dde.servers["IExplore"].reply = std::string(c.site) + ",T";
        pressed = false;
        c.arm();
        form->WMHotKey(1);
        c.disarm();
        std::vector<Bookmark> rows = master();
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const Bookmark& b) { return b.site == c.site; }), 1)
            << c.name;
    }
    EXPECT_EQ(master().size(), before + 2);
    const std::vector<std::string> texts = dialogs.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "This bookmark is already in your Quillory list."), 0);
    EXPECT_EQ(BookmarkStore(reg).load(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier())).bookmarks, master());
}

} // namespace
} // namespace ql
