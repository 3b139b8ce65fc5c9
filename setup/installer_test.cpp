#include "install_test_fixture.h"

#include <vault/core/store.h>
#include <vault/import/netscape_profiles.h>

#include <algorithm>

namespace ql::setup {
namespace {

const std::string kFolder = "C:\\Program Files\\Qlvault";

TEST(InstallPaths, TheChooserFieldNamesQlvaultBelowTheListsFolderWithSingleBackslashes) {
    const struct {
        const char* listFolder;
        const char* field;
    } cases[] = {
        {"C:\\", "C:\\qlvault"},
        {"D:\\", "D:\\qlvault"},
        {"C:\\Program Files", "C:\\Program Files\\qlvault"},
        {"C:\\Apps\\Tools", "C:\\Apps\\Tools\\qlvault"},
        {"\\\\server\\share", "\\\\server\\share\\qlvault"}, // only the third and fourth characters count
    };
    for (const auto& c : cases) EXPECT_EQ(chooserPath(c.listFolder), c.field) << c.listFolder;
}

TEST(InstallPaths, TheTemporaryFolderEndsWithOneBackslash) {
    FixedSystemFolders system;
    for (const char* temp : {"C:\\Temp", "C:\\Temp\\"}) {
        system.temp = temp;
        EXPECT_EQ(tempFolderOf(system), "C:\\Temp\\") << temp;
    }
}

TEST(InstallFolders, AFolderSeveralLevelsDownIsMadeLevelByLevel) {
    MemoryInstallFiles files;
    createFolderLevels(files, "C:\\Apps\\Tools\\Quillory");
    EXPECT_TRUE(files.folderExists("C:\\Apps\\Tools\\Quillory"));
    EXPECT_EQ(files.journal, (std::vector<std::string>{"create C:\\Apps\\Tools\\Quillory failed", "create C: failed",
                                                       "create C:\\Apps", "create C:\\Apps\\Tools",
                                                       "create C:\\Apps\\Tools\\Quillory"}));
}

using Installation = InstallWorld;

TEST_F(Installation, PutsTheFilesShortcutsAndEntriesInPlace) {
    install({kFolder, true, true});
    for (const char* name : {"qlvault.exe", "qlhelp.htm", "readme.txt"})
        EXPECT_EQ(files.contents(kFolder + "\\" + name), std::string(name) + "1") << name;
    EXPECT_EQ(files.contents("C:\\Windows\\unql.exe"), "unql.exe1");
    EXPECT_TRUE(files.below("C:\\Temp").empty()) << "the installation files leave the temporary folder";

    const std::string vault = kFolder + "\\qlvault.exe";
    EXPECT_EQ(links.target(std::string(kTestDesktop) + "\\Quillory.lnk"), vault);
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\Quillory.lnk"), vault);
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\qlhelp.lnk"), kFolder + "\\qlhelp.htm");
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\ReadMe.lnk"), kFolder + "\\readme.txt");
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\Uninstall.lnk"), "C:\\Windows\\unql.exe");
    EXPECT_EQ(files.below(kTestDesktop), (std::vector<std::string>{std::string(kTestDesktop) + "\\Quillory.lnk"}));

    EXPECT_EQ(value(RootKey::CurrentUser, kVaultKey, "installdir"), kFolder);
    const char* entry = layout::kUninstallKey;
    EXPECT_EQ(value(RootKey::LocalMachine, entry, "Displayname"), "Quillory");
    EXPECT_EQ(value(RootKey::LocalMachine, entry, "UninstallString"), "C:\\Windows\\unql.exe");
    EXPECT_EQ(value(RootKey::LocalMachine, entry, "DisplayIcon"), vault);
    EXPECT_EQ(value(RootKey::LocalMachine, entry, "InstallLocation"), kFolder);
    EXPECT_EQ(value(RootKey::LocalMachine, entry, "Publisher"), "Korvath Software");
    EXPECT_EQ(value(RootKey::LocalMachine, entry, "DisplayVersion"), "1.0.0");
    auto key = registry.openKey(RootKey::LocalMachine, entry, false);
    EXPECT_EQ(key->readDword("NoModify"), 1u);
    EXPECT_EQ(key->readDword("NoRepair"), 1u);
}

TEST_F(Installation, OverAnEarlierOneReplacesReadOnlyFilesAndLeavesOneShortcutEach) {
    install({kFolder, true, true});
    files.addFile(kFolder + "\\qlvault.exe", "old", MemoryInstallFiles::ReadOnly);
    putInstallationFiles("2");
    install({kFolder, true, true});
    EXPECT_EQ(files.contents(kFolder + "\\qlvault.exe"), "qlvault.exe2");
    EXPECT_EQ(files.contents(kFolder + "\\readme.txt"), "readme.txt2");
    EXPECT_EQ(files.below(kTestDesktop), (std::vector<std::string>{std::string(kTestDesktop) + "\\Quillory.lnk"}));
    auto group = files.ordinaryFiles(kTestGroup);
    ASSERT_TRUE(group);
    std::sort(group->begin(), group->end());
    EXPECT_EQ(*group, (std::vector<std::string>{"Quillory.lnk", "ReadMe.lnk", "Uninstall.lnk", "qlhelp.lnk"}));
}

TEST_F(Installation, WithoutTheVaultProgramStopsWithTheMessageAndCopiesNothing) {
    ASSERT_TRUE(files.deleteFile("C:\\Temp\\qlvault.exe"));
    Installer installer(installerServices());
    EXPECT_FALSE(installer.copyfiles({kFolder, true, true}));
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kInstallError}));
    EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Plain);
    EXPECT_TRUE(files.below(kFolder).empty());
    EXPECT_FALSE(files.fileExists("C:\\Windows\\unql.exe"));
    EXPECT_TRUE(files.fileExists("C:\\Temp\\unql.exe"));
    EXPECT_TRUE(files.below(kTestDesktop).empty());
}

TEST_F(Installation, WithNeitherBoxTickedMakesNoShortcut) {
    install({kFolder, false, false});
    EXPECT_TRUE(files.below(kTestDesktop).empty());
    EXPECT_FALSE(files.folderExists(kTestGroup));
}

TEST_F(Installation, TheUninstallCommandIsQuotedWhenTheWindowsFolderHasABlank) {
    system.windows = "D:\\My Windows";
    Installer(installerServices()).uninstallsetup(kFolder);
    EXPECT_EQ(value(RootKey::LocalMachine, layout::kUninstallKey, "UninstallString"), "\"D:\\My Windows\\unql.exe\"");
}

TEST_F(Installation, TheVaultAndTheReadmeStartByTheirQuotedPaths) {
    Installer(installerServices()).startVaultAndReadme(kFolder);
    // The program and its argument go separately: each is quoted on the command line.
    EXPECT_EQ(programs.starts,
              (std::vector<RecordingPrograms::Start>{{kFolder + "\\qlvault.exe", std::nullopt},
                                                     {"C:\\Windows\\notepad.exe", kFolder + "\\readme.txt"}}));
}

// A previous installation's store: a password check, bookmarks, groups, a pending save, the last group.
void seedStore(MemoryRegistry& registry) {
    auto vault = registry.openKey(RootKey::CurrentUser, kVaultKey, true);
    vault->writeString("Password", "QV2$argon2id$m=65536,t=3,p=4$c2FsdA==$Y2hlY2s=");
    vault->writeString("Installdir", "C:\\Old");
    registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks", true)
        ->writeString("Favorite00000", "x");
    registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\Groups", true)->writeString("Group00000", "y");
    registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\Bookmarks.new", true)
        ->writeString("Favorite00000", "z");
    registry.openKey(RootKey::CurrentUser, kZovKey, true)->writeString("Lug", "w");
}

TEST_F(Installation, APreviousPasswordIsKeptUnlessLosingItIsConfirmedTwice) {
    const struct {
        std::vector<ui::MessageResult> answers;
        bool lost;
    } cases[] = {
        {{ui::MessageResult::Yes}, false},
        {{ui::MessageResult::No, ui::MessageResult::No}, false},
        {{ui::MessageResult::No, ui::MessageResult::Yes}, true},
    };
    for (const auto& c : cases) {
        registry.reset();
        seedStore(registry);
        dialogs.shown.clear();
        for (auto a : c.answers) dialogs.answers.push_back(a);
        answerNetscapeQuestion();
        Installer(installerServices()).rewritereg(kFolder, [](bool) {});
        std::vector<std::string> asked{kPreviousVersionQuestion};
        if (c.answers.size() > 1) asked.push_back(kLastChanceQuestion);
        asked.push_back(kNetscapeNotRegisteredQuestion);
        EXPECT_EQ(dialogs.texts(), asked);
        EXPECT_EQ(dialogs.shown[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(value(RootKey::CurrentUser, kVaultKey, "installdir"), kFolder);
        const std::string bookmarks = std::string(kVaultKey) + "\\Bookmarks";
        EXPECT_EQ(value(RootKey::CurrentUser, kVaultKey, "Password").has_value(), !c.lost);
        // Losing the password loses what it sealed, so no first run meets old values.
        EXPECT_EQ(registry.keyExists(RootKey::CurrentUser, bookmarks), !c.lost);
        EXPECT_EQ(registry.keyExists(RootKey::CurrentUser, std::string(kVaultKey) + "\\Groups"), !c.lost);
        EXPECT_EQ(registry.keyExists(RootKey::CurrentUser, bookmarks + ".new"), !c.lost);
        EXPECT_EQ(value(RootKey::CurrentUser, kZovKey, "Lug").has_value(), !c.lost);
        EXPECT_EQ(value(RootKey::CurrentUser, kVaultKey, "Installdir"), kFolder) << "the settings stay";
        EXPECT_TRUE(dialogs.answers.empty());
    }
}

TEST_F(Installation, WithoutAPreviousPasswordNothingIsAskedButTheProfileSearch) {
    answerNetscapeQuestion();
    std::vector<bool> processing;
    Installer(installerServices()).rewritereg(kFolder, [&](bool on) { processing.push_back(on); });
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kNetscapeNotRegisteredQuestion}));
    EXPECT_EQ(processing, (std::vector<bool>{true, false}));
}

TEST_F(Installation, TheProfileSearchFillsTheCache) {
    searchFolders.addFile("C:\\Program Files\\Netscape\\Users\\john\\bookmark.htm", "<DL>");
    dialogs.answers.push_back(ui::MessageResult::Yes); // Netscape 6 is present: search C:
    Installer(installerServices()).rewritereg(kFolder, [](bool) {});
    EXPECT_EQ(registry.valueNames(RootKey::CurrentUser, kProfileCacheKey), (std::vector<std::string>{"1. john"}));
}

TEST_F(Installation, AFailedRegistryWriteStopsTheStepAndHidesTheProcessingPanel) {
    registry.failWriteAt(0);
    std::vector<bool> processing;
    Installer installer(installerServices());
    EXPECT_THROW(installer.rewritereg(kFolder, [&](bool on) { processing.push_back(on); }), RegistryError);
    EXPECT_TRUE(processing.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace
} // namespace ql::setup
