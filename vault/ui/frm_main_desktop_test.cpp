// Hot keys, capture of the browser's page, opening bookmarks, the tray icon and the clipboard's
// clean-up, driven through the models with scripted browsers and windows.
#include "desktop_test_fixture.h"

namespace ql {
namespace {

// Id 0 goes through btnHideClick when the window is visible, and otherwise through showloginpanel
// and then show, so the two presses cover both branches of WMHotKey.
TEST_F(Desktop, TheUnhideKeyHidesAndShows) {
    form->WMHotKey(0);
    EXPECT_FALSE(form->visible());
    form->WMHotKey(0);
    EXPECT_TRUE(form->visible());
    EXPECT_FALSE(form->pnlPassword.visible()) << "remember password is on by default";
}

// Id 0 takes its text from settings.activateKey and id 1 from settings.favoriteKey. A refused key
// would have raised a warning, so the empty dialog list shows that both registrations worked.
TEST_F(Desktop, HotKeysAreRegisteredFromTheirTexts) {
    EXPECT_EQ(app.hotKeys.at(0), (std::pair<std::uint8_t, unsigned>{'P', ui::ModCtrl | ui::ModAlt}));
    EXPECT_EQ(app.hotKeys.at(1), (std::pair<std::uint8_t, unsigned>{'B', ui::ModCtrl | ui::ModAlt}));
    EXPECT_TRUE(dialogs.shown.empty());
    // showTrayIcon activates the icon when the setting asks for it, when the unhide key is not in
    // force or when a hot key was refused. An inactive icon therefore means that none of the three
    // holds.
    EXPECT_FALSE(form->KVTrayIcon.active());
}

// A single page never reaches the chooser: withPage is 1, the chosen flags keep their initial
// true, and the page goes straight to addCapturedPage. The quoted title keeps its comma as part of
// the text.
TEST_F(Desktop, OneBrowserAddsItsPageToTheGroupOnDisplay) {
    dde.servers["IExplore"].reply = "\"http://ie.example/\",\"IE, the page\",\"\"";
    form->WMHotKey(1);
    // Both services are asked in this fixed order, and Netscape giving no page does not stop the
    // second request.
    EXPECT_EQ(dde.asked, (std::vector<std::string>{"Netscape|WWW_GetWindowInfo|0xFFFFFFFF|10000",
                                                   "IExplore|WWW_GetWindowInfo|0xFFFFFFFF|10000"}));
    EXPECT_TRUE(dialogs.modalCaptions.size() <= 1) << "no chooser for one page";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "http://ie.example/ has been added to your Quillory.");
    // The new bookmark goes to the end of the master list. captureGroup turns the selector's item
    // 1 into an empty group, so that the label "<All>" is not stored as if it were a group.
    EXPECT_EQ(master().back(), (Bookmark{"http://ie.example/", "IE, the page", "", "", ""})) << "<All>: empty group";
    EXPECT_EQ(app.beeps, 1);
    const int row = form->lvwBookmarks.firstSelected();
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->lvwBookmarks.row(row)[0], "http://ie.example/") << "the page just added is selected";
    EXPECT_EQ(form->lvwBookmarks.selectedCount(), 1);
    // Reads the store back with the password and compares it with the list in memory, which proves
    // that the capture was saved and not only shown.
    EXPECT_EQ(BookmarkStore(reg).load(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier())).bookmarks,
              master());

    // The same address again, in another letter case: already there.
    dde.servers["IExplore"].reply = "HTTP://IE.EXAMPLE/,Again";
    // This reply has no quotes, a form that pageFromReply has to accept as well.
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown.back().text, "This bookmark is already in your Quillory list.");
    EXPECT_EQ(master().size(), 2u);
    // The beep comes after both outcomes of addCapturedPage, so a duplicate sounds like an
    // addition does.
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

// With messages off, confirmCapture skips its dialog, but the bookmark is still stored and shown.
// The message for a duplicate does not depend on this setting, so each round needs an address of
// its own, which it builds from the group's name.
TEST_F(Desktop, TheGroupFollowsTheSelectorAndMessagesCanBeOff) {
    form->settings.messages = false;
    addGroup("Work");
    for (auto [group, stored] : {std::pair{"<Default>", "<Default>"}, std::pair{"Work", "Work"}}) {
        show(group);
        dde.servers["Netscape"].reply = std::string("http://") + group + "/,T";
        form->WMHotKey(1);
        EXPECT_EQ(master().back().group, stored);
        bool copied = false;
        // Turns each visible row back into a bookmark and looks for one equal to the newest master
        // row, group included. Editing and removing find the master row through that equality.
        for (int r = 0; r < form->lvwBookmarks.rowCount(); ++r)
            copied |= TfrmMain::bookmarkOf(form->lvwBookmarks.row(r)) == master().back();
        EXPECT_TRUE(copied) << "the visible row equals its master row";
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "no confirmations";
    // The visible row is a true copy: removing it removes the master row.
    show("Work");
    form->lvwBookmarks.selectionFromView({0});
    // The answer has to be queued before the click, because the confirmation is asked and answered
    // inside it.
    dialogs.answers.push_back(MessageResult::Yes);
    form->btnRemoveClick();
    // One sample bookmark and two captures make three, and the removal leaves two.
    EXPECT_EQ(master().size(), 2u);
}

TEST_F(Desktop, SeveralBrowsersGoThroughTheChooser) {
    dde.servers["Netscape"].reply = "\"http://same/\",\"N\"";
    dde.servers["IExplore"].reply = "\"http://same/\",\"I\"";
    // The window title with two blanks is accepted like the one with a single blank. The text in
    // "Other" looks like a web address, but that window's caption does not match, so its texts are
    // not read.
    windows.windows = {{"Other", {"http://not-aol/"}}, {"America  Online", {"Menu", "Keyword", "aol://4344:1", "x"}}};
    // capture unticks the boxes before it shows the chooser, so the script has to tick the ones it
    // wants.
    tick({0, 1, 2});
    form->WMHotKey(1);
    ASSERT_EQ(dialogs.modalCaptions.back(), "Select Bookmark to Add");
    EXPECT_EQ(form->frmBoth.CheckBox3.caption(), "aol://4344:1");
    EXPECT_EQ(form->AOLAddress, "aol://4344:1");
    // The three texts are "Menu", "Keyword" and the address. The callback returns false at the
    // address, which leaves "x" unread.
    EXPECT_EQ(windows.textsRead, 3) << "the scan stops at the address";
    std::vector<std::string> texts = dialogs.texts();
    EXPECT_EQ(texts, (std::vector<std::string>{"http://same/ has been added to your Quillory.",
                                               "This bookmark is already in your Quillory list.",
                                               "aol://4344:1 has been added to your Quillory."}));
    EXPECT_EQ(master().back(), (Bookmark{"aol://4344:1", "aol://4344:1", "", "", ""}))
        << "an AOL page's title is its address";
    EXPECT_EQ(app.beeps, 3);

    const std::size_t before = master().size();
    // A cancelled chooser makes capture return before its adding loop, so even pages that were
    // found leave no trace in the list.
    tick({}, false);
    form->WMHotKey(1);
    EXPECT_EQ(master().size(), before);
    EXPECT_EQ(app.beeps, 3) << "a cancelled chooser makes no sound";
}

TEST_F(Desktop, TheChooserStacksTheRowsOfTheSourcesWithAPage) {
    // Netscape and AOL answer, Internet Explorer does not: the AOL row moves up into the free place.
    dde.servers["Netscape"].reply = "\"http://netscape/\",\"N\"";
    windows.windows = {{"America  Online", {"Keyword", "aol://1"}}};
    // Cancelling is enough here: layoutRows runs before the dialog is shown, and the positions it
    // set can still be read afterwards.
    tick({}, false);
    form->WMHotKey(1);
    ASSERT_EQ(dialogs.modalCaptions.back(), "Select Bookmark to Add");
    const TfrmBoth& both = form->frmBoth;
    EXPECT_FALSE(both.CheckBox2.visible());
    // Rows are 30 apart. With the first box at top T, the third moves to T + 30, the OK button
    // lands at T + 88 and the client area ends at T + 128.
    EXPECT_EQ(both.CheckBox3.bounds().top, both.CheckBox1.bounds().top + 30);
    EXPECT_EQ(both.btnOK.bounds().top, both.CheckBox3.bounds().top + 28 + 30);
    EXPECT_EQ(both.designClientHeight, both.btnOK.bounds().top + 40);
}

TEST_F(Desktop, TheAolAddressIsTheTextAfterKeywordOrTheFirstWebAddress) {
    struct Case {
        std::vector<std::string> texts;
        std::string address; // empty: none found
    } cases[] = {
        {{"Menu", "Keyword", "aol://1"}, "aol://1"},
        {{"http://first/", "after http"}, "after http"},
        {{"https://first/", "after https"}, "after https"},
        {{"HTTPS://first/", "keyword", "ftp://x", "no trigger"}, ""}, // exact, with case
        {{"Menu", "Keyword"}, ""},                                    // nothing follows
    };
    // Each capture clears AOLAddress and AOLTakeNext first, so the cases that expect an empty
    // address cannot pick up the result, or the pending flag, of the case before.
    for (const Case& c : cases) {
        windows.windows = {{"America Online", c.texts}};
        form->WMHotKey(1);
        EXPECT_EQ(form->AOLAddress, c.address) << c.texts.front();
    }
}

// A failed exchange shows its message and the loop moves on to the next service. The one page that
// remains is added without a chooser.
TEST_F(Desktop, ABrokenExchangeIsReportedAndTheOthersGoOn) {
    dde.servers["Netscape"].fails = true;
    dde.servers["IExplore"].reply = "http://ok/,ok";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Plain);
    EXPECT_EQ(dialogs.shown[0].text, "Failure during DDE linkage with Netscape");
    EXPECT_EQ(master().back().site, "http://ok/");
}

// A vault without a capture key pair (never unlocked by this version); with one, the page waits in the
// inbox instead (frm_main_inbox_test.cpp).
TEST_F(Desktop, CaptureBeforeTheStoreIsLoadedAsksForThePassword) {
    // The form goes before the key is deleted, and the new one starts from a registry without it,
    // so lockedCaptureReady finds nothing to work with.
    form.reset();
    reg.deleteKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Capture");
    form = start();
    timers.advance(1000);
    // Hidden first, so that the visible window checked below can only come from
    // askPasswordBeforeCapture, which ends in Activate1Click.
    form->hide();
    dde.servers["IExplore"].reply = "http://x/,x";
    form->WMHotKey(1);
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.shown.back().text,
              "You have not entered your password.\rYou must first enter the password before "
              "adding new bookmark.\rClick OK and enter your password.");
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(form->pnlPassword.visible());
    // The password check comes before capture, so no browser is asked for a page that could not be
    // kept.
    EXPECT_TRUE(dde.asked.empty());
}

TEST_F(Desktop, OpeningUsesTheBrowserOrTheShellAndShowsTheReminder) {
    // MainView.add changes only the master list; comboGroupChange then refills the visible one.
    // The user name is what brings up the reminder, even with an empty password.
    form->MainView.add({"http://site/a b", "", "me", "", ""});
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
    // Once on show, then at 3000 and 6000 ms, makes three.
    EXPECT_EQ(std::count(app.frontLog.begin(), app.frontLog.end(), "frmReminder"), 3) << "on show and every 3 s";
    form->frmReminder.btnClose.click();
    EXPECT_FALSE(form->frmReminder.visible());
    EXPECT_FALSE(form->frmReminder.Timer1.enabled());

    // The first opening hid the window in favour of the reminder, so it is shown again before the
    // next one.
    form->show();
    form->settings.defBrowser = "C:\\Browser\\browse.exe";
    form->lvwBookmarks.selectionFromView({0}); // rows sort by address
    form->lvwBookmarksDblClick();
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].target, "C:\\Browser\\browse.exe");
    EXPECT_EQ(shell.calls[1].parameters, "\"http://site/a b\"") << "one argument, whatever its blanks";
}

TEST_F(Desktop, AnAddressThatIsNoWebAddressOpensOnlyWhenConfirmed) {
    form->MainView.add({"C:\\Windows\\calc.exe", "", "", "", ""});
    form->comboGroupChange(false);
    form->lvwBookmarks.selectionFromView({0});
    ASSERT_EQ(form->lvwBookmarks.row(0)[0], "C:\\Windows\\calc.exe");
    // A refusal skips openAddress altogether, which is why the shell sees no call. The selection
    // stays, so the second double click asks about the same row.
    dialogs.answers.push_back(MessageResult::No);
    form->lvwBookmarksDblClick();
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_NE(dialogs.shown.back().text.find("C:\\Windows\\calc.exe"), std::string::npos);
    dialogs.answers.push_back(MessageResult::Yes);
    form->lvwBookmarksDblClick();
    EXPECT_EQ(shell.calls.size(), 1u);
}

// The autoHide check stands outside the block that needs a selected row, so the window hides
// although nothing was opened.
TEST_F(Desktop, AutoHideHidesEvenWithoutASelection) {
    form->settings.autoHide = true;
    form->lvwBookmarks.clearSelection();
    form->lvwBookmarksDblClick();
    EXPECT_FALSE(form->visible());
    EXPECT_TRUE(shell.calls.empty());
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
    // 70 characters go in and 62 are kept.
    icon.setToolTip(std::string(70, 'x'));
    EXPECT_EQ(icon.toolTip().size(), 62u);
}

TEST_F(Desktop, OpeningWwwAddressesLongAddressesAndFailedStarts) {
    // Leaves the list with a single bookmark, so that row 0 is the one under test, and clears
    // earlier calls and messages, so that the counts below belong to this opening alone.
    auto open = [&](const std::string& site, const std::string& browser) {
        form->MainView.assign({});
        form->MainView.add({site, "", "", "", ""});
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
    // The prefix is added for "WWW" in capitals too, and the rest of the address keeps its letter
    // case.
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
    // The program's own links use the Open verb, while bookmarks are opened with Default.
    for (const auto& call : shell.calls) EXPECT_EQ(call.verb, ShellVerb::Open) << call.target;
}

TEST_F(Desktop, CopiedBookmarksLeaveTheClipboardOnLockAndExit) {
    // Without a remembered password, hiding the window also locks it, and the lock is what clears
    // the clipboard.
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
        // The round before ended in a lock, so each round shows the window, enters the password
        // and selects the row anew before it copies.
        form->show();
        form->showloginpanel();
        form->Edit1.setText("secret1");
        form->btnPasswordOKClick();
        form->lvwBookmarks.selectionFromView({0});
        form->Copy1Click();
        ASSERT_TRUE(clipboard.content.has_value());
        EXPECT_TRUE(clipboard.marked) << "kept out of history and cloud";
        c.after();
        // Taken after the step in between, so that the other program's text is compared with
        // itself and has to survive the lock unchanged.
        const std::optional<std::string> before = clipboard.content;
        form->btnHideClick(); // locks
        EXPECT_EQ(clipboard.content, c.cleared ? std::nullopt : before) << c.name;
    }

    // Hidden without a lock, the copy stays; the end of the program takes it.
    form->settings.keepPass = true;
    form->show();
    form->showloginpanel();
    form->Edit1.setText("secret1");
    form->btnPasswordOKClick();
    form->lvwBookmarks.selectionFromView({0});
    form->Copy1Click();
    form->btnHideClick();
    EXPECT_TRUE(clipboard.content.has_value());
    form->show();
    // Closing asks for confirmation, and the queued Yes lets the program end.
    dialogs.answers.push_back(MessageResult::Yes);
    form->close();
    EXPECT_TRUE(app.terminated);
    EXPECT_EQ(clipboard.content, std::nullopt);
}

TEST_F(Desktop, ACaptureDuringTheEditDialogDoesNotHappen) {
    form->MainView.add({"http://m/", "middle", "", "", ""});
    form->comboGroupChange(false);
    const int edited = 0; // rows sort by address: "http://m/" before the sample's "http://www..."
    ASSERT_EQ(form->lvwBookmarks.row(edited)[0], "http://m/");
    form->lvwBookmarks.selectionFromView({edited});
    dde.servers["IExplore"].reply = "http://a/,sorts first";
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        // Runs while the edit dialog is open, so modalDepth is above zero and WMHotKey only brings
        // the dialog to the front. The edit is then finished as usual.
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
    // The master list keeps the order of adding, so the edited bookmark is still second there,
    // while the visible list sorts it first.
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
        // std::exchange returns the old value and sets the flag, so only the first call presses
        // the key. Without it, a capture that did nest would press again from its own message or
        // wait, without end.
        if (!std::exchange(pressed, true)) form->WMHotKey(1);
    };
    const Case cases[] = {
        {"the add key again during the capture's message", "http://one/",
         [&] { dialogs.whileMessageShown = [&](const ui::ScriptedDialogs::Shown&) { pressOnce(); }; },
         [&] { dialogs.whileMessageShown = nullptr; }},
        {"the add key again while a browser is asked", "http://two/", [&] { dde.whileWaiting = pressOnce; },
         [&] { dde.whileWaiting = nullptr; }},
    };
    // While a browser is being asked no dialog is up, so in that case capturing_ alone turns the
    // second press away.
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
    // The count of one per address would also hold if a second capture had run and found a
    // duplicate. The absence of this message rules that out.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "This bookmark is already in your Quillory list."), 0);
    EXPECT_EQ(BookmarkStore(reg).load(*unlockVerifier("secret1", BookmarkStore(reg).readVerifier())).bookmarks,
              master());
}

} // namespace
} // namespace ql
