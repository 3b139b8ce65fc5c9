// The Options dialog: what it writes, Change Password, and the hot keys while it is open.
#include "desktop_test_fixture.h"

namespace ql {
namespace {

// Two runs on the same form: a cancelled one, which still leaves its start-up box and font size in
// effect, then one closed with OK, whose stored values are checked one by one.
TEST_F(Desktop, OptionsWriteOnOkAndKeepTheStartupBoxOnCancel) {
    // The script has to be queued before btnOptionsClick, because the dialog runs modally inside
    // that click and the script's last press is what closes it.
    auto run = [&](std::function<void(TfrmOptions&)> fill, bool ok) {
        dialogs.modalScripts.push_back([fill, ok](ui::Form& f) {
            auto& o = dynamic_cast<TfrmOptions&>(f);
            fill(o);
            (ok ? o.btnOK : o.btnCancel).click();
        });
        form->btnOptionsClick();
    };
    // Index 2 counts from zero, so this picks the third font size. It takes effect on the change
    // itself, which is why 12 is stored and the menu item for it is ticked even after Cancel.
    run(
        [](TfrmOptions& o) {
            o.cbxLoadOnStartup.checkedFromView(false);
            o.comboFontSize.itemIndexFromView(2);
        },
        false);
    EXPECT_EQ(SettingsStore(reg, files).readStartupCommand(), "") << "Cancel still applies the start-up box";
    EXPECT_EQ(SettingsStore(reg, files).readFontSize(), 12) << "the font size is not undone";
    EXPECT_TRUE(form->menu.find("N121")->checked);

    // Emptied here so that the log checked below holds nothing but the calls of the second run.
    app.hotKeyLog.clear();
    run(
        [](TfrmOptions& o) {
            o.cbxLoadOnStartup.checkedFromView(true);
            o.cbxShowTaskbarIcon.checkedFromView(true);
            o.cbxRememberPassword.checkedFromView(false);
            // The key arrives without a modifier and is stored as "Ctrl+Alt+K".
            o.hotkeyAddBkMk.hotKeyFromView('K', 0); // no modifier: Ctrl+Alt
            o.folderLUIEFavorites.setText("");
            o.folderLuNSBkMks.setText("D:\\ns");
            o.fileLUBrowser.setText("C:\\b\\b.exe");
        },
        true);
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, false);
    EXPECT_EQ(vault->readString("FavoriteKey"), "Ctrl+Alt+K");
    EXPECT_EQ(vault->readString("ActivateKey"), "Ctrl+Alt+P");
    // Id 0 is the unhide key and id 1 the one for adding a bookmark. 80 is the code of 'P', 75
    // that of 'K', and 6 stands for Ctrl+Alt, so the unchanged key comes back as it was and the
    // other with its new letter.
    EXPECT_EQ(app.hotKeyLog,
              (std::vector<std::string>{"unregister 0", "unregister 1", "register 0 80 6", "register 1 75 6"}))
        << "both keys are free while the dialog is open; the ones in force come back after it";
    // An emptied favorites folder is stored as the text "Not Found", not as an empty string, while
    // a folder typed without a trailing backslash gets one: "D:\ns" becomes "D:\ns\".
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
        // The answers for the folder pickers are taken in the order of the clicks: nullopt stands
        // for a picker that was cancelled, the path after it for one that was accepted.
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
    // The picker opens at the text in the field at that moment, not at the stored folder.
    EXPECT_EQ(dialogs.folderPickers[0].initial, "D:\\ns\\");
    EXPECT_EQ(dialogs.folderPickers[1].title, "Location of Internet Explorer Favorites");
    // The picked "E:\fav" reaches the field with a trailing backslash. It can be read after the
    // dialog closed because the form keeps one Options dialog, and the pick stays in its control
    // after Cancel.
    EXPECT_EQ(form->frmOptions.folderLUIEFavorites.text(), "E:\\fav\\");
    EXPECT_EQ(form->menu.find("Help2")->caption, "&Help");
}

TEST_F(Desktop, TheBrowserIsProposedFromTheCommandForWebPages) {
    // The command has to be in the registry before the dialog is constructed, since the field is
    // read below without the dialog being shown. From the quoted program, the switch and %1, the
    // path between the quotes remains, with its upper and lower case kept.
    reg.openKey(RootKey::ClassesRoot, "htmlfile\\shell\\open\\Command", true)
        ->writeString("", "\"C:\\Program Files\\Web\\web.EXE\" -nohome %1");
    TfrmOptions options(reg, files, dialogs);
    EXPECT_EQ(options.fileLUBrowser.text(), "C:\\Program Files\\Web\\web.EXE");
}

// Options with one press of Change Password, whose dialog the steps fill; then Cancel.
void changePasswordInOptions(ui::ScriptedDialogs& dialogs, TfrmMain& form,
                             std::vector<std::function<void(TfrmPassword&)>> steps) {
    // Scripts run in the order in which dialogs ask for them: this one drives Options, and its
    // press of Change Password opens the dialog that takes the next script. Queued the other way
    // round, the casts to a reference would throw std::bad_cast.
    dialogs.modalScripts.push_back([](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.btnChangePassword.click();
        o.btnCancel.click();
    });
    // Several steps can drive one password dialog: when a step's OK is refused the dialog stays
    // open, and the next step goes on with it as it was left.
    for (auto& step : steps)
        dialogs.modalScripts.push_back([step](ui::Form& f) { step(dynamic_cast<TfrmPassword&>(f)); });
    form.btnOptionsClick();
}

// Makes a step for changePasswordInOptions that fills the three fields and presses OK. The strings
// are captured by value because the step runs long after this call has returned.
std::function<void(TfrmPassword&)> typePasswords(std::string current, std::string first, std::string second) {
    return [=](TfrmPassword& d) {
        d.edtCurrent.setText(current);
        d.edtPassword.setText(first);
        d.edtPassConfirm.setText(second);
        d.btnOK.click();
    };
}

// The change of password is independent of the Options dialog around it: it is written when the
// password dialog closes with OK, so the Cancel that follows in Options does not take it back.
TEST_F(Desktop, ChangePasswordRewritesTheStoreAtOnce) {
    changePasswordInOptions(dialogs, *form, {typePasswords("secret1", "newpass1", "newpass1")});
    EXPECT_EQ(dialogs.modalCaptions.back(), "Change Password");
    EXPECT_EQ(dialogs.shown.back().kind, MessageKind::Information);
    // The running form goes before another one is started over the same registry, as it would
    // between two runs of the program.
    form.reset();
    auto again = restartAndLogin("newpass1");
    EXPECT_TRUE(again->passwordEntered) << "the new password holds although the dialog was cancelled";
    // The one row in the view shows that the stored bookmark can still be loaded under the new
    // password.
    EXPECT_EQ(again->MainView.size(), 1u);
}

// The verifier in the registry and the form's own copy of it are both compared with the value from
// the start, so a change that reached just one of them would show too.
TEST_F(Desktop, ChangePasswordAsksForTheCurrentOneAndCanBeCancelled) {
    const std::string verifier = BookmarkStore(reg).readVerifier();
    struct Case {
        const char* name;
        std::vector<std::function<void(TfrmPassword&)>> steps;
        std::vector<std::string> messages;
    };
    // In the last case the current password is right and the two entries agree, so the check of
    // the length is the one that answers: "new" has 3 characters, below the 5 needed.
    const Case cases[] = {
        {"a wrong current password, then Cancel",
         {typePasswords("wrong12", "newpass1", "newpass1"),
          [](TfrmPassword& d) {
              // Runs after the refused OK of the step before: the wrong password has been wiped
              // and the focus is back in its field, ready for another try.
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
        // Without this the messages of earlier cases would be counted again. An empty list in a
        // case means that the dialog closed without a message.
        dialogs.shown.clear();
        changePasswordInOptions(dialogs, *form, c.steps);
        EXPECT_EQ(dialogs.texts(), c.messages) << c.name;
        EXPECT_EQ(BookmarkStore(reg).readVerifier(), verifier) << c.name;
        EXPECT_EQ(form->storedPassword(), verifier) << c.name;
    }
    // The unhide key pressed in the Options dialog changes none of this.
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        // The hot key comes while Options is up, before Change Password is pressed. The empty
        // current password typed afterwards must still be refused, so the key has not opened a way
        // round the question.
        form->WMHotKey(0);
        auto& o = dynamic_cast<TfrmOptions&>(f);
        o.btnChangePassword.click();
        o.btnCancel.click();
    });
    dialogs.modalScripts.push_back(
        [type = typePasswords("", "newpass1", "newpass1")](ui::Form& f) { type(dynamic_cast<TfrmPassword&>(f)); });
    // Needed because the refused OK leaves the password dialog open; this script cancels it and
    // lets control return to the Options script, which cancels in turn.
    dialogs.modalScripts.push_back([](ui::Form& f) { dynamic_cast<TfrmPassword&>(f).btnCancel.click(); });
    form->btnOptionsClick();
    EXPECT_EQ(BookmarkStore(reg).readVerifier(), verifier);
}

// Runs the Options dialog: fill, then OK (or Cancel).
void runOptions(ui::ScriptedDialogs& dialogs, TfrmMain& form, std::function<void(TfrmOptions&)> fill, bool ok = true) {
    // Queues one script and returns after the dialog has closed. An exception thrown while the OK
    // is carried out passes through to the caller, which the test of failed writes relies on.
    dialogs.modalScripts.push_back([fill, ok](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        fill(o);
        (ok ? o.btnOK : o.btnCancel).click();
    });
    form.btnOptionsClick();
}

TEST_F(Desktop, TheHotKeysAreFreeWhileOptionsIsOpenAndAnOkWithoutAWayBackIsRefused) {
    // Starts at a count the program does not reach, so that the 0 checked later can come only from
    // the script having run.
    std::size_t keysDuring = 99;
    dialogs.modalScripts.push_back([&](ui::Form& f) {
        auto& o = dynamic_cast<TfrmOptions&>(f);
        keysDuring = app.hotKeys.size();
        o.hotkeyUnhide.hotKeyFromView(0, 0); // the field emptied: "None"
        // With neither an unhide key nor the icon, a hidden window could not be brought back, so
        // this OK is refused.
        o.cbxShowTaskbarIcon.checkedFromView(false);
        o.btnOK.click();
    });
    // A second script for the same dialog: the refused OK left it open with its result still None.
    // Ticking the icon alone is enough to make the next OK pass, although the key stays "None".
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
    // An emptied key is not registered at all, while the key for adding a bookmark returns under
    // its id 1.
    EXPECT_EQ(app.hotKeys.count(0), 0u) << "no unhide key now";
    EXPECT_EQ(app.hotKeys.count(1), 1u);
    EXPECT_TRUE(form->KVTrayIcon.active());

    // Cancel brings back the keys in force.
    runOptions(
        dialogs, *form, [](TfrmOptions& o) { o.hotkeyUnhide.hotKeyFromView('U', ui::ModCtrl | ui::ModAlt); }, false);
    // Ctrl+Alt+U was typed and then cancelled. The state in force before was "None", so id 0 stays
    // absent.
    EXPECT_EQ(app.hotKeys.count(0), 0u);
    EXPECT_EQ(app.hotKeys.count(1), 1u);
}

// Options opens with the focus off the hot-key fields, so that the first Alt and letter typed reaches a label.
// OK refuses a hot key that would take keys from other programs and typing, names the field and keeps the
// dialog open with that field focused; nothing is written or registered until the keys are fit.
TEST_F(Desktop, OptionsOpensOffTheHotKeysAndRefusesAHotKeyThatTakesOrdinaryKeys) {
    struct Case {
        const char* field;
        std::uint8_t key;
        unsigned modifiers;
    };
    // A letter with Ctrl or Alt alone is refused, and so is a key without a modifier. The cases
    // cover both fields, since the message has to name the right one.
    const Case refused[] = {{"hotkeyUnhide", 'N', ui::ModAlt},
                            {"hotkeyUnhide", 'C', ui::ModCtrl},
                            {"hotkeyAddBkMk", 0x74, 0}, // F5 as the view never gives it: bare
                            {"hotkeyAddBkMk", 'I', ui::ModAlt}};
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, false);
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.key));
        dialogs.shown.clear();
        app.hotKeyLog.clear();
        // These outlive the dialog's run, so the focus at opening can be compared after the click
        // has returned. The form's own frmOptions is the dialog shown, which makes comparing
        // addresses meaningful.
        const ui::Control* focusedAtOpen = nullptr;
        const ui::Control* focusedAfter = nullptr;
        dialogs.modalScripts.push_back([&](ui::Form& f) {
            auto& o = dynamic_cast<TfrmOptions&>(f);
            focusedAtOpen = o.focused();
            ui::HotKeyEdit& field = std::string(c.field) == "hotkeyUnhide" ? o.hotkeyUnhide : o.hotkeyAddBkMk;
            // Sets the field directly instead of through hotKeyFromView, which would turn a key
            // without a modifier into one with Ctrl+Alt and so hide the bare F5 from the check.
            field.setHotKey(c.key, c.modifiers);
            o.btnOK.click();
            EXPECT_EQ(o.modalResult, ui::ModalResult::None) << "the dialog stays open";
            focusedAfter = o.focused();
            EXPECT_EQ(focusedAfter, &field);
            // Cancel is needed to leave the dialog after the refusal, and it brings back the keys
            // in force for the next case.
            o.btnCancel.click();
        });
        form->btnOptionsClick();
        EXPECT_NE(focusedAtOpen, &form->frmOptions.hotkeyUnhide);
        EXPECT_NE(focusedAtOpen, &form->frmOptions.hotkeyAddBkMk);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
        const std::string name =
            std::string(c.field) == "hotkeyUnhide" ? "Hot Key to Unhide" : "Hot Key to Add Bookmark";
        // rfind with position 0 finds the text at the very start or nowhere, so this is a test for
        // a prefix; what follows the first sentence is left open.
        EXPECT_EQ(
            dialogs.shown[0].text.rfind("The " + name + " would take keys that other programs and typing need.", 0), 0u)
            << dialogs.shown[0].text;
        // A value that has not been stored yet counts as the default, so both a missing entry and
        // an unchanged one pass, and a refused key written by mistake would not.
        EXPECT_EQ(vault->readString("ActivateKey").value_or("Ctrl+Alt+P"), "Ctrl+Alt+P");
        EXPECT_EQ(vault->readString("FavoriteKey").value_or("Ctrl+Alt+B"), "Ctrl+Alt+B");
        EXPECT_EQ(app.hotKeys.at(0).first, 'P');
        EXPECT_EQ(app.hotKeys.at(1).first, 'B');
    }

    // The counterpart to the refused cases: Ctrl with a function key is fit, and so is a letter
    // with two modifiers, here Shift+Alt.
    runOptions(
        dialogs, *form,
        [](TfrmOptions& o) {
            o.hotkeyUnhide.hotKeyFromView(0x78, ui::ModCtrl); // Ctrl+F9
            o.hotkeyAddBkMk.hotKeyFromView('B', ui::ModShift | ui::ModAlt);
        },
        true);
    EXPECT_EQ(vault->readString("ActivateKey"), "Ctrl+F9");
    EXPECT_EQ(vault->readString("FavoriteKey"), "Shift+Alt+B");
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
    // A new run is started for each case because the keys are registered during the start. The
    // held ids must therefore be set before it.
    for (const Case& c : cases) {
        form.reset();
        dialogs.shown.clear();
        app.heldElsewhere = c.held;
        form = restartAndLogin("secret1");
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Warning);
        // Only the beginning is compared, over the length of the expected sentence, so the message
        // may go on after it.
        EXPECT_EQ(dialogs.shown[0].text.substr(0, c.message.size()), c.message);
        EXPECT_TRUE(form->KVTrayIcon.active());
        // The icon shows although the setting is off: it is switched on for this run, and the
        // user's choice is left alone.
        EXPECT_FALSE(form->settings.icon);
    }
    // Options show the user's own choice, and an OK keeps it stored.
    bool boxDuring = true;
    // Both keys are still held here, as the last case left them. The flag starts as true, so a
    // false proves that the script ran and saw an unticked box.
    runOptions(dialogs, *form, [&](TfrmOptions& o) { boxDuring = o.cbxShowTaskbarIcon.checked(); });
    EXPECT_FALSE(boxDuring);
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readDword("Icon"), 0u);
    EXPECT_TRUE(form->KVTrayIcon.active()) << "the keys are still held";
    // Once the keys are free again, the icon goes as the setting says.
    app.heldElsewhere.clear();
    dialogs.shown.clear();
    // An OK without a change is enough to try the keys again, because they are released when the
    // dialog opens and registered when it closes.
    runOptions(dialogs, *form, [](TfrmOptions&) {});
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form->KVTrayIcon.active());
}

TEST_F(Desktop, AFailedOptionsWriteChangesNoCopyAndKeepsTheHotKeys) {
    // Gathers the options to compare into one tuple. The tuple holds copies, so the value taken
    // before the runs does not follow later changes of the form's settings.
    auto options = [](const VaultSettings& s) {
        return std::tuple{s.activateKey, s.favoriteKey, s.defBrowser, s.messages,
                          s.autoHide,    s.icon,        s.keepPass,   s.showUser};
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
        // Each round lets one more write through before the failure: round 0 fails at the first
        // write, round 1 at the second. The loop ends with the round in which the OK completes.
        reg.failWriteAt(n);
        bool failed = false;
        try {
            runOptions(dialogs, *form, fill);
        } catch (const RegistryError&) {
            failed = true;
        }
        // The failure is lifted before the registry is used for the checks, and scripts left over
        // are dropped so that they cannot drive the dialog of the next round.
        reg.clearFailure();
        dialogs.modalScripts.clear();
        if (!failed) break;
        const auto now = options(form->settings);
        // A failure may come after the settings themselves are stored. The form may then hold the
        // new values, but they have to match what a fresh read gives; otherwise the old ones must
        // still be there.
        if (now != before) {
            EXPECT_EQ(options(SettingsStore(reg, files).readAll()), now)
                << "copies change only after every write, " << n;
        }
        EXPECT_EQ(form->KVTrayIcon.active(), form->settings.icon) << "write " << n;
        // The dialog releases both hot keys when it opens, so they have to be registered again
        // even when an exception ends the OK.
        EXPECT_EQ(app.hotKeys.size(), 2u) << "write " << n;
        // Stops the loop should the failures never run out.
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
        // Both flags start at the values that would fail the test, so a script that did not run
        // cannot pass unnoticed.
        bool shownDuring = false, lockedDuring = true;
        dialogs.broughtToFront = 0;
        // The init-capture gives the script its own copy of press, since C++17 does not let a
        // lambda capture a structured binding by name.
        dialogs.modalScripts.push_back([&, press = press](ui::Form& f) {
            press();
            shownDuring = form->visible();
            lockedDuring = form->pnlPassword.visible();
            dynamic_cast<TfrmOptions&>(f).btnCancel.click();
        });
        form->btnOptionsClick();
        EXPECT_TRUE(shownDuring) << name;
        EXPECT_FALSE(lockedDuring) << name;
        // Reset before each press, so exactly one call belongs to it: the dialog came to the front
        // and nothing else was done with the window.
        EXPECT_EQ(dialogs.broughtToFront, 1) << name;
        expectFullView(*form);
    }
}

} // namespace
} // namespace ql
