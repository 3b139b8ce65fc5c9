// The locks that come from Windows (its lock, sleep, switch of user) and from a time without input:
// they lock whatever "KeepPass" says, wait for a dialog of ours to close, and are set in Options.
#include "desktop_test_fixture.h"

namespace ql {
namespace {

constexpr std::uint64_t kMinute = 60 * 1000;

class Lock : public Desktop {
protected:
    // The window hidden behind the login panel, and shown again with the panel only.
    void expectLocked(const char* what) {
        SCOPED_TRACE(what);
        // These three checks come before Activate1Click, so they see the state the lock itself
        // left. The panel's flag is its own: it is true although the window around it is hidden.
        EXPECT_FALSE(form->visible());
        EXPECT_TRUE(form->pnlPassword.visible());
        EXPECT_FALSE(form->lvwBookmarks.visible());
        // Brings the window back, so a caller finds the login panel on screen and can type the
        // password straight away.
        form->Activate1Click();
        expectLoginState(*form);
    }

    void turnOnIdleLock(unsigned minutes) {
        // Queued first, because btnOptionsClick runs the dialog to its end before it returns. The
        // minutes must be 1 to 1440, or OK refuses them and the dialog stays open.
        dialogs.modalScripts.push_back([minutes](ui::Form& f) {
            auto& o = dynamic_cast<TfrmOptions&>(f);
            // The tick comes before the number, as the minutes box is disabled until the lock is
            // ticked.
            o.cbxIdleLock.checkedFromView(true);
            o.edtIdleMinutes.textFromView(std::to_string(minutes));
            o.btnOK.click();
        });
        form->btnOptionsClick();
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(form->settings.idleLockMinutes, minutes);
    }
};

// Two triggers, KeepPass on and off, window shown or hidden first: eight rounds. Each round after
// the first starts at the login panel that expectLocked left, so every round logs in before it
// fires its trigger.
TEST_F(Lock, WindowsLockSleepAndIdleTimeLockWhateverKeepPassSays) {
    turnOnIdleLock(5);
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    };
    const Trigger triggers[] = {
        {"the session's lock, switch of user or sleep", [&] { form->onSessionLock(); }},
        {"five minutes without input",
         [&] {
             // 5 * 60000 = 300000 ms, exactly the limit set above. Nothing happens until the timer
             // runs in the next step.
             idle.idle = 5 * kMinute;
             timers.advance(1000);
         }},
    };
    for (const Trigger& t : triggers) {
        for (bool keepPass : {true, false}) {
            for (bool hiddenFirst : {false, true}) {
                SCOPED_TRACE(std::string(t.name) + (keepPass ? ", KeepPass on" : ", KeepPass off") +
                             (hiddenFirst ? ", hidden first" : ", shown"));
                form->settings.keepPass = keepPass;
                idle.idle = 0;
                timers.advance(1000); // input again: the next stretch without it may lock
                form->Edit1.setText("secret1");
                form->btnPasswordOKClick();
                expectFullView(*form);
                form->lvwBookmarks.selectionFromView({0});
                // Puts something on the clipboard, so that finding it empty after the trigger
                // proves that the lock cleared it.
                form->Copy1Click();
                ASSERT_TRUE(clipboard.content.has_value());
                // With KeepPass off this hide has locked the window already, so the trigger meets
                // a locked vault and must end in the same state.
                if (hiddenFirst) form->btnHideClick(); // with KeepPass on it stays unlocked

                t.fire();
                EXPECT_EQ(clipboard.content, std::nullopt) << "the bookmarks copied leave the clipboard";
                expectLocked(t.name);
            }
        }
    }
}

// The counterpart of the test above: no password is typed between the hide and the return, so the
// full view shows that the list stayed open.
TEST_F(Lock, APlainHideWithKeepPassStillLeavesTheListUnlocked) {
    form->settings.keepPass = true;
    form->btnHideClick();
    form->Activate1Click();
    expectFullView(*form);
}

TEST_F(Lock, TheIdleLockComesOnceForEachStretchWithoutInputAndNotWhenOff) {
    form->settings.keepPass = true;
    // Far beyond any limit, to show that a limit of 0 minutes means off and not "lock at once".
    idle.idle = 1000 * kMinute;
    timers.advance(5000);
    expectFullView(*form); // off by default: no time without input locks

    turnOnIdleLock(5);
    // 299999 ms, one short of the limit. It also replaces the 1000 minutes before the timers run
    // again; otherwise the lock just turned on would fire at the first tick.
    idle.idle = 5 * kMinute - 1;
    timers.advance(3000);
    expectFullView(*form);
    // The limit itself counts: 300000 ms locks where 299999 did not.
    idle.idle = 5 * kMinute;
    timers.advance(1000);
    expectLocked("at five minutes");

    // Logged in again while the system still reports the old stretch (input that it missed): no lock
    // until input came and a new stretch of five minutes passed.
    form->Edit1.setText("secret1");
    form->btnPasswordOKClick();
    // 360000 ms is past the limit, yet the window stays open, because this stretch has had its
    // lock.
    idle.idle = 6 * kMinute;
    timers.advance(3000);
    expectFullView(*form);
    // The timer has to run once while the idle time is 0. Without the tick between the two values
    // the window would never see that input came, and would take the five minutes for the old
    // stretch.
    idle.idle = 0;
    timers.advance(1000);
    idle.idle = 5 * kMinute;
    timers.advance(1000);
    expectLocked("after a new stretch");
}

// The trigger fires from inside the edit dialog's script. The lock must be remembered, let the
// dialog finish its work on the open vault, and come at the next round of the lock timer.
TEST_F(Lock, ALockDuringADialogWaitsForItAsAHotKeyDoes) {
    turnOnIdleLock(5);
    form->settings.keepPass = false;
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    };
    const Trigger triggers[] = {
        {"the session's lock", [&] { form->onSessionLock(); }},
        {"the idle time",
         [&] {
             idle.idle = 5 * kMinute;
             // One second is enough for the timer elsewhere in these tests, so two seconds make
             // sure that it came round while the dialog was open.
             timers.advance(2000);
         }},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(t.name);
        // Ends the stretch that locked in the round before, so that the login below is not
        // followed by a lock before the dialog opens.
        idle.idle = 0;
        timers.advance(1000);
        form->Edit1.setText("secret1");
        form->btnPasswordOKClick();
        form->lvwBookmarks.selectionFromView({0});
        // Both start at the value that fails, so a script that never ran cannot pass the checks
        // below.
        bool lockedDuring = true, shownDuring = false;
        // The script captures the locals by reference, which holds because it runs within
        // btnEditClick, before they go out of scope.
        dialogs.modalScripts.push_back([&](ui::Form& f) {
            t.fire();
            lockedDuring = form->pnlPassword.visible();
            shownDuring = form->visible();
            auto& d = dynamic_cast<TfrmAddWebSite&>(f);
            d.edtSiteDesc.setText("changed under the lock");
            d.btnOK.click();
        });
        // Returns once the script has clicked OK, so the lines below see the window just after the
        // dialog closed.
        form->btnEditClick();
        EXPECT_FALSE(lockedDuring) << "not locked under a dialog that still works";
        EXPECT_TRUE(shownDuring);
        EXPECT_EQ(master()[0].description, "changed under the lock") << "the dialog's OK did its work";
        expectFullView(*form); // until the lock timer comes round
        // In the session's round idle.idle is still 0, so only the remembered request can lock
        // here, not the idle time.
        timers.advance(1000);
        expectLocked(t.name);
    }
}

// What a locked window still holds of the vault: nothing of the key's work, no decrypted text.
void expectNothingDecrypted(const TfrmMain& f) {
    EXPECT_FALSE(f.bookmarksLoaded()) << "the key is gone";
    EXPECT_EQ(f.MainView.size(), 0u);
    EXPECT_EQ(f.lvwBookmarks.rowCount(), 0);
    EXPECT_FALSE(f.lvwBookmarks.revealed().has_value());
    EXPECT_EQ(f.comboGroup.itemCount(), 0) << "the group names are stored sealed too";
    EXPECT_EQ(f.edtSearch.text(), "");
    EXPECT_FALSE(f.searching());
    EXPECT_FALSE(f.frmReminder.visible());
    EXPECT_EQ(f.frmReminder.edtUserName.text(), "");
    EXPECT_EQ(f.frmReminder.edtPassword.text(), "");
    // The dialog is a member of the main window and keeps its texts after it closes, so the lock
    // has to empty each box itself.
    for (const ui::Edit* e : {&f.frmAddWebSite.edtSiteAddress, &f.frmAddWebSite.edtSiteDesc,
                              &f.frmAddWebSite.edtUserName, &f.frmAddWebSite.edtPassword})
        EXPECT_EQ(e->text(), "") << e->name();
    EXPECT_EQ(f.frmAddWebSite.frmGenerate.generated, "");
    EXPECT_EQ(f.Edit1.text(), "");
}

// Each round fills every place that can show a decrypted text, locks, checks that all are empty,
// then logs in and compares the vault with the copies taken before the loop.
TEST_F(Lock, EveryLockForgetsTheDecryptedTextsAndTheUnlockReadsThemAgain) {
    const Bookmark bank{"http://bank.example/", "Bank", "jdoe", "canary-Pw-1", "Money"};
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& g = dynamic_cast<TfrmGroup&>(f);
        g.edtGroupName.setText("Money");
        g.btnOK.click();
    });
    // The new group goes on display, and the bookmark added next lands in it: the script below
    // sets no group, yet the result equals bank with "Money".
    form->btnAddGroupClick();
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtSiteAddress.setText(bank.site);
        d.edtSiteDesc.setText(bank.description);
        d.edtUserName.setText(bank.userName);
        d.edtPassword.setText(bank.password);
        d.btnOK.click();
    });
    form->btnAddClick();
    ASSERT_EQ(form->masterBookmarks().back(), bank);
    // Copies, not references, because the lock empties the lists they are compared with.
    const std::vector<Bookmark> before = form->masterBookmarks();
    const std::vector<std::string> groupsBefore = form->comboGroup.items();

    struct Trigger {
        const char* name;
        bool keepPass;
        std::function<void()> fire;
    };
    // The plain hide locks only with KeepPass off. The other two run with it on, to show that they
    // pay no heed to it.
    const Trigger triggers[] = {
        {"a hide with KeepPass off", false, [&] { form->btnHideClick(); }},
        {"the session's lock", true, [&] { form->onSessionLock(); }},
        {"the idle time", true,
         [&] {
             // Set only when this trigger fires, so the idle lock cannot come while the round is
             // still being prepared.
             form->settings.idleLockMinutes = 5;
             idle.idle = 5 * kMinute;
             timers.advance(1000);
         }},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(t.name);
        form->settings.keepPass = t.keepPass;
        // Turns off the limit that the idle round sets, before the timer runs.
        form->settings.idleLockMinutes = 0;
        idle.idle = 0;
        timers.advance(1000);
        // Everything that shows a decrypted text, in use just before the lock: the group on display,
        // a row's password revealed, a search, the bookmark dialog, the reminder.
        form->comboGroup.itemIndexFromView(form->comboGroup.indexOf("Money"));
        // Only the bank bookmark is in "Money", so row 0 below is sure to be the one with the
        // canary password.
        ASSERT_EQ(form->lvwBookmarks.rowCount(), 1);
        form->lvwBookmarks.selectionFromView({0});
        form->lvwBookmarks.setRevealed(form->lvwBookmarks.row(0));
        // Cancel changes no bookmark, but the boxes stay filled, which is the state the lock must
        // clear.
        dialogs.modalScripts.push_back([](ui::Form& f) { dynamic_cast<TfrmAddWebSite&>(f).btnCancel.click(); });
        form->btnEditClick();
        ASSERT_EQ(form->frmAddWebSite.edtPassword.text(), bank.password) << "the dialog keeps what it showed";
        // Filled by hand: opening a bookmark would hide the window, and with KeepPass off lock it
        // before the trigger fires.
        form->frmReminder.edtUserName.setText(bank.userName);
        form->frmReminder.edtPassword.setText(bank.password);
        form->frmReminder.show();
        form->edtSearch.textFromView("bank");
        form->edtSearchChange();
        ASSERT_TRUE(form->searching());

        t.fire();
        expectNothingDecrypted(*form);

        // The trigger left the window hidden, so it is shown first and then unlocked.
        form->Activate1Click();
        form->Edit1.setText("secret1");
        form->btnPasswordOKClick();
        expectFullView(*form);
        // Compares the whole list, its order included.
        EXPECT_EQ(form->masterBookmarks(), before) << "read again from the store";
        EXPECT_EQ(form->comboGroup.items(), groupsBefore);
        EXPECT_EQ(form->comboGroup.text(), "Money") << "the group on display comes back with the store";
        EXPECT_EQ(form->Edit1.text(), "") << "the typed password is not kept once the key is had";
    }
}

// Opening a bookmark hides the window and shows the reminder with the password. That hide must not
// wipe the reminder, while a later lock must.
TEST_F(Lock, TheReminderOutlivesTheHideOfItsOwnOpenButNotTheNextLock) {
    form->MainView.add({"http://site/", "", "me", "canary-Pw-2", ""});
    // Saved at once, because with KeepPass off the hide drops the list, and the next login finds
    // only what was stored.
    form->savebookmarks();
    for (bool keepPass : {false, true}) {
        SCOPED_TRACE(keepPass ? "KeepPass on" : "KeepPass off");
        form->settings.keepPass = keepPass;
        // Skipped in the first round, which starts logged in. The second starts locked by the
        // session lock that ended the first.
        if (!form->visible() || form->pnlPassword.visible()) {
            form->Activate1Click();
            form->Edit1.setText("secret1");
            form->btnPasswordOKClick();
        }
        form->comboGroupChange(false);
        form->lvwBookmarks.selectionFromView({0}); // rows sort by address
        form->lvwBookmarksDblClick();
        ASSERT_TRUE(form->frmReminder.visible()) << "the lock of the open's own hide comes before it";
        EXPECT_EQ(form->frmReminder.edtPassword.text(), "canary-Pw-2");
        EXPECT_FALSE(form->visible());
        EXPECT_EQ(form->bookmarksLoaded(), keepPass) << "hidden and locked unless KeepPass keeps it";

        // With KeepPass off the vault is locked already at this point, and the reminder must still
        // be cleared.
        form->onSessionLock();
        EXPECT_FALSE(form->frmReminder.visible());
        // The timer must stop with it, or it would go on running for a reminder that is no longer
        // there.
        EXPECT_FALSE(form->frmReminder.Timer1.enabled());
        EXPECT_EQ(form->frmReminder.edtUserName.text(), "");
        EXPECT_EQ(form->frmReminder.edtPassword.text(), "");
    }
}

TEST_F(Lock, AChangeWhoseSaveFailedIsSavedAtTheLockSinceNothingElseKeepsIt) {
    form->settings.keepPass = false;
    form->comboGroup.itemIndexFromView(0); // <Default>
    reg.failWriteAt(0, 1000);              // the add's write and its whole save fail
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& d = dynamic_cast<TfrmAddWebSite&>(f);
        d.edtSiteAddress.setText("http://kept/");
        d.btnOK.click();
    });
    // The failed save ends up as a message in dialogs.shown instead of an exception that ends the
    // test.
    ui::runGuarded(dialogs, [&] { form->btnAddClick(); });
    ASSERT_FALSE(dialogs.shown.empty()) << "the failed save is named";
    ASSERT_EQ(form->masterBookmarks().back().site, "http://kept/") << "the list keeps it";
    reg.clearFailure(); // writes work again
    // Emptied so that the check after the hide sees only what the lock's own save reports.
    dialogs.shown.clear();
    // With KeepPass off the hide locks and drops the list, so the bookmark not yet stored has to
    // be written before that.
    form->btnHideClick();
    EXPECT_TRUE(dialogs.shown.empty()) << "saved without a word";

    // The old window goes first, so the next one can know the bookmark only from the store.
    form.reset();
    auto again = restartAndLogin("secret1");
    const auto& all = again->masterBookmarks();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Bookmark& b) { return b.site == "http://kept/"; }));
}

TEST_F(Lock, AGroupAddedJustBeforeTheLockIsSavedByIt) {
    form->settings.keepPass = false;
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& g = dynamic_cast<TfrmGroup&>(f);
        g.edtGroupName.setText("Empty so far");
        g.btnOK.click();
    });
    form->btnAddGroupClick();
    form->btnHideClick();
    form->Activate1Click();
    form->Edit1.setText("secret1");
    form->btnPasswordOKClick();
    // Entries 0 and 1 are <Default> and <All>; the user's own groups start at 2.
    EXPECT_GE(form->comboGroup.indexOf("Empty so far"), 2) << "the group outlives the lock";
    EXPECT_EQ(form->comboGroup.text(), "Empty so far") << "and is on display again";
}

TEST_F(Lock, TheIdleLockIsOneRowOfOptions) {
    struct Case {
        const char* typed;
        bool accepted;
        unsigned stored;
    };
    // Both edges from each side: 1 and 1440 (a day) pass, 0 and 1441 do not. "5 " shows that the
    // whole text must be a number, with no blank after it.
    const Case cases[] = {{"10", true, 10}, {"1", true, 1},     {"1440", true, 1440}, {"0", false, 0},
                          {"", false, 0},   {"1441", false, 0}, {"ten", false, 0},    {"5 ", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts with the lock off, so the dialog proposes 5 again, and a refused
        // number must leave this 0 in place.
        form->settings.idleLockMinutes = 0;
        dialogs.shown.clear();
        bool proposed = false, enabledBefore = true, enabledAfter = false, closed = true;
        dialogs.modalScripts.push_back([&](ui::Form& f) {
            auto& o = dynamic_cast<TfrmOptions&>(f);
            proposed = !o.cbxIdleLock.checked() && o.edtIdleMinutes.text() == "5";
            enabledBefore = o.edtIdleMinutes.enabled();
            o.cbxIdleLock.checkedFromView(true);
            enabledAfter = o.edtIdleMinutes.enabled();
            o.edtIdleMinutes.textFromView(c.typed);
            o.btnOK.click();
            closed = o.modalResult == ui::ModalResult::Ok;
            // A refused OK leaves the dialog open, so the script has to cancel it to let
            // btnOptionsClick return.
            if (!closed) o.btnCancel.click();
        });
        form->btnOptionsClick();
        EXPECT_TRUE(proposed) << "off, with five minutes proposed";
        EXPECT_FALSE(enabledBefore);
        EXPECT_TRUE(enabledAfter);
        EXPECT_EQ(closed, c.accepted);
        EXPECT_EQ(dialogs.shown.empty(), c.accepted) << "a refused number is named";
        auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, false);
        if (c.accepted) {
            EXPECT_EQ(vault->readDword("IdleLock"), c.stored);
            EXPECT_EQ(form->settings.idleLockMinutes, c.stored);
        } else {
            EXPECT_EQ(form->settings.idleLockMinutes, 0u);
        }
    }

    // Opened again, the dialog shows what is stored; unticked, the lock is off.
    form->settings.idleLockMinutes = 7;
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        EXPECT_TRUE(o.cbxIdleLock.checked());
        // The stored number is shown, not the proposed 5.
        EXPECT_EQ(o.edtIdleMinutes.text(), "7");
        o.cbxIdleLock.checkedFromView(false);
        o.btnOK.click();
    });
    form->btnOptionsClick();
    // Unticked is kept as 0, in the settings and in the registry alike.
    EXPECT_EQ(form->settings.idleLockMinutes, 0u);
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readDword("IdleLock"), 0u);
}

} // namespace
} // namespace ql
