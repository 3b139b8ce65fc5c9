/*
 * Runs the installer's windows from start to end on in-memory files, registry and programs, with
 * timers that move only when a test advances them. Each function queued in modalScripts plays the
 * user for one modal window, in the order of showing, so it has to be queued before the click or
 * timer step that opens that window. Checks inside a script see the window while it is up; those
 * after it see what the run left behind.
 */
#include "install_test_fixture.h"
#include "setup_forms.h"

#include <vault/core/store.h>

#include <platform/memory/memory_services.h>

namespace ql::setup {
namespace {

// Holds the four windows and the services they run on, beside the installer's own world from
// InstallWorld.
class SetupWindows : public InstallWorld {
protected:
    // These folders are only what the chooser lists; the installation itself writes to files.
    // Adding "C:\Apps\Tools" makes "C:\Apps" appear too.
    SetupWindows() {
        chooserFolders.addFolder("C:\\Program Files");
        chooserFolders.addFolder("C:\\Apps\\Tools");
        chooserFolders.addFolder("D:\\");
    }
    // The agreement, shown by Timer1 100 ms after the start.
    void startAndAgree(std::function<void(TForm1&)> install) {
        // Starts Timer1, as the real start does. A test that wants a running vault without the
        // start notice must add it after this call.
        forms.form1.FormCreate();
        // Both scripts are queued before time moves: the first answers the agreement, the second
        // gets the installation window.
        dialogs.modalScripts.push_back([](ui::Form& f) { static_cast<TForm4&>(f).Button1.click(); });
        dialogs.modalScripts.push_back([install](ui::Form& f) { install(static_cast<TForm1&>(f)); });
        timers.advance(100);
        // At 100 ms only the agreement has been up. The installation window needs the 300 ms of
        // Timer4, which "Agree" started.
        EXPECT_EQ(dialogs.modalCaptions, (std::vector<std::string>{"License Agreement & Disclaimer"}));
        timers.advance(300);
    }

    MemoryFolders chooserFolders;
    ManualTimers timers;
    FixedScreen screen{1024, 768};
    ui::RecordingApplication application;
    // Declared last, because the forms keep references to the members above and must be destroyed
    // before them.
    SetupForms forms{SetupServices{installerServices(), chooserFolders, timers, screen, application}};
};

TEST_F(SetupWindows, AgreeInstallAndOkStartTheVaultAndTheReadme) {
    // Showing the backdrop runs its onShow, which replaces the 640 by 480 bounds with the screen's
    // size.
    forms.form5.show();
    EXPECT_EQ(forms.form5.bounds(), (ui::Rect{0, 0, 1024, 768})) << "the backdrop covers the screen";
    startAndAgree([this](TForm1& f) {
        EXPECT_EQ(f.Edit1.text(), "C:\\Program Files\\Qlvault");
        f.Edit1.setText("C:\\Apps\\Tools\\Quillory\\Vault");
        f.CheckBox1.setChecked(true);
        // Queued before the click, since the question comes up while btnOKClick is still running.
        answerNetscapeQuestion();
        f.BitBtn3.click();
        EXPECT_TRUE(f.pnlComplete.visible());
        EXPECT_FALSE(f.pnlProcessing.visible());
        // The click returns only after btnOKClick has, so the window is enabled again by now.
        EXPECT_TRUE(f.enabled());
        EXPECT_EQ(f.focused(), &f.Button1) << "the completion panel's OK has the focus";
        // Enter on the completion panel is its OK: the installation does not run again.
        const auto changes = files.changes();
        f.pressDefault();
        EXPECT_EQ(files.changes(), changes);
        EXPECT_TRUE(application.terminated);
    });
    EXPECT_EQ(dialogs.modalCaptions, (std::vector<std::string>{"License Agreement & Disclaimer", "Installation"}));
    EXPECT_TRUE(files.fileExists("C:\\Apps\\Tools\\Quillory\\Vault\\qlvault.exe"));
    EXPECT_TRUE(files.fileExists(std::string(kTestDesktop) + "\\Quillory.lnk"));
    // CheckBox2 was left unticked, so only the desktop shortcut is made.
    EXPECT_FALSE(files.folderExists(kTestGroup));
    // One start for the vault and one for the readme. The assertion stops the test here if the
    // list is shorter, before it is indexed.
    ASSERT_EQ(programs.starts.size(), 2u);
    EXPECT_EQ(programs.starts[0].program, "C:\\Apps\\Tools\\Quillory\\Vault\\qlvault.exe");
    EXPECT_TRUE(application.terminated);
    // The backdrop is closed by TForm1's onClose, not by a handler of its own.
    EXPECT_FALSE(forms.form5.visible());
}

TEST_F(SetupWindows, CancelOnTheAgreementEndsTheInstallerWithoutChanges) {
    // Counts taken before the start, so that what the fixture itself wrote does not matter.
    const auto writes = registry.journal().size();
    const auto changes = files.journal.size();
    forms.form5.show();
    forms.form1.FormCreate();
    dialogs.modalScripts.push_back([](ui::Form& f) { static_cast<TForm4&>(f).Button2.click(); });
    timers.advance(100);
    // Cancel reaches terminate through TForm1's onClose, which also closes the agreement.
    EXPECT_TRUE(application.terminated);
    EXPECT_FALSE(forms.form1.agreementAccepted());
    // Well past the 300 ms of Timer4, which would have shown the installation window by now had it
    // been started.
    timers.advance(1000);
    EXPECT_EQ(dialogs.modalCaptions.size(), 1u) << "no installation window after Cancel";
    EXPECT_EQ(registry.journal().size(), writes);
    EXPECT_EQ(files.journal.size(), changes);
}

TEST_F(SetupWindows, InstallOverARunningVaultStopsBeforeAnythingChangesAndCanBePressedAgain) {
    startAndAgree([this](TForm1& f) {
        // Added only after FormCreate has run, so the start notice is not shown and the list of
        // texts below holds the refusal alone.
        programs.windows.insert("Quillory");
        const auto changes = files.changes();
        const auto writes = registry.journal().size();
        f.BitBtn3.click();
        EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kCloseTheVault}));
        EXPECT_EQ(files.changes(), changes);
        EXPECT_EQ(registry.journal().size(), writes);
        EXPECT_FALSE(application.terminated);
        // The refusal returns before the window is disabled and before installing_ is set, so the
        // second press below is taken.
        EXPECT_TRUE(f.enabled());
        programs.windows.clear();
        // Needed only for this second press; the first was refused before the question could come
        // up.
        answerNetscapeQuestion();
        f.BitBtn3.click();
        EXPECT_TRUE(f.pnlComplete.visible());
        f.Button1.click();
    });
    EXPECT_TRUE(files.fileExists("C:\\Program Files\\Qlvault\\qlvault.exe"));
}

TEST_F(SetupWindows, AnInstallFolderThatIsNoFullPathIsRefusedWithAMessage) {
    startAndAgree([this](TForm1& f) {
        // Nothing typed, a bare name, a path without a drive, a drive without a backslash, and a
        // drive's root with no folder named: each gets the same message.
        for (const char* typed : {"", "Qlvault", "\\Qlvault", "C:Qlvault", "C:\\"}) {
            SCOPED_TRACE(typed);
            // Cleared at each turn, so that the comparison below sees one message and not those of
            // the earlier paths.
            dialogs.shown.clear();
            const auto changes = files.changes();
            const auto writes = registry.journal().size();
            f.Edit1.setText(typed);
            f.BitBtn3.click();
            EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kNotAFullPath}));
            EXPECT_EQ(files.changes(), changes);
            EXPECT_EQ(registry.journal().size(), writes);
            EXPECT_FALSE(f.pnlComplete.visible());
            // The focus goes back to the field, ready for the path to be corrected.
            EXPECT_EQ(f.focused(), &f.Edit1);
        }
        // Quit, so that the run ends without an installation.
        f.BitBtn2.click();
    });
    EXPECT_FALSE(value(RootKey::CurrentUser, kVaultKey, "installdir"));
}

TEST_F(SetupWindows, ARunningVaultIsNotedAndTheInstallationGoesOn) {
    programs.windows.insert("Quillory");
    forms.form1.FormCreate();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kVaultRunningNotice}));
    EXPECT_EQ(dialogs.shown[0].kind, ui::MessageKind::Plain);
    // The timer is set although the notice was shown. Time is not advanced here, so the agreement
    // has not come up yet.
    EXPECT_TRUE(forms.form1.Timer1.enabled());
}

TEST_F(SetupWindows, AFailedCopyEndsTheInstallerWithoutTheUninstallEntry) {
    // The program is first written under a name ending in ".ql-new", and that write is the one
    // made to fail.
    files.failAt("C:\\Program Files\\Qlvault\\qlvault.exe.ql-new");
    startAndAgree([this](TForm1& f) {
        answerNetscapeQuestion();
        f.BitBtn3.click();
    });
    // The last text is the error, whatever was asked before it.
    EXPECT_EQ(dialogs.texts().back(), installErrorFor("write C:\\Program Files\\Qlvault\\qlvault.exe.ql-new"));
    EXPECT_TRUE(application.terminated);
    EXPECT_FALSE(registry.keyExists(RootKey::LocalMachine, layout::kUninstallKey));
    EXPECT_FALSE(value(RootKey::CurrentUser, kVaultKey, "installdir")) << "recorded only once the files are there";
    // A failed installation closes the window without the completion panel, so its OK never starts
    // the vault.
    EXPECT_TRUE(programs.starts.empty());
}

TEST_F(SetupWindows, TheFolderChooserFollowsClicksAndDrivesAndHandsItsPathBack) {
    TForm3& chooser = forms.form3;
    // A root as the start path, so the list opens without a ".." row.
    forms.form1.Edit1.setText("C:\\");
    dialogs.modalScripts.push_back([this, &chooser](ui::Form&) {
        EXPECT_EQ(chooser.DriveComboBox1.items(), (std::vector<std::string>{"C:", "D:"}));
        EXPECT_EQ(chooser.Edit1.text(), "C:\\") << "the field as typed";
        // "Apps" and "Program Files". The assertion stops the script before a missing row is read.
        ASSERT_EQ(chooser.DirectoryListBox1.rowCount(), 2);
        EXPECT_EQ(chooser.DirectoryListBox1.row(0)[0], "Apps") << "folders by name";
        chooser.DirectoryListBox1.selectOnly(0);
        chooser.DirectoryListBox1Click();
        EXPECT_EQ(chooser.Edit1.text(), "C:\\Apps\\qlvault");
        EXPECT_EQ(chooser.DirectoryListBox1.row(0)[0], "..");
        // Row 0 is now "..", so "Tools" is in row 1.
        chooser.DirectoryListBox1.selectOnly(1);
        chooser.DirectoryListBox1Click();
        EXPECT_EQ(chooser.Edit1.text(), "C:\\Apps\\Tools\\qlvault");
        // Up from "C:\Apps\Tools": the cut at the last backslash leaves "C:\Apps".
        chooser.DirectoryListBox1.selectOnly(0);
        chooser.DirectoryListBox1Click();
        EXPECT_EQ(chooser.folder(), "C:\\Apps");
        // Up once more, from "C:\Apps" to the root, where the backslash must be kept.
        chooser.DirectoryListBox1.selectOnly(0);
        chooser.DirectoryListBox1Click();
        EXPECT_EQ(chooser.Edit1.text(), "C:\\qlvault") << "a drive root gives one backslash";
        // Plays the user's choice of the second drive, which reaches DriveComboBox1Change through
        // onChange.
        chooser.DriveComboBox1.itemIndexFromView(1);
        EXPECT_EQ(chooser.Edit1.text(), "D:\\qlvault");
        EXPECT_EQ(chooser.DirectoryListBox1.rowCount(), 0) << "a root without folders lists nothing";
        chooser.BitBtn1.click();
    });
    // Opens the chooser and runs the script above; the click returns once the chooser is gone.
    forms.form1.BitBtn1.click();
    EXPECT_EQ(forms.form1.Edit1.text(), "D:\\qlvault");
    EXPECT_EQ(forms.form1.focused(), &forms.form1.Edit1) << "the focus back in the installation window";
}

TEST_F(SetupWindows, TheFolderChooserOpensOnTheTypedFolderAndCancelLeavesTheField) {
    TForm3& chooser = forms.form3;
    // What is typed, the folder the list should open on, and the drive shown as chosen. The last
    // row names a drive that does not exist and falls back to C:.
    const struct {
        const char* typed;
        const char* listed;
        const char* drive;
    } cases[] = {
        {"C:\\Apps\\Tools", "C:\\Apps\\Tools", "C:"},
        {"C:\\Apps\\Tools\\Quillory\\Vault", "C:\\Apps\\Tools", "C:"}, // the nearest folder that exists
        {"D:\\Qlvault", "D:\\", "D:"},
        {"Q:\\Nowhere", "C:\\", "C:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        forms.form1.Edit1.setText(c.typed);
        // Capturing the case by reference is sound because the script runs within the same turn,
        // inside the click below.
        dialogs.modalScripts.push_back([&chooser, &c](ui::Form&) {
            EXPECT_EQ(chooser.folder(), c.listed);
            EXPECT_EQ(chooser.DriveComboBox1.text(), c.drive);
            EXPECT_EQ(chooser.Edit1.text(), c.typed);
            // An edit made before Cancel, which must not reach the installation window.
            chooser.Edit1.textFromView("C:\\Elsewhere");
            chooser.BitBtn2.click(); // Cancel
        });
        forms.form1.BitBtn1.click();
        EXPECT_EQ(forms.form1.Edit1.text(), c.typed) << "Cancel leaves the field as it was";
    }
    // Esc presses the button marked isCancel. The field still holds the path of the loop's last
    // case.
    dialogs.modalScripts.push_back([&chooser](ui::Form&) { chooser.pressCancel(); }); // Esc
    forms.form1.BitBtn1.click();
    EXPECT_EQ(forms.form1.Edit1.text(), "Q:\\Nowhere");
}

} // namespace
} // namespace ql::setup
