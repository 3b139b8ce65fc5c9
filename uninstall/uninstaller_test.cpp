#include "unql_form.h"
#include <setup/install_test_fixture.h>

#include <vault/core/settings.h>
#include <vault/core/store.h>

#include <algorithm>

namespace ql::unql {
namespace {

using setup::InstallWorld;
using setup::kTestDesktop;
using setup::kTestGroup;

const std::string kFolder = "C:\\Program Files\\Qlvault";

class Uninstallation : public InstallWorld {
protected:
    Uninstallation() {
        install({kFolder, true, true});
        dialogs.shown.clear();
        registry.openKey(RootKey::CurrentUser, kRunKey, true)->writeString(kRunValue, "qlvault.exe /S");
        registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks", true)
            ->writeString("Favorite00000", "x");
        registry.openKey(RootKey::CurrentUser, kProfileCacheKeyForTest, true)->writeString("1. john", "C:\\b.htm");
    }
    static constexpr const char* kProfileCacheKeyForTest = "Software\\Korvath\\Netscape";

    bool uninstall() { return Uninstaller({registry, files, programs, dialogs}).uninstall(); }

    // True when nothing that the installer or the vault keeps was removed.
    void expectUntouched() {
        EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kUninstallError}));
        EXPECT_TRUE(registry.keyExists(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks"));
        EXPECT_TRUE(value(RootKey::CurrentUser, kRunKey, kRunValue));
        EXPECT_TRUE(value(RootKey::LocalMachine, layout::kUninstallKey, "UninstallString"));
        EXPECT_TRUE(files.fileExists(std::string(kTestDesktop) + "\\Quillory.lnk"));
        EXPECT_TRUE(files.fileExists(kFolder + "\\qlhelp.htm"));
    }
};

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
}

TEST_F(Uninstallation, KeepsTheUsersFilesAndWithThemTheFolder) {
    files.addFile(kFolder + "\\my notes.doc", "mine");
    files.addFile(kFolder + "\\hidden.ini", "mine too", MemoryInstallFiles::Hidden);
    EXPECT_TRUE(uninstall());
    EXPECT_EQ(files.contents(kFolder + "\\my notes.doc"), "mine");
    EXPECT_EQ(files.contents(kFolder + "\\hidden.ini"), "mine too");
    EXPECT_EQ(files.below(kFolder).size(), 2u) << "only the program files went";
}

TEST_F(Uninstallation, RefusesBeforeRemovingAnythingWhileTheVaultRunsOrIsGone) {
    const struct {
        const char* what;
        std::function<void(Uninstallation&)> arrange;
    } cases[] = {
        {"its window exists", [](Uninstallation& t) { t.programs.windows.insert("Quillory"); }},
        {"its guard exists", [](Uninstallation& t) { t.programs.mutexes.insert("Local\\KorvathQuilloryVault"); }},
        {"its program is gone", [](Uninstallation& t) { ASSERT_TRUE(t.files.deleteFile(kFolder + "\\qlvault.exe")); }},
        {"no folder recorded",
         [](Uninstallation& t) {
             t.registry.openKey(RootKey::CurrentUser, kVaultKey, true)->deleteValue("installdir");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        programs.windows.clear();
        programs.mutexes.clear();
        dialogs.shown.clear();
        c.arrange(*this);
        EXPECT_FALSE(uninstall());
        expectUntouched();
        EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Plain);
    }
}

TEST_F(Uninstallation, ASecondRunDeletesNothingAndEndsWithTheMessage) {
    ASSERT_TRUE(uninstall());
    files.addFolder(kFolder);
    files.addFile(kFolder + "\\qlhelp.htm", "a file of the same name, put there later");
    const auto before = files.journal.size();
    EXPECT_FALSE(uninstall());
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kUninstallError}));
    EXPECT_EQ(files.journal.size(), before);
}

TEST_F(Uninstallation, AMissingInstallFolderStillClearsTheShortcutsAndTheEntry) {
    for (const char* name : {"qlvault.exe", "qlhelp.htm", "readme.txt"})
        ASSERT_TRUE(files.deleteFile(kFolder + "\\" + name));
    ASSERT_TRUE(files.removeFolder(kFolder));
    EXPECT_TRUE(uninstall());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(files.below(kTestDesktop).empty());
    EXPECT_FALSE(files.folderExists(kTestGroup));
    EXPECT_TRUE(registry.valueNames(RootKey::LocalMachine, layout::kUninstallKey).empty());
    EXPECT_FALSE(registry.keyExists(RootKey::CurrentUser, kVaultKey));
}

TEST_F(Uninstallation, TheRegistryKeyGoesBeforeAnyProgramFile) {
    files.journal.clear();
    const auto writesBefore = registry.journal().size();
    ASSERT_TRUE(uninstall());
    const auto& changes = registry.journal();
    const auto keyDeleted =
        std::find_if(changes.begin() + static_cast<long>(writesBefore), changes.end(),
                     [](const std::string& c) { return c.find("Korvath\\Bookmarks") != std::string::npos; });
    EXPECT_NE(keyDeleted, changes.end());
    EXPECT_EQ(files.journal.front(), "attributes " + kFolder + "\\qlvault.exe");
    EXPECT_EQ(files.journal[3], "delete " + kFolder + "\\qlvault.exe") << "the vault program first";
}

class UninstallWindow : public Uninstallation {
protected:
    ui::RecordingApplication application;
    TForm1 form{UninstallerServices{registry, files, programs, dialogs}, application};
};

TEST_F(UninstallWindow, CancelChangesNothing) {
    form.show();
    const auto writes = registry.journal().size();
    const auto changes = files.journal.size();
    form.BitBtn2.click();
    EXPECT_TRUE(application.terminated);
    EXPECT_EQ(registry.journal().size(), writes);
    EXPECT_EQ(files.journal.size(), changes);
}

TEST_F(UninstallWindow, ContinueShowsTheCompletionPanelAndExitEnds) {
    form.show();
    form.BitBtn3.click();
    EXPECT_TRUE(form.pnlComplete.visible());
    EXPECT_FALSE(form.Label1.visible());
    EXPECT_FALSE(application.terminated);
    form.Button1.click();
    EXPECT_TRUE(application.terminated);
}

TEST_F(UninstallWindow, ARefusalEndsTheProgramWithoutTheCompletionPanel) {
    programs.windows.insert("Quillory");
    form.show();
    form.BitBtn3.click();
    EXPECT_FALSE(form.pnlComplete.visible());
    EXPECT_TRUE(application.terminated);
}

} // namespace
} // namespace ql::unql
