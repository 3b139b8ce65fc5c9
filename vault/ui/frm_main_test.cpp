// Start-up, login, lock and closing of the main window, driven through the widget models.
#include "vault_test_fixture.h"
#include <vault/core/scrambler.h>

#include <platform/text.h>

namespace ql {
namespace {

// Three entries are typed but a single caption is recorded: a rejected entry leaves the same
// dialog open for the next try instead of opening another one. "abc" against "abd" breaks both
// rules, so the match message proves which check runs first.
TEST_F(Vault, PasswordDialogChecksMatchBeforeLength) {
    scriptPasswordDialog("abc", "abd");   // differ, both short: the match message
    scriptPasswordDialog("abcd", "abcd"); // equal but four characters: the length message
    // Five characters is the shortest length accepted, so this entry sits on the boundary and ends
    // the dialog without a third message.
    scriptPasswordDialog("abcde", "abcde");
    auto form = start();
    EXPECT_EQ(
        dialogs.texts(),
        (std::vector<std::string>{"The passwords that you entered do not match.  Please try again.",
                                  "The passwords that you entered must be at least 5 characters.  Please try again."}));
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.modalCaptions, std::vector<std::string>{"Enter Password Information"});
    EXPECT_TRUE(form->bookmarksLoaded());
}

// close() must leave modalResult at None as well as the window visible; any other result would end
// the modal run as if an answer had been given.
TEST_F(Vault, PasswordDialogClosesOnlyThroughValidEntries) {
    TfrmPassword dialog(dialogs);
    dialog.show();
    dialog.close(); // Alt+F4
    EXPECT_TRUE(dialog.visible());
    EXPECT_EQ(dialog.modalResult, ui::ModalResult::None);
}

// Follows a whole first run from the accepted password to the full view and checks each trace it
// leaves: the verifier, the Run value, the opened page, the sample bookmark and the group
// selector.
TEST_F(Vault, FirstRunStoresVerifierSampleAndStartupThenShowsFullView) {
    scriptPasswordDialog("secret1", "secret1");
    auto form = start();
    EXPECT_FALSE(form->visible()) << "the full view waits for Timer2";
    timers.advance(1000);
    expectFullView(*form);
    // The full view is up although nobody has logged in, so passwordEntered does not tell whether
    // bookmarks are loaded. bookmarksLoaded() answers that.
    EXPECT_FALSE(form->passwordEntered);

    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, false);
    EXPECT_TRUE(isCurrentVerifier(vault->readString("Password").value_or("")));
    // The command ends in /S, the switch that keeps the window hidden, so a start by Windows does
    // not show the vault.
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kRunKey, false)->readString("Bookmarks"),
              "\"C:\\Program Files\\Quillory\\qlvault.exe\" /S");
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, "C:\\Program Files\\Quillory\\qlabout.htm") << "no install folder: the program's";
    // The fields run site, title, user, password, group. The sample has no group and is listed
    // because the selector stands at <All>.
    const Bookmark sample{kMakerHomePage, "Korvath Software", "", "", ""};
    EXPECT_EQ(visible(*form), std::vector<Bookmark>{sample});
    EXPECT_EQ(form->comboGroup.text(), "<All>");
    // Each bookmark takes one registry value, so counting value names counts stored bookmarks.
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks").size(), 1u);
}

TEST_F(Vault, AFirstRunLeftWithoutAPasswordCannotLogIn) {
    // The script sets the result on the form itself, since closing the dialog is refused without a
    // valid entry. This stands for a modal run that ends with no password chosen.
    dialogs.modalScripts.push_back([](ui::Form& f) { f.modalResult = ui::ModalResult::Cancel; });
    auto form = start();
    EXPECT_FALSE(form->bookmarksLoaded());
    timers.advance(1000);
    expectLoginState(*form);
    // An empty field stands for the default password. With no verifier stored there is nothing to
    // match it against, so the login has to fail rather than fall through to an empty vault.
    form->btnPasswordOK.click(); // the default password does not help either
    expectLoginState(*form);
    EXPECT_EQ(dialogs.texts().back(), "You have entered an invalid password.");
}

// After the error box the login window is still shown, in front, its emptied field focused: a password
// typed again at once goes into it, not into the window behind.
TEST_F(Vault, WrongPasswordKeepsTheLoginWindowInFrontRightPasswordLoads) {
    { auto first = firstRun("secret1"); }
    // The form of the first run was destroyed at the end of its block, so this one knows only what
    // the registry holds.
    auto form = start();
    EXPECT_FALSE(form->visible());
    timers.advance(1000);
    expectLoginState(*form);

    form->Edit1.setText("wrong");
    dialogs.whileMessageShown = [&](const auto&) {
        form->setFocus(form->btnPasswordCancel);
    }; // the focus moves meanwhile
    // The count is taken just before the click, so that earlier raises of the window, such as the
    // one at start-up, cannot satisfy the check below.
    const int inFront = app.broughtToFront;
    form->btnPasswordOK.click();
    // The callback refers to the local form, so it is removed as soon as the box has been dealt
    // with.
    dialogs.whileMessageShown = nullptr;
    expectLoginState(*form);
    EXPECT_GT(app.broughtToFront, inFront) << "the login window comes back to the front after the box";
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(dialogs.shown.back().text, "You have entered an invalid password.");
    EXPECT_FALSE(form->bookmarksLoaded());

    form->Edit1.setText("secret1");
    form->btnPasswordOK.click();
    expectFullView(*form);
    EXPECT_TRUE(form->passwordEntered);
    EXPECT_EQ(visible(*form).size(), 1u);
}

// The first half stores the default password itself and the second half another one. Both click OK
// on an untouched field, so the stored verifier alone decides the outcome.
TEST_F(Vault, EmptyFieldLogsInExactlyWithTheDefaultPassword) {
    { auto first = firstRun("gate951"); }
    auto form = start();
    timers.advance(1000);
    form->btnPasswordOK.click();
    EXPECT_TRUE(form->passwordEntered);

    // Without this reset the next firstRun would find the verifier of the first half and would not
    // be a first run.
    reg.reset();
    { auto first = firstRun("another"); }
    auto second = start();
    timers.advance(1000);
    second->btnPasswordOK.click();
    EXPECT_FALSE(second->passwordEntered);
    expectLoginState(*second);
}

// The Run entry is written with a capital S, and this start passes a small one. Five seconds is
// well past the one second after which a normal start shows its window, so a late timer would be
// caught.
TEST_F(Vault, SlashSInAnyCaseStaysHidden) {
    { auto first = firstRun("secret1"); }
    auto form = start({"/s"});
    timers.advance(5000);
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(form->windowState(), ui::WindowState::Minimized);
}

// The selector must be filled even though the window is never shown here; setting it up as part of
// showing the full view would leave it empty for this start.
TEST_F(Vault, AFirstRunUnderSlashSStillSetsUpTheGroupSelector) {
    scriptPasswordDialog("secret1", "secret1");
    auto form = start({"/S"});
    timers.advance(5000);
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>"}));
    EXPECT_EQ(form->comboGroup.text(), "<All>");
}

// With KeepPass on, hiding leaves the vault unlocked and showing brings the full view back. With
// it off, hiding locks and the login panel returns.
TEST_F(Vault, RememberPasswordDecidesWhatHidingLocks) {
    for (bool keep : {true, false}) {
        // Each turn needs a store of its own: a verifier left by the previous turn would stop
        // firstRun from being a first run.
        reg.reset();
        { auto first = firstRun("secret1"); }
        // Written after the first form has gone and before the next one starts, so the form under
        // test finds the setting in the registry.
        reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeDword("KeepPass", keep);
        auto form = restartAndLogin("secret1");
        ASSERT_TRUE(form->passwordEntered);
        form->btnHideClick();
        EXPECT_FALSE(form->visible());
        form->show(); // the hot key or tray icon brings it back
        form->showloginpanel();
        if (keep)
            expectFullView(*form);
        else
            expectLoginState(*form);
    }
}

// Minimising (the view reports it) hides the window, locked or not, and showing brings back a
// restored window in the state that the lock decides.
TEST_F(Vault, MinimisingHidesAndShowingRestores) {
    for (bool keep : {true, false}) {
        reg.reset();
        { auto first = firstRun("secret1"); }
        reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeDword("KeepPass", keep);
        auto form = restartAndLogin("secret1");
        form->windowStateFromView(ui::WindowState::Minimized);
        EXPECT_FALSE(form->visible()) << "keep " << keep;
        // The state goes back to Normal while the window is still hidden, so showing it later
        // needs no separate restore step.
        EXPECT_EQ(form->windowState(), ui::WindowState::Normal) << "no minimised stub comes back";
        // Hot key 0 shows the window again; hot key 1, used by the capture test further down, adds
        // a page.
        form->WMHotKey(0);
        EXPECT_EQ(form->windowState(), ui::WindowState::Normal);
        if (keep)
            expectFullView(*form);
        else
            expectLoginState(*form);
        // Called as a method and not through the button, so it also runs in the keep case, where
        // the full view is up and the login panel is not.
        form->btnPasswordCancelClick(); // Cancel still hides
        EXPECT_FALSE(form->visible());
    }
}

// The login state is a fixed frame around exactly the panel; the full view is sizeable down to a
// minimum and fits a small screen (a 1024 x 768 screen at 144 dots per inch is 683 x 512 logical units).
TEST_F(Vault, TheWindowsFramesAndPlacesFitTheScreen) {
    { auto first = firstRun("secret1"); }
    auto form = start();
    timers.advance(1000);
    EXPECT_EQ(form->border(), ui::BorderStyle::Single);
    // The login state sets a fixed client size and no minimum. The full view does the reverse: its
    // client size is nullopt and a minimum applies, as the checks after the login show.
    EXPECT_EQ(form->clientSize(), (ui::Size{185, 97}));
    EXPECT_EQ(form->minClientSize, ui::Size{});
    form->Edit1.setText("secret1");
    form->btnPasswordOKClick();
    EXPECT_EQ(form->border(), ui::BorderStyle::Sizeable);
    EXPECT_EQ(form->clientSize(), std::nullopt);
    EXPECT_EQ(form->minClientSize, TfrmMain::kFullViewMinClient);
    EXPECT_LE(TfrmMain::kFullViewMinClient.width, 784);

    FixedScreen small{683, 512};
    // The form is built by hand so that the screen can be replaced by one of 683 x 512. The
    // registry is the same, so the password of the first run opens this form too.
    auto onSmall =
        std::make_unique<TfrmMain>(VaultServices{reg, files, shell, small, clipboard, dde, windows, keyNames, timers,
                                                 dialogs, app, folders, subkeys, printer, KdfParams{64, 1, 1}});
    timers.advance(1500);
    onSmall->Edit1.setText("secret1");
    onSmall->btnPasswordOKClick();
    // The width takes all 683 units. The height of 500 leaves 12 of the 512, split as 6 above and
    // 6 below, which gives the top of 6.
    EXPECT_EQ(onSmall->bounds(), (ui::Rect{0, 6, 683, 500}));
}

// With KeepPass off, hiding throws the list away, so whatever had not been stored by then would be
// lost. The test adds a bookmark between two logins and expects it back from the registry.
TEST_F(Vault, ASecondLoginReadsTheStoreAgainWithEveryChangeSinceTheFirst) {
    { auto first = firstRun("secret1"); }
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeDword("KeepPass", 0);
    auto form = restartAndLogin("secret1");
    form->MainView.add({"http://added/", "", "", "", ""});
    form->saveAddedBookmarks(); // as every change is saved at once
    form->hide();
    EXPECT_EQ(form->MainView.size(), 0u) << "the lock forgets the bookmarks";
    EXPECT_FALSE(form->bookmarksLoaded());
    form->show();
    form->showloginpanel();
    form->Edit1.setText("secret1");
    form->btnPasswordOK.click();
    // The size is asserted, not just expected, because the next line indexes the second element.
    ASSERT_EQ(form->MainView.size(), 2u) << "read again from the store";
    EXPECT_EQ(form->MainView[1].site, "http://added/");
}

// The save comes before the question, so the new bookmark is in the registry whatever the user
// answers. The first close is answered No and the second Yes.
TEST_F(Vault, ClosingFromTheFullViewSavesBeforeAsking) {
    { auto first = firstRun("secret1"); }
    auto form = restartAndLogin("secret1");
    form->MainView.add({"http://new/", "", "", "", ""});
    dialogs.answers.push_back(MessageResult::No);
    form->close();
    EXPECT_TRUE(form->visible()) << "No keeps the window";
    EXPECT_FALSE(app.terminated);
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Confirmation);
    // rfind with start position 0 can match at the beginning alone, so this tests a prefix and
    // leaves the rest of the text free to change.
    EXPECT_EQ(dialogs.shown.back().text.rfind("Tip: If you close Quillory", 0), 0u);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks").size(), 2u)
        << "saved even though the answer was No";

    dialogs.answers.push_back(MessageResult::Yes);
    form->close();
    EXPECT_TRUE(app.terminated);
    EXPECT_TRUE(form->closingConfirmed);
    // Once the program is ending, no timer may be left to fire into a form that is about to go.
    EXPECT_EQ(timers.runningCount(), 0u);
}

TEST_F(Vault, ClosingFromTheLoginStateAsksWithoutSaving) {
    { auto first = firstRun("secret1"); }
    auto form = start();
    timers.advance(1000);
    // Nothing has been loaded in the login state, so there is no list to save. The write count
    // must stay the same through the whole close.
    const std::size_t writes = reg.writes();
    dialogs.answers.push_back(MessageResult::Yes);
    form->close();
    EXPECT_EQ(dialogs.shown.back().text.rfind("Closing Quillory at this point", 0), 0u);
    EXPECT_EQ(reg.writes(), writes);
    EXPECT_TRUE(app.terminated);
}

TEST_F(Vault, AFailedSaveOnCloseShowsTheErrorAndKeepsTheWindow) {
    { auto first = firstRun("secret1"); }
    auto form = restartAndLogin("secret1");
    // No answer is queued for this close: the save fails first, and its exception leaves close()
    // before the question is reached. runGuarded turns the exception into the error box.
    reg.failWriteAt(0);
    ui::runGuarded(dialogs, [&] { form->close(); });
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_TRUE(form->visible());
    EXPECT_FALSE(app.terminated);
}

// The old form has to open with its own password and be rewritten at that login, with bookmarks,
// groups and last group all carried over.
TEST_F(Vault, AnOldStoreOpensWithItsPasswordAndComesBackInTheNewForm) {
    const char marker = '~';
    // In the old form the verifier is the password scrambled with itself, and the verifier, not
    // the password, is the key for all other values.
    const std::string oldVerifier = scrambletext("oldsecret", "oldsecret", marker);
    // The scrambled bytes as the registry gives back what an earlier version wrote in the system's code page.
    auto scrambled = [&](const char* text) { return systemCodePageToUtf8(scrambletext(text, oldVerifier, marker)); };
    // The registry gets the converted text, while the lambda above scrambles with the raw bytes. A
    // reader of this store must turn the text back into code page bytes before using it as a key.
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", systemCodePageToUtf8(oldVerifier));
    auto k = reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true);
    k->writeString("Favorite0", scrambled("http://a/|||Alpha&&&ann@@@pw***Work"));
    // User, password and group are empty but their separators are still there. With no group, this
    // bookmark is absent from the Work view and is found by counting the store.
    k->writeString("Favorite1", scrambled("http://b/|||Beta&&&@@@***"));
    // There is no Group0 or Group1 beside it, so the loader may not stop at the first missing
    // number.
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true)
        ->writeString("Group2", scrambled("Work"));
    reg.openKey(RootKey::CurrentUser, kZovKey, true)->writeString("Lug", scrambled("Work"));

    {
        // A wrong password must leave the old verifier exactly as it was: rewriting it before the
        // password is proved would lock the owner out.
        auto form = restartAndLogin("wrongpass");
        EXPECT_FALSE(form->passwordEntered);
        EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("Password"),
                  systemCodePageToUtf8(oldVerifier));
    }
    auto form = restartAndLogin("oldsecret");
    expectFullView(*form);
    EXPECT_EQ(form->comboGroup.items(), (std::vector<std::string>{"<Default>", "<All>", "Work"}));
    EXPECT_EQ(form->comboGroup.text(), "Work") << "the last group is carried over";
    EXPECT_EQ(visible(*form), (std::vector<Bookmark>{Bookmark{"http://a/", "Alpha", "ann", "pw", "Work"}}));

    // The store is read here without the form, by unlocking the new verifier with the old
    // password, so a form that merely kept the old data in memory would not pass.
    const std::string now = reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("Password").value_or("");
    ASSERT_TRUE(isCurrentVerifier(now));
    auto key = unlockVerifier("oldsecret", now);
    ASSERT_TRUE(key);
    LoadResult stored = BookmarkStore(reg).load(*key);
    EXPECT_FALSE(stored.failure);
    EXPECT_TRUE(stored.keptBookmarks.empty());
    EXPECT_EQ(stored.bookmarks.size(), 2u);
    EXPECT_EQ(stored.groups, std::vector<std::string>{"Work"});
    // A further start goes through the new form alone and must neither lose nor double the two
    // bookmarks.
    auto again = restartAndLogin("oldsecret");
    EXPECT_EQ(again->MainView.size(), 2u);
}

// Values that do not decrypt are kept as stored through every save, and the user's changes are saved.
TEST_F(Vault, UnreadableValuesAreKeptAndChangesAreStillSaved) {
    { auto first = firstRun("secret1"); }
    const std::string bookmarksKey = "Software\\Korvath\\Bookmarks\\Bookmarks";
    // The planted names differ from the sample's, so the sample stays readable and makes up the
    // one row expected in the list.
    reg.openKey(RootKey::CurrentUser, bookmarksKey, true)
        ->writeString("Favorite00001", "garbage that does not decrypt");
    reg.openKey(RootKey::CurrentUser, bookmarksKey, true)->writeString("Favorite00002", "more of it");
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", true)->writeString("Group00002", "bad");
    {
        // start() is used instead of restartAndLogin so that the callback can be in place before
        // the click that raises the warning.
        auto form = start();
        timers.advance(1000); // Timer1: login panel
        // The warning comes over the full view, which lists the bookmarks that could be read.
        bool overFullView = false;
        dialogs.whileMessageShown = [&](const auto&) {
            overFullView = !form->pnlPassword.visible() && form->lvwBookmarks.visible() &&
                           form->lvwBookmarks.rowCount() == 1 && form->caption() == "Quillory";
        };
        form->Edit1.setText("secret1");
        form->btnPasswordOK.click();
        dialogs.whileMessageShown = nullptr;
        EXPECT_TRUE(overFullView);
        ASSERT_EQ(dialogs.shown.size(), 1u) << "told once";
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
        // Three planted values give the counts: two under Bookmarks and one under Groups.
        EXPECT_EQ(dialogs.shown[0].text.rfind("Quillory could not read 2 bookmarks and 1 group of your store", 0), 0u)
            << dialogs.shown[0].text;
        EXPECT_EQ(form->MainView.size(), 1u);
        form->MainView.add({"http://x/", "", "", "", ""});
        form->savebookmarks();
        // Unreadable values cannot be encrypted again under the new password. They are carried
        // over as they are, so the next login has to give the same warning.
        form->changePassword("secret2");
    }
    auto form = restartAndLogin("secret2");
    EXPECT_EQ(form->MainView.size(), 2u) << "the change was saved, under the new password too";
    EXPECT_EQ(dialogs.texts().back().rfind("Quillory could not read 2 bookmarks and 1 group", 0), 0u);
    // Names count as well as contents: the bookmark added above must have been stored under a name
    // other than these two.
    auto k = reg.openKey(RootKey::CurrentUser, bookmarksKey, false);
    EXPECT_EQ(k->readString("Favorite00001"), "garbage that does not decrypt");
    EXPECT_EQ(k->readString("Favorite00002"), "more of it");
    EXPECT_EQ(
        reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Groups", false)->readString("Group00002"),
        "bad");
}

// A load that did not see every value refuses every save that would change the store, and says so.
TEST_F(Vault, AFailedListingBlocksSavesThatWouldDropValues) {
    { auto first = firstRun("secret1"); }
    {
        auto form = restartAndLogin("secret1");
        form->MainView.add({"http://two/", "", "", "", ""});
        form->savebookmarks();
    }
    const std::vector<std::string> before =
        reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks");
    // The listing breaks off after one of the two names, so the form holds one bookmark while the
    // store has two. Saving that list as if it were complete would drop the other.
    reg.failListingAfter(1);
    auto form = restartAndLogin("secret1");
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(dialogs.shown.back().text.rfind("Quillory could not read all of your stored bookmarks", 0), 0u);
    EXPECT_EQ(form->MainView.size(), 1u) << "what was read is shown";

    const std::size_t writes = reg.writes();
    form->savebookmarks(); // nothing changed: nothing to refuse
    form->MainView.add({"http://three/", "", "", "", ""});
    // changePassword is refused as well, because it rewrites the store from the same incomplete
    // list.
    EXPECT_THROW(form->savebookmarks(), SaveBlocked);
    EXPECT_THROW(form->changePassword("secret2"), SaveBlocked);
    // An equal write count shows that the refusal comes before the first write, so no half-done
    // save is left behind.
    EXPECT_EQ(reg.writes(), writes);

    // Closing asks whether to leave without the changes; No keeps the window.
    dialogs.answers.push_back(MessageResult::No);
    form->close();
    EXPECT_FALSE(app.terminated);
    EXPECT_NE(dialogs.shown.back().text.find("Close Quillory without saving your changes?"), std::string::npos);
    dialogs.answers.push_back(MessageResult::Yes);
    form->close();
    EXPECT_TRUE(app.terminated);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks"), before);
    EXPECT_EQ(reg.writes(), writes);
}

// A first run that finds stored values without a verifier moves them aside, says where, and only then
// stores the sample.
TEST_F(Vault, AFirstRunOverAStoreSetsItAsideAndSaysSo) {
    const std::string bookmarksKey = "Software\\Korvath\\Bookmarks\\Bookmarks";
    {
        auto form = loggedInAfterFirstRun("secret1");
        form->MainView.add({"http://two/", "", "", "", ""});
        form->savebookmarks();
    }
    const std::vector<std::string> names = reg.valueNames(RootKey::CurrentUser, bookmarksKey);
    ASSERT_EQ(names.size(), 2u);
    const std::string firstValue = *reg.openKey(RootKey::CurrentUser, bookmarksKey, false)->readString(names[0]);
    // Removing the verifier alone makes the next start a first run that still finds bookmarks of
    // an earlier password.
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->deleteValue("Password");

    // Earlier messages are dropped so that the count of one below covers this start-up alone.
    dialogs.shown.clear();
    scriptPasswordDialog("secret2", "secret2");
    auto form = start();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    // The dot belongs to the sentence, not to the key, whose name is "Set aside 1" as the path
    // below shows.
    EXPECT_NE(dialogs.shown[0].text.find("HKEY_CURRENT_USER\\Software\\Korvath\\Bookmarks\\Set aside 1."),
              std::string::npos)
        << dialogs.shown[0].text;
    timers.advance(1000);
    expectFullView(*form);
    EXPECT_EQ(form->MainView.size(), 1u) << "the sample alone";
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, bookmarksKey).size(), 1u);
    const std::string aside = "Software\\Korvath\\Bookmarks\\Set aside 1\\Bookmarks";
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, aside), names);
    // The value is compared with its stored text: it was encrypted under the old password, so
    // moving it must not touch its contents.
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, aside, false)->readString(names[0]), firstValue);
}

// A store that the first run cannot move aside stays as it is, and start-up still reaches the login panel.
TEST_F(Vault, AFirstRunThatCannotSetTheStoreAsideChangesNothing) {
    // A number in place of a string is what makes the move fail here.
    reg.openKey(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks", true)->writeDword("Favorite00000", 1);
    scriptPasswordDialog("secret1", "secret1");
    auto form = start();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_FALSE(form->bookmarksLoaded());
    // No verifier may be stored after the failure. With one in place, the old values would pass
    // for data of the new password, and the next start would no longer be a first run.
    EXPECT_TRUE(form->storedPassword().empty());
    timers.advance(1000);
    expectLoginState(*form);
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, "Software\\Korvath\\Bookmarks\\Bookmarks").size(), 1u);
}

TEST_F(Vault, ADamagedVerifierIsNotCalledAWrongPassword) {
    { auto first = firstRun("secret1"); }
    // The prefix and parameters look like those of a current verifier, but the rest is not usable.
    // The password typed next is the right one, so calling it invalid would send the user looking
    // for a mistake of their own.
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", "QV2$argon2id$m=64,t=1,p=1$damaged");
    auto form = restartAndLogin("secret1");
    EXPECT_FALSE(form->passwordEntered);
    expectLoginState(*form);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(dialogs.shown.back().text.rfind("Quillory cannot check your password: its stored password check", 0), 0u)
        << dialogs.shown.back().text;
}

// "has been added" is said only of a page that was stored.
TEST_F(Vault, ACaptureWhoseSaveFailsIsNotConfirmed) {
    // Write lets the load succeed and breaks the save. BlockedLoad breaks the load, after which
    // the save is refused.
    enum class Fault { Write, BlockedLoad };
    for (Fault fault : {Fault::Write, Fault::BlockedLoad}) {
        reg.reset();
        { auto first = firstRun("secret1"); }
        // The two faults are set at different points: this one before the login, so that it hits
        // the load, and the write fault after it, so that it hits the capture's save.
        if (fault == Fault::BlockedLoad) reg.failListingAfter(0);
        auto form = restartAndLogin("secret1");
        // The blocked load has already shown an error of its own, which would otherwise satisfy
        // the last check even if the capture said nothing.
        dialogs.shown.clear();
        dde.servers["IExplore"].reply = "\"http://ie.example/\",\"Title\"";
        if (fault == Fault::Write) reg.failWriteAt(0);
        ui::runGuarded(dialogs, [&] { form->WMHotKey(1); });
        // Ends the fault here, so that it reaches neither the form's destruction nor the next
        // turn.
        reg.clearFailure();
        for (const std::string& text : dialogs.texts())
            EXPECT_EQ(text.find("has been added"), std::string::npos) << text;
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Error);
    }
}

TEST_F(Vault, ChangingThePasswordRewritesTheStoreInOneSave) {
    { auto first = firstRun("secret1"); }
    {
        auto form = restartAndLogin("secret1");
        // No save is called between adding and changing the password, so the bookmark reaches the
        // store through changePassword.
        form->MainView.add({"http://two/", "", "", "", ""});
        form->changePassword("secret2");
    }
    auto wrong = restartAndLogin("secret1");
    EXPECT_FALSE(wrong->passwordEntered);
    auto form = restartAndLogin("secret2");
    ASSERT_TRUE(form->passwordEntered);
    EXPECT_EQ(form->MainView.size(), 2u);
}

TEST_F(Vault, FontSizeMenusFollowTheStoredSize) {
    // The list takes the stored 14 as it stands, while the menu then has N81 checked. Choosing
    // N121 must move the check mark, change the list and store the new size at once, all without a
    // save.
    reg.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("FontSize", "14");
    auto form = firstRun();
    EXPECT_EQ(form->lvwBookmarks.font().pointSize, 14);
    EXPECT_TRUE(form->menu.find("N81")->checked);
    form->N121Click();
    EXPECT_TRUE(form->menu.find("N121")->checked);
    EXPECT_FALSE(form->menu.find("N81")->checked);
    EXPECT_EQ(form->lvwBookmarks.font().pointSize, 12);
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("FontSize"), "12");
}

} // namespace
} // namespace ql
