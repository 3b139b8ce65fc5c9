/*
 * Runs the uninstaller against test doubles for the files, registry, programs and dialogs, and
 * judges it by what is left, by the journals of changes and by the messages shown. The
 * Uninstallation tests start from a finished installation with some vault data added. Two of them
 * make one change after another fail, each on a fresh InstallMachine, and require a second run on
 * that machine to finish. The UninstallWindow tests reach the same code through the form's
 * buttons.
 */
#include "unql_form.h"
#include <setup/install_test_fixture.h>

#include <vault/core/settings.h>
#include <vault/core/store.h>

#include <algorithm>

namespace ql::unql {
namespace {

using setup::InstallMachine;
using setup::InstallWorld;
using setup::kPayload;
using setup::kTestDesktop;
using setup::kTestGroup;
using setup::PayloadFile;

const std::string kFolder = "C:\\Program Files\\Qlvault";

class Uninstallation : public InstallWorld {
protected:
    // Adds to the installation what the vault would have written by the time it is removed: a
    // start-up value and a bookmark. The messages of the installation are cleared, because the
    // tests compare the whole list of messages. The profile cache key lies outside the vault's key
    // and has to survive.
    Uninstallation() {
        install({kFolder, true, true});
        dialogs.shown.clear();
        registry.openKey(RootKey::CurrentUser, kRunKey, true)->writeString(kRunValue, "qlvault.exe /S");
        registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks", true)
            ->writeString("Favorite00000", "x");
        registry.openKey(RootKey::CurrentUser, kProfileCacheKeyForTest, true)->writeString("1. john", "C:\\b.htm");
    }
    static constexpr const char* kProfileCacheKeyForTest = "Software\\Korvath\\Netscape";

    // Each call makes a new Uninstaller, so a second run knows only what the registry and the
    // files tell it.
    bool uninstall() { return Uninstaller({registry, files, programs, dialogs}).uninstall(); }

    // True when nothing that the installer or the vault keeps was removed.
    void expectUntouched() {
        // Exactly one message, and the fixed one: a step that had started and failed would have
        // shown a text naming itself.
        EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kUninstallError}));
        EXPECT_TRUE(registry.keyExists(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks"));
        EXPECT_TRUE(value(RootKey::CurrentUser, kRunKey, kRunValue));
        EXPECT_TRUE(value(RootKey::LocalMachine, layout::kUninstallKey, "UninstallString"));
        EXPECT_TRUE(files.fileExists(std::string(kTestDesktop) + "\\Quillory.lnk"));
        EXPECT_TRUE(files.fileExists(kFolder + "\\qlhelp.htm"));
    }
};

// Checks both sides of a full run: what must be gone, and what must stay, namely the uninstall key
// without its values, the uninstaller in the Windows folder and the profile cache key.
TEST_F(Uninstallation, LeavesNoProgramFileShortcutFolderOrUninstallValue) {
    EXPECT_TRUE(uninstall());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(files.folderExists(kFolder));
    EXPECT_TRUE(files.below(kTestDesktop).empty());
    EXPECT_FALSE(files.folderExists(kTestGroup));
    EXPECT_FALSE(registry.keyExists(RootKey::CurrentUser, kVaultKey));
    EXPECT_FALSE(value(RootKey::CurrentUser, kRunKey, kRunValue));
    EXPECT_TRUE(registry.keyExists(RootKey::LocalMachine, layout::kUninstallKey)) << "the key itself stays";
    EXPECT_TRUE(registry.valueNames(RootKey::LocalMachine, layout::kUninstallKey).empty());
    EXPECT_TRUE(files.fileExists("C:\\Windows\\unql.exe")) << "the uninstaller stays";
    EXPECT_TRUE(registry.keyExists(RootKey::CurrentUser, kProfileCacheKeyForTest));
    for (const layout::NativeHostKey& k : layout::kNativeHostKeys)
        EXPECT_FALSE(registry.keyExists(RootKey::LocalMachine, k.key)) << k.key << ": the browsers' host entry goes";
}

// The hidden file is there because it, too, must keep the folder from being removed. The count of
// 2 shows that nothing of the installation is left beside the user's files.
TEST_F(Uninstallation, KeepsTheUsersFilesAndWithThemTheFolder) {
    files.addFile(kFolder + "\\my notes.doc", "mine");
    files.addFile(kFolder + "\\hidden.ini", "mine too", MemoryInstallFiles::Hidden);
    EXPECT_TRUE(uninstall());
    EXPECT_EQ(files.contents(kFolder + "\\my notes.doc"), "mine");
    EXPECT_EQ(files.contents(kFolder + "\\hidden.ini"), "mine too");
    EXPECT_EQ(files.below(kFolder).size(), 2u) << "only the program files went";
}

// Each row sets up one cause of refusal. The held files are one from each kind of place, so that
// the check is seen to cover more than the vault program.
TEST_F(Uninstallation, RefusesBeforeRemovingAnythingWhileTheVaultRunsOrIsGone) {
    const struct {
        const char* what;
        std::function<void(Uninstallation&)> arrange;
    } cases[] = {
        {"its window exists", [](Uninstallation& t) { t.programs.windows.insert("Quillory"); }},
        {"its guard exists", [](Uninstallation& t) { t.programs.mutexes.insert("Local\\KorvathQuilloryVault"); }},
        {"a program holds its program file", [](Uninstallation& t) { t.files.hold(kFolder + "\\qlvault.exe"); }},
        {"a program holds its readme", [](Uninstallation& t) { t.files.hold(kFolder + "\\readme.txt"); }},
        {"a program holds a shortcut",
         [](Uninstallation& t) { t.files.hold(std::string(kTestGroup) + "\\ReadMe.lnk"); }},
        {"no folder recorded",
         [](Uninstallation& t) {
             // This row has to stay last: the loop does not write the value back, so a later row
             // would be refused for this cause and not for its own.
             t.registry.openKey(RootKey::CurrentUser, kVaultKey, true)->deleteValue("installdir");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one machine, so the causes set by earlier rows are taken away first. A
        // new row that holds another file needs its release here.
        programs.windows.clear();
        programs.mutexes.clear();
        for (const char* name : {"qlvault.exe", "readme.txt"}) files.release(kFolder + "\\" + name);
        files.release(std::string(kTestGroup) + "\\ReadMe.lnk");
        dialogs.shown.clear();
        c.arrange(*this);
        // Counted after arrange, because the row without a recorded folder changes the registry
        // itself.
        const auto changes = files.changes();
        const auto writes = registry.journal().size();
        EXPECT_FALSE(uninstall());
        EXPECT_EQ(files.changes(), changes);
        EXPECT_EQ(registry.journal().size(), writes);
        expectUntouched();
        EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Plain);
    }
}

// The first run took the record of the install folder with the vault's key, so the second is
// refused at the check. The file put there in between shows that a known name in a known folder is
// not enough to get it deleted.
TEST_F(Uninstallation, ASecondRunDeletesNothingAndEndsWithTheMessage) {
    ASSERT_TRUE(uninstall());
    files.addFolder(kFolder);
    files.addFile(kFolder + "\\qlhelp.htm", "a file of the same name, put there later");
    const auto before = files.journal.size();
    EXPECT_FALSE(uninstall());
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kUninstallError}));
    EXPECT_EQ(files.journal.size(), before);
}

// Takes the whole folder away by hand but leaves its record in the registry, so the check passes
// and each file step finds its file already gone.
TEST_F(Uninstallation, AMissingInstallFolderStillClearsTheShortcutsAndTheEntry) {
    for (const PayloadFile& file : kPayload) {
        // These files are not in the install folder, so deleting them there would fail the
        // assertion.
        if (file.toWindowsFolder) continue;
        ASSERT_TRUE(files.deleteFile(kFolder + "\\" + file.name)) << file.name;
    }
    // The inner folder goes first, since the outer one has to be empty to be removed.
    ASSERT_TRUE(files.removeFolder(kFolder + "\\extension"));
    ASSERT_TRUE(files.removeFolder(kFolder));
    EXPECT_TRUE(uninstall());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(files.below(kTestDesktop).empty());
    EXPECT_FALSE(files.folderExists(kTestGroup));
    EXPECT_TRUE(registry.valueNames(RootKey::LocalMachine, layout::kUninstallKey).empty());
    EXPECT_FALSE(registry.keyExists(RootKey::CurrentUser, kVaultKey));
}

// Only the first file in the list is missing here; its steps must count as done and the rest must
// still run.
TEST_F(Uninstallation, AVaultProgramAlreadyGoneIsNoReasonToStop) {
    ASSERT_TRUE(files.deleteFile(kFolder + "\\qlvault.exe"));
    EXPECT_TRUE(uninstall());
    EXPECT_FALSE(files.folderExists(kFolder));
    EXPECT_FALSE(registry.keyExists(RootKey::CurrentUser, kVaultKey));
}

TEST_F(Uninstallation, TheVaultsKeyGoesAfterEveryFileTheVaultProgramFirst) {
    files.journal.clear();
    // The file journal is cleared, so its front is the uninstaller's first change. The registry
    // journal keeps its older entries, so its length marks where the new ones begin.
    const auto writesBefore = registry.journal().size();
    ASSERT_TRUE(uninstall());
    const std::vector<std::string> changes(registry.journal().begin() + static_cast<long>(writesBefore),
                                           registry.journal().end());
    ASSERT_FALSE(changes.empty());
    // The last registry change must concern the vault's key: any step placed after it would show
    // up here.
    EXPECT_NE(changes.back().find("Korvath\\Bookmarks"), std::string::npos) << changes.back();
    EXPECT_EQ(files.journal.front(), "attributes " + kFolder + "\\qlvault.exe");
    EXPECT_EQ(files.journal[1], "rename " + kFolder + "\\qlvault.exe " + kFolder + "\\qlvault.exe.ql-old")
        << "the vault program first";
    const auto firstDelete = std::find_if(files.journal.begin(), files.journal.end(),
                                          [](const std::string& c) { return c.rfind("delete ", 0) == 0; });
    // The search runs from the end, which finds the last rename; base() turns the result into a
    // forward position, so that both distances are counted from the beginning.
    const auto lastRename = std::find_if(files.journal.rbegin(), files.journal.rend(),
                                         [](const std::string& c) { return c.rfind("rename ", 0) == 0; });
    EXPECT_LT(lastRename.base() - files.journal.begin(), firstDelete - files.journal.begin())
        << "nothing is deleted before every file is aside";
}

// The installation with the vault's data, checked after an uninstallation that stopped.
void expectVaultKept(InstallMachine& m) {
    // The second run depends on this value: without it getinstallpath would refuse.
    EXPECT_EQ(m.value(RootKey::CurrentUser, kVaultKey, "installdir"), kFolder);
    EXPECT_TRUE(m.value(RootKey::CurrentUser, kVaultKey, "Password"));
    EXPECT_TRUE(m.value(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks", "Favorite00000"));
}

// A folder whose removal failed stays (the removal is not reported: a folder that holds files of the
// user's stays too); every file goes.
void expectAllGone(InstallMachine& m) {
    for (const char* name : {"qlvault.exe", "qlhelp.htm", "readme.txt"})
        EXPECT_FALSE(m.files.fileExists(kFolder + "\\" + name)) << name;
    // The journal keeps a failed removal as "remove <folder> failed", which tells a folder that
    // could not be removed from one that was forgotten.
    const auto failed = [&m](const std::string& folder) {
        return std::count(m.files.journal.begin(), m.files.journal.end(), "remove " + folder + " failed") > 0;
    };
    // An equality, so it fails both ways: when the folder stands though no removal failed, and
    // when it is gone though one did.
    EXPECT_EQ(m.files.folderExists(kFolder), failed(kFolder));
    EXPECT_TRUE(m.files.below(kTestDesktop).empty());
    if (!failed(kTestGroup)) {
        EXPECT_FALSE(m.files.folderExists(kTestGroup));
    }
    // Whether or not the group folder itself could be removed, no shortcut may be left in it.
    EXPECT_TRUE(!m.files.folderExists(kTestGroup) || m.files.below(kTestGroup).empty());
    EXPECT_FALSE(m.registry.keyExists(RootKey::CurrentUser, kVaultKey));
    EXPECT_TRUE(m.registry.valueNames(RootKey::LocalMachine, layout::kUninstallKey).empty());
    EXPECT_FALSE(m.value(RootKey::CurrentUser, kRunKey, kRunValue));
}

// An installed machine with a vault: a password, a bookmark, the start with Windows.
void installWithVault(InstallMachine& m) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(m.tryInstall({kFolder, true, true}));
    m.dialogs.shown.clear();
    m.registry.openKey(RootKey::CurrentUser, kRunKey, true)->writeString(kRunValue, "qlvault.exe /S");
    m.registry.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("Password", "QV2$check");
    m.registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks", true)
        ->writeString("Favorite00000", "x");
}

// The same as the fixture's uninstall, but for a machine of the caller's own, as the failure tests
// need a new one for each position.
bool uninstallOn(InstallMachine& m) { return Uninstaller({m.registry, m.files, m.programs, m.dialogs}).uninstall(); }

// Every change of the files, made to fail in turn: the run either finishes, leaving nothing, or stops
// with a message naming what failed while the vault's data and the record of its folder are still
// there; a second run then finishes.
TEST_F(Uninstallation, AFailureAtAnyFileChangeLeavesTheVaultAndASecondRunFinishes) {
    // A run without failures counts the changes first. With a total of 30, the loop below would
    // make changes 0 to 29 fail, one in each round.
    std::size_t total = 0;
    {
        InstallMachine m;
        installWithVault(m);
        const auto before = m.files.changes();
        ASSERT_TRUE(uninstallOn(m));
        total = m.files.changes() - before;
    }
    // Guards against a loop that tests little or nothing because the count came out too small.
    ASSERT_GE(total, 10u);
    for (std::size_t n = 0; n < total; ++n) {
        SCOPED_TRACE("change " + std::to_string(n));
        InstallMachine m;
        installWithVault(m);
        m.files.failChangeAt(n);
        // Success is allowed here: some changes, such as removing a folder, may fail without
        // stopping the run. Then no message may appear and the files must be gone.
        if (uninstallOn(m)) {
            EXPECT_TRUE(m.dialogs.shown.empty());
            expectAllGone(m);
            continue;
        }
        ASSERT_EQ(m.dialogs.shown.size(), 1u);
        // The text also tells how far the run came. A failed deletion names a file such as
        // "qlvault.exe.ql-old", and the message adds a full stop, so ".ql-old." is found only once
        // the moves were done.
        const std::string message = m.dialogs.texts()[0];
        EXPECT_EQ(message.rfind("There was an error uninstalling Quillory.\r\rUninstall could not ", 0), 0u) << message;
        expectVaultKept(m);
        // Until every file is aside, a failure puts them all back: the installation is as it was.
        if (message.find(".ql-old.") == std::string::npos) {
            // As installed, each of these files contains its own name and a 1, for example
            // "qlhelp.htm1", so this shows that the right file came back under each name.
            for (const char* name : {"qlvault.exe", "qlhelp.htm", "readme.txt"})
                EXPECT_EQ(m.files.contents(kFolder + "\\" + name), std::string(name) + "1") << message;
            EXPECT_TRUE(m.files.fileExists(std::string(kTestDesktop) + "\\Quillory.lnk"));
            EXPECT_TRUE(m.files.fileExists(std::string(kTestGroup) + "\\Uninstall.lnk"));
        }
        m.dialogs.shown.clear();
        // Runs on the same machine, with files and registry as the stopped run left them.
        EXPECT_TRUE(uninstallOn(m)) << "the second run";
        expectAllGone(m);
    }
}

TEST_F(Uninstallation, AFailedRegistryChangeAtAnyStepLeavesTheVaultAndASecondRunFinishes) {
    // There is no count beforehand: n grows until a run succeeds, which is taken to mean that n
    // lies past the last write. So this relies on each failed registry write being reported; one
    // passed over in silence would end the loop early.
    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        // Keeps the loop from running for ever if no run succeeds.
        ASSERT_LT(n, 100u);
        InstallMachine m;
        installWithVault(m);
        m.registry.failWriteAt(n);
        if (uninstallOn(m)) {
            expectAllGone(m);
            break; // past the last write
        }
        // Finding the text at position 0 is a test for how the message begins; the rest depends on
        // the step that failed.
        EXPECT_EQ(m.dialogs.texts()[0].rfind("There was an error uninstalling Quillory.\r\rUninstall could not ", 0),
                  0u);
        expectVaultKept(m);
        m.dialogs.shown.clear();
        EXPECT_TRUE(uninstallOn(m)) << "the second run";
        expectAllGone(m);
    }
}

// The form keeps references to the fixture's services and to application, so application has to be
// declared before it: members are made in order and destroyed in reverse.
class UninstallWindow : public Uninstallation {
protected:
    ui::RecordingApplication application;
    TForm1 form{UninstallerServices{registry, files, programs, dialogs}, application};
};

// Both counts are taken after show, so they cover the click on Cancel alone.
TEST_F(UninstallWindow, CancelChangesNothing) {
    form.show();
    const auto writes = registry.journal().size();
    const auto changes = files.journal.size();
    form.BitBtn2.click();
    EXPECT_TRUE(application.terminated);
    EXPECT_EQ(registry.journal().size(), writes);
    EXPECT_EQ(files.journal.size(), changes);
}

// Follows the successful path: the panel replaces the notice while the program keeps running, and
// only Exit ends it. Enter must reach Exit although Continue is a default button too.
TEST_F(UninstallWindow, ContinueShowsTheCompletionPanelAndExitEnds) {
    form.show();
    form.BitBtn3.click();
    EXPECT_TRUE(form.pnlComplete.visible());
    EXPECT_FALSE(form.Label1.visible());
    EXPECT_FALSE(application.terminated);
    EXPECT_EQ(form.focused(), &form.Button1) << "Exit has the focus";
    form.pressDefault(); // Enter
    EXPECT_TRUE(application.terminated);
}

TEST_F(UninstallWindow, ARefusalEndsTheProgramWithoutTheCompletionPanel) {
    // A window of this name makes the check refuse, so the click on Continue has to end in close.
    programs.windows.insert("Quillory");
    form.show();
    form.BitBtn3.click();
    EXPECT_FALSE(form.pnlComplete.visible());
    EXPECT_TRUE(application.terminated);
}

} // namespace
} // namespace ql::unql
