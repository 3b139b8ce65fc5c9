/*
 * Drives the installer through whole installations on simulated machines and checks what is left
 * in files, registry, shortcuts, dialogs and program starts. The fixture serves one-off tests,
 * while tests that loop over cases build a fresh InstallMachine per case so that one case's
 * failure or leftovers cannot colour the next. Carried files hold their own name plus a version
 * digit, so carry("2") followed by another install shows from the contents alone which version
 * lies in place. The failure tests first install version 1, then make a chosen file change or
 * registry write fail during a second run. They then compare files and the password store with the
 * rule that the old vault is forgotten last.
 */
#include "install_test_fixture.h"

#include <vault/core/store.h>
#include <vault/import/netscape_profiles.h>

#include <algorithm>

namespace ql::setup {
namespace {

// Has no trailing backslash: the tests append "\\" and a name to it, and compare it unchanged with
// the recorded "installdir".
const std::string kFolder = "C:\\Program Files\\Qlvault";

// Plain joining would turn "C:\" into "C:\\qlvault", with backslashes as third and fourth
// characters, and one of them goes. In "C:\Program Files" the fourth character is "P", so nothing
// is removed. The leading pair of a share path must survive, or the path would no longer name a
// server.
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
    // The list folder is printed on failure because the rows share this one line.
    for (const auto& c : cases) EXPECT_EQ(chooserPath(c.listFolder), c.field) << c.listFolder;
}

// The result is the typed path apart from trailing backslashes; the lower-case "d:" stays as it
// is. A refused path gives nullopt rather than a corrected guess, so the caller can ask the user
// again.
TEST(InstallPaths, OnlyAFullPathOfAFolderIsAnInstallFolder) {
    const struct {
        const char* typed;
        std::optional<std::string> folder;
    } cases[] = {
        {"C:\\Program Files\\Qlvault", "C:\\Program Files\\Qlvault"},
        {"d:\\Apps\\Quillory\\", "d:\\Apps\\Quillory"}, // trailing backslashes left out
        {"\\\\server\\share\\Qlvault", "\\\\server\\share\\Qlvault"},
        {"", std::nullopt},
        {"Qlvault", std::nullopt},                  // relative to the current folder
        {"\\Program Files\\Qlvault", std::nullopt}, // relative to the current drive
        {"C:Qlvault", std::nullopt},                // relative to drive C:'s current folder
        {"C:\\", std::nullopt},                     // a drive's root
        {"C:\\Apps\\..\\Windows", std::nullopt},    // climbs out of a folder
        {"C:\\Apps\\\\Quillory", std::nullopt},     // an empty part
        {"C:\\Apps\\Quillory.", std::nullopt},      // Windows drops the dot
        {"C:\\Apps\\Quil?lory", std::nullopt},      // not a name's character
        {"C:/Apps/Quillory", std::nullopt},
        {"\\\\server\\share", std::nullopt}, // a share's root
    };
    // The brackets make the empty input visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(layout::fullFolderPath(c.typed), c.folder) << "[" << c.typed << "]";
}

// The whole path is tried first and fails because its parents are missing, then the levels are
// made from the drive down. Making "C:" fails too, and the walk must go on past it: only whether
// the folder exists at the end decides the result.
TEST(InstallFolders, AFolderSeveralLevelsDownIsMadeLevelByLevel) {
    MemoryInstallFiles files;
    EXPECT_TRUE(createFolderLevels(files, "C:\\Apps\\Tools\\Quillory"));
    EXPECT_TRUE(files.folderExists("C:\\Apps\\Tools\\Quillory"));
    EXPECT_EQ(files.journal, (std::vector<std::string>{"create C:\\Apps\\Tools\\Quillory failed", "create C: failed",
                                                       "create C:\\Apps", "create C:\\Apps\\Tools",
                                                       "create C:\\Apps\\Tools\\Quillory"}));
    EXPECT_TRUE(createFolderLevels(files, "C:\\Apps\\Tools\\Quillory")) << "one that exists is made";
    // Here no level can be made, so the final existence check is what turns the ignored failures
    // into false.
    EXPECT_FALSE(createFolderLevels(files, "Q:\\Apps")) << "no such drive";
}

// A step without an undo is a point of no return: the steps before it stay done even when a later
// one fails.
TEST(InstallSteps, AFailureStopsTheListAndTakesBackTheStepsDoneUpToOneThatCannotBe) {
    std::vector<std::string> log;
    // Builds a step that logs its name when run, before it reports its result, so a failing step
    // shows up in the log as well.
    const auto step = [&log](const std::string& name, bool ok, bool undoable) {
        layout::Step s{name, [&log, name, ok] {
                           log.push_back(name);
                           // Stands for a step whose registry call throws instead of returning
                           // false; runSteps has to treat both as a failure.
                           if (name == "registry") throw RegistryError("Failed to set data for 'x'");
                           return ok;
                       }};
        // Left unset for a step that cannot be taken back, which is how runSteps recognises one.
        if (undoable) s.undo = [&log, name] { log.push_back("undo " + name); };
        return s;
    };
    // "e" fails, so "f" never runs and "e" itself is not undone. The undoing goes backwards
    // through "d" and "c" and stops at "b", which has no undo, so "a" stays done.
    EXPECT_EQ(layout::runSteps({step("a", true, true), step("b", true, false), step("c", true, true),
                                step("d", true, true), step("e", false, true), step("f", true, true)}),
              "e");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "e", "undo d", "undo c"}));
    log.clear();
    // The exception does not leave runSteps: its text is added in brackets to the step's name, and
    // the undoing runs as for a plain failure.
    EXPECT_EQ(layout::runSteps({step("a", true, true), step("registry", true, true)}),
              "registry (Failed to set data for 'x')");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "registry", "undo a"}));
    log.clear();
    // Success is nullopt, and no undo runs even though "a" has one.
    EXPECT_EQ(layout::runSteps({step("a", true, true), step("b", true, false)}), std::nullopt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

using Installation = InstallWorld;

// The count of entries below the install folder works out as follows: kPayload has 14 files, the
// uninstaller goes to the Windows folder, which leaves 13, and the extension's own folder makes 14
// again. A leftover ".ql-new" or ".ql-old" file would raise it.
TEST_F(Installation, PutsTheFilesShortcutsAndEntriesInPlace) {
    install({kFolder, true, true});
    for (const char* name : {"qlvault.exe", "qlhelp.htm", "readme.txt"})
        EXPECT_EQ(files.contents(kFolder + "\\" + name), std::string(name) + "1") << name;
    EXPECT_EQ(files.contents("C:\\Windows\\unql.exe"), "unql.exe1");
    EXPECT_TRUE(files.below("C:\\Temp").empty()) << "nothing goes through the temporary folder";
    // The extension's folder and the files of the payload but the uninstaller, none under a new name.
    EXPECT_EQ(files.below(kFolder).size(), std::size(kPayload)) << "no file under a new name is left";
    EXPECT_EQ(files.contents(kFolder + "\\qlconnect.exe"), "qlconnect.exe1");
    EXPECT_EQ(files.contents(kFolder + "\\extension\\manifest.json"), "extension\\manifest.json1");
    EXPECT_EQ(files.contents(kFolder + "\\quillory.xpi"), "quillory.xpi1");
    // The host registered per machine for each browser, with the manifest that allows the extension.
    for (const layout::NativeHostKey& k : layout::kNativeHostKeys)
        EXPECT_EQ(registry.openKey(RootKey::LocalMachine, k.key, false)->readString(""),
                  kFolder + (k.firefox ? "\\com.korvath.quillory.firefox.json" : "\\com.korvath.quillory.json"))
            << k.key;
    // The uninstaller is written beside its place in the Windows folder, which the count for the
    // install folder does not cover.
    EXPECT_FALSE(files.fileExists("C:\\Windows\\unql.exe.ql-new"));

    const std::string vault = kFolder + "\\qlvault.exe";
    EXPECT_EQ(links.target(std::string(kTestDesktop) + "\\Quillory.lnk"), vault);
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\Quillory.lnk"), vault);
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\qlhelp.lnk"), kFolder + "\\qlhelp.htm");
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\ReadMe.lnk"), kFolder + "\\readme.txt");
    EXPECT_EQ(links.target(std::string(kTestGroup) + "\\Uninstall.lnk"), "C:\\Windows\\unql.exe");
    EXPECT_EQ(files.below(kTestDesktop), (std::vector<std::string>{std::string(kTestDesktop) + "\\Quillory.lnk"}));

    // The install folder is recorded for the current user, the uninstall entry for the whole
    // machine, so the two are looked up under different roots.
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
    // Puts a read-only file with foreign contents in place of the installed program; the
    // replacement must neither stop at the attribute nor keep the contents.
    files.addFile(kFolder + "\\qlvault.exe", "old", MemoryInstallFiles::ReadOnly);
    carry("2");
    install({kFolder, true, true});
    EXPECT_EQ(files.contents(kFolder + "\\qlvault.exe"), "qlvault.exe2");
    EXPECT_EQ(files.contents(kFolder + "\\readme.txt"), "readme.txt2");
    EXPECT_EQ(files.below(kTestDesktop), (std::vector<std::string>{std::string(kTestDesktop) + "\\Quillory.lnk"}));
    auto group = files.ordinaryFiles(kTestGroup);
    ASSERT_TRUE(group);
    // The listing's order is not part of what is checked. Sorting by character code puts capitals
    // first, which is why "qlhelp.lnk" comes last in the expected list.
    std::sort(group->begin(), group->end());
    EXPECT_EQ(*group, (std::vector<std::string>{"Quillory.lnk", "ReadMe.lnk", "Uninstall.lnk", "qlhelp.lnk"}));
}

// Damaging each file in turn shows that the unpacking of all of them comes before the first write:
// even a damaged last entry, resource 114, leaves no earlier file on the disk.
TEST_F(Installation, ADamagedCarriedFileStopsItBeforeAnythingChanges) {
    for (const PayloadFile& damaged : kPayload) {
        SCOPED_TRACE(damaged.name);
        // Also repairs the file damaged in the previous round, so just one is bad at a time.
        carry("1");
        payload.items[damaged.resource] = "damaged";
        dialogs.shown.clear();
        const auto changes = files.changes();
        EXPECT_FALSE(tryInstall({kFolder, true, true}));
        // The last text is taken because questions asked before the steps are recorded in the same
        // list.
        EXPECT_EQ(dialogs.texts().back(),
                  installErrorFor(std::string("unpack ") + damaged.name + " from the setup program"));
        EXPECT_EQ(dialogs.shown.back().kind, ui::MessageKind::Plain);
        EXPECT_EQ(files.changes(), changes) << "no file touched";
        EXPECT_FALSE(value(RootKey::CurrentUser, kVaultKey, "installdir"));
        EXPECT_FALSE(registry.keyExists(RootKey::LocalMachine, layout::kUninstallKey));
    }
}

// A file that lies where setup once unpacked its files, or under the name setup writes a new file
// beside its place, is never what gets installed.
TEST_F(Installation, APlantedOrStaleFileIsNeverInstalled) {
    for (const PayloadFile& f : kPayload) files.addFile(std::string("C:\\Temp\\") + f.name, "planted");
    files.addFolder(kFolder);
    // The name that setup writes to is already taken, and by a read-only file, so setup has to get
    // past it without using its contents.
    files.addFile(kFolder + "\\qlvault.exe.ql-new", "planted", MemoryInstallFiles::ReadOnly);
    files.addFile("C:\\Windows\\unql.exe.ql-new", "planted");
    install({kFolder, false, false});
    for (const char* name : {"qlvault.exe", "qlhelp.htm", "readme.txt"})
        EXPECT_EQ(files.contents(kFolder + "\\" + name), std::string(name) + "1") << name;
    EXPECT_EQ(files.contents("C:\\Windows\\unql.exe"), "unql.exe1");
    EXPECT_FALSE(files.fileExists(kFolder + "\\qlvault.exe.ql-new"));
    EXPECT_EQ(files.contents("C:\\Temp\\qlvault.exe"), "planted") << "another program's file is left alone";
}

// The failing path decides which step is named: a failure at the ".ql-new" name belongs to the
// writing step, one at the final name to the step that puts the file in place.
TEST_F(Installation, AFileThatCannotBeWrittenIsNamedAndNothingAfterItIsDone) {
    const struct {
        std::string failing;
        std::string named;
    } cases[] = {
        {kFolder + "\\qlvault.exe.ql-new", "write " + kFolder + "\\qlvault.exe.ql-new"},
        {"C:\\Windows\\unql.exe.ql-new", "write C:\\Windows\\unql.exe.ql-new"},
        {"C:\\Windows\\unql.exe", "put C:\\Windows\\unql.exe in place"},
        {std::string(kTestGroup) + "\\Uninstall.lnk",
         "make the shortcut " + std::string(kTestGroup) + "\\Uninstall.lnk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        InstallMachine m;
        m.files.failAt(c.failing);
        EXPECT_FALSE(m.tryInstall({kFolder, true, true}));
        EXPECT_EQ(m.dialogs.texts().back(), installErrorFor(c.named));
        // New files already written when a later step fails have to be cleared away too: when
        // unql.exe.ql-new cannot be written, the vault program's new file was already there.
        EXPECT_FALSE(m.files.fileExists(kFolder + "\\qlvault.exe.ql-new"));
        EXPECT_FALSE(m.files.fileExists("C:\\Windows\\unql.exe.ql-new"));
        // Only the shortcut case fails after the registry entries are made, so it alone expects
        // the uninstall entry and "installdir" to exist.
        const bool filesInPlace = c.failing.find(".lnk") != std::string::npos;
        EXPECT_EQ(m.registry.keyExists(RootKey::LocalMachine, layout::kUninstallKey), filesInPlace)
            << "the uninstall entry only once every file is in place";
        EXPECT_EQ(m.value(RootKey::CurrentUser, kVaultKey, "installdir").has_value(), filesInPlace);
    }
}

TEST_F(Installation, WithNeitherBoxTickedMakesNoShortcut) {
    install({kFolder, false, false});
    EXPECT_TRUE(files.below(kTestDesktop).empty());
    // The group folder itself must be missing too, not just empty.
    EXPECT_FALSE(files.folderExists(kTestGroup));
}

TEST_F(Installation, TheUninstallCommandIsQuotedWhenTheWindowsFolderHasABlank) {
    system.windows = "D:\\My Windows";
    files.addFolder(system.windows);
    install({kFolder, false, false});
    EXPECT_EQ(value(RootKey::LocalMachine, layout::kUninstallKey, "UninstallString"), "\"D:\\My Windows\\unql.exe\"");
}

TEST_F(Installation, TheVaultAndTheReadmeStartByTheirQuotedPathsWithTheUsersOwnRights) {
    // In the expected starts, nullopt means no argument, and the final true asks for the user's
    // own rights.
    Installer(installerServices()).startVaultAndReadme(kFolder);
    // The program and its argument go separately: each is quoted on the command line.
    EXPECT_EQ(programs.starts,
              (std::vector<RecordingPrograms::Start>{{kFolder + "\\qlvault.exe", std::nullopt, true},
                                                     {"C:\\Windows\\notepad.exe", kFolder + "\\readme.txt", true}}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// When starting with the user's rights fails there must be no second try with the installer's,
// because the vault would then run elevated. One message is expected, so a readme that fails to
// open adds none.
TEST_F(Installation, AVaultThatCannotBeStartedWithTheUsersRightsIsNotStartedAtAll) {
    programs.startsAsUser = false;
    Installer(installerServices()).startVaultAndReadme(kFolder);
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kVaultNotStarted}));
    for (const auto& start : programs.starts) EXPECT_TRUE(start.asUser) << start.program << " started otherwise";
}

// A running vault is found in three ways: by its window, by its mutex and by a file that is held.
// The first two give the general message, while a held file is named with its path, which also
// covers the uninstaller outside the install folder.
TEST_F(Installation, OverARunningVaultNothingIsTouched) {
    install({kFolder, true, true});
    const struct {
        const char* what;
        std::function<void(InstallMachine&)> arrange;
        std::string message;
    } cases[] = {
        {"its window", [](InstallMachine& m) { m.programs.windows.insert("Quillory"); }, kCloseTheVault},
        {"its guard", [](InstallMachine& m) { m.programs.mutexes.insert("Local\\KorvathQuilloryVault"); },
         kCloseTheVault},
        {"its program file held", [](InstallMachine& m) { m.files.hold(kFolder + "\\qlvault.exe"); },
         kFolder + "\\qlvault.exe is in use by a program that is running. Please close Quillory, then press Install "
                   "again."},
        {"the uninstaller held", [](InstallMachine& m) { m.files.hold("C:\\Windows\\unql.exe"); },
         "C:\\Windows\\unql.exe is in use by a program that is running. Please close Quillory, then press Install "
         "again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallMachine m;
        ASSERT_TRUE(m.tryInstall({kFolder, true, true}));
        m.dialogs.shown.clear();
        m.carry("2");
        // Arranged after the first installation, which would otherwise meet the running vault
        // itself.
        c.arrange(m);
        const auto changes = m.files.changes();
        const auto writes = m.registry.journal().size();
        std::string folder;
        // Only the check is called, with version 2 ready to install, so the unchanged counters and
        // the old help page show that it writes nothing itself.
        EXPECT_EQ(Installer(m.installerServices()).refusal(kFolder, &folder), c.message);
        EXPECT_EQ(m.files.changes(), changes);
        EXPECT_EQ(m.registry.journal().size(), writes);
        EXPECT_EQ(m.files.contents(kFolder + "\\qlhelp.htm"), "qlhelp.htm1");
    }
}

// A previous installation's store: a password check, bookmarks, groups, a save under way, values set
// aside by a first run, the last group.
void seedStore(MemoryRegistry& registry) {
    auto vault = registry.openKey(RootKey::CurrentUser, kVaultKey, true);
    // These values, together with "PasswordNew" and "SaveCommitted", put the store in the middle
    // of a save, so forgetting has to clear both the current and the pending half.
    vault->writeString("Password", "QV2$argon2id$m=65536,t=3,p=4$c2FsdA==$Y2hlY2s=");
    vault->writeString("PasswordNew", "QV2$argon2id$m=65536,t=3,p=4$bmV3$Y2hlY2s=");
    vault->writeDword("SaveCommitted", 1);
    // A plain setting, not sealed under the password; it has to outlive the forgetting.
    vault->writeDword("Messages", 0);
    // One "Set aside" key holds a subkey and the other holds a value directly, so the removal has
    // to cope with both shapes.
    for (const char* sub : {"Bookmarks", "Bookmarks.new", "Set aside 1\\Bookmarks", "Set aside 2"})
        registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\" + sub, true)
            ->writeString("Favorite00000", "x");
    for (const char* sub : {"Groups", "Groups.new"})
        registry.openKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\" + sub, true)
            ->writeString("Group00002", "y");
    registry.openKey(RootKey::CurrentUser, kZovKey, true)->writeString("Lug", "w");
}

// Everything sealed under the old password is there, or none of it.
void expectStore(MemoryRegistry& registry, bool kept) {
    auto vault = registry.openKey(RootKey::CurrentUser, kVaultKey, false);
    // The vault's key must exist even after the bookmarks are lost, because settings and
    // "installdir" live in it.
    ASSERT_TRUE(vault);
    for (const char* name : {"Password", "PasswordNew"}) EXPECT_EQ(vault->readString(name).has_value(), kept) << name;
    EXPECT_EQ(vault->readDword("SaveCommitted").has_value(), kept);
    for (const char* sub : {"Bookmarks", "Bookmarks.new", "Groups", "Groups.new", "Set aside 1", "Set aside 2"})
        EXPECT_EQ(registry.keyExists(RootKey::CurrentUser, std::string(kVaultKey) + "\\" + sub), kept) << sub;
    // A missing key and a key without the value both count as lost.
    auto zov = registry.openKey(RootKey::CurrentUser, kZovKey, false);
    EXPECT_EQ(zov && zov->readString("Lug").has_value(), kept);
    EXPECT_EQ(vault->readDword("Messages"), 0u) << "the settings stay";
}

// The two questions point in opposite directions: the first asks whether to keep, the second
// whether to lose. So only No followed by Yes loses the bookmarks, and No twice keeps them.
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
        InstallMachine m;
        seedStore(m.registry);
        for (auto a : c.answers) m.dialogs.answers.push_back(a);
        ASSERT_TRUE(m.tryInstall({kFolder, false, false}));
        std::vector<std::string> asked{kPreviousVersionQuestion};
        // The second question appears only after a No to the first.
        if (c.answers.size() > 1) asked.push_back(kLastChanceQuestion);
        asked.push_back(kNetscapeNotRegisteredQuestion);
        EXPECT_EQ(m.dialogs.texts(), asked);
        EXPECT_EQ(m.dialogs.shown[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(m.value(RootKey::CurrentUser, kVaultKey, "installdir"), kFolder);
        // Losing the password loses what it sealed, so no first run meets old values.
        expectStore(m.registry, !c.lost);
        // An answer left over would mean that an expected question was never asked.
        EXPECT_TRUE(m.dialogs.answers.empty());
    }
}

// Every change that the installation makes, made to fail in turn, over an earlier installation whose
// password the user chose to lose: the run stops with a message that names the step, the old vault
// is still whole, every installed file is the old one or the new one, never missing or cut, and a
// second run finishes the installation.
TEST_F(Installation, AFailureAtAnyChangeLeavesTheOldInstallationAndVaultAndASecondRunFinishes) {
    // The store is seeded after the first installation, so that only the second one finds a
    // password. The queued No and Yes choose to lose it.
    const auto prepare = [](InstallMachine& m) {
        ASSERT_TRUE(m.tryInstall({kFolder, true, true}));
        seedStore(m.registry);
        m.dialogs.shown.clear();
        m.carry("2");
        m.dialogs.answers.push_back(ui::MessageResult::No);
        m.dialogs.answers.push_back(ui::MessageResult::Yes);
    };
    // A run without failures counts the file changes of the second installation; each of them is
    // then made to fail once.
    std::size_t total = 0;
    {
        InstallMachine m;
        prepare(m);
        const auto before = m.files.changes();
        ASSERT_TRUE(m.tryInstall({kFolder, true, true}));
        total = m.files.changes() - before;
    }
    // Keeps the loop below from passing with next to nothing to try.
    ASSERT_GT(total, 10u);
    const std::vector<std::string> installed{kFolder + "\\qlvault.exe", kFolder + "\\qlhelp.htm",
                                             kFolder + "\\readme.txt", "C:\\Windows\\unql.exe"};
    for (std::size_t n = 0; n < total; ++n) {
        SCOPED_TRACE("change " + std::to_string(n));
        InstallMachine m;
        prepare(m);
        m.files.failChangeAt(n);
        // May be true although a change failed: an old file that cannot be deleted, for instance,
        // does not end the installation.
        const bool done = m.tryInstall({kFolder, true, true});
        // All new, or (when it stopped before every new file was in place) all as they were.
        const auto vault = m.files.contents(kFolder + "\\qlvault.exe");
        // The last character is the version digit: "qlvault.exe2" gives "2". A missing file gives
        // "?", which no installed file matches, so the comparisons below fail.
        const std::string version = vault && vault->size() > 1 ? vault->substr(vault->size() - 1) : "?";
        if (done) {
            EXPECT_EQ(version, "2");
        }
        for (const std::string& path : installed) {
            // Comparing the other files with the vault program's version rules out a mix of old
            // and new: with version "1", unql.exe must hold "unql.exe1".
            EXPECT_EQ(m.files.contents(path), path.substr(path.rfind('\\') + 1) + version) << path;
            EXPECT_FALSE(m.files.fileExists(path + ".ql-new"));
            // The earlier version's file goes once the new one is in place, unless its deletion failed.
            const bool kept =
                std::count(m.files.journal.begin(), m.files.journal.end(), "delete " + path + ".ql-old failed") > 0;
            EXPECT_EQ(m.files.fileExists(path + ".ql-old"), kept);
        }
        if (done) {
            // The two password questions, and at most one message more.
            EXPECT_TRUE(m.dialogs.shown.size() == 2 || m.dialogs.shown.size() == 3);
            for (const std::string& path : installed)
                EXPECT_EQ(m.files.contents(path), path.substr(path.rfind('\\') + 1) + "2");
            expectStore(m.registry, false);
            continue;
        }
        ASSERT_FALSE(m.dialogs.shown.empty());
        EXPECT_EQ(m.dialogs.texts().back().rfind("There was an error installing Quillory.\r\rSetup could not ", 0), 0u)
            << m.dialogs.texts().back();
        // Forgetting is the last step, so a run stopped by a file change has not reached it.
        expectStore(m.registry, true);
        EXPECT_EQ(m.value(RootKey::CurrentUser, kVaultKey, "installdir"), kFolder);
        EXPECT_TRUE(m.value(RootKey::LocalMachine, layout::kUninstallKey, "UninstallString"));
        m.dialogs.shown.clear();
        // The password is still there after the failed run, so the second run asks both questions
        // again.
        m.dialogs.answers.push_back(ui::MessageResult::No);
        m.dialogs.answers.push_back(ui::MessageResult::Yes);
        ASSERT_TRUE(m.tryInstall({kFolder, true, true})) << "the second run";
        for (const std::string& path : installed)
            EXPECT_EQ(m.files.contents(path), path.substr(path.rfind('\\') + 1) + "2");
        expectStore(m.registry, false);
        // The failed change may have come between removing the old shortcut and making the new
        // one, so the second run has to restore it.
        EXPECT_EQ(m.links.target(std::string(kTestGroup) + "\\Uninstall.lnk"), "C:\\Windows\\unql.exe");
    }
}

// The same for each registry write of the installation.
TEST_F(Installation, AFailedRegistryWriteAtAnyStepIsNamedAndLeavesTheOldVault) {
    // The number of writes is not known beforehand, so the loop has no bound of its own and ends
    // with the first run that succeeds.
    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        InstallMachine m;
        ASSERT_TRUE(m.tryInstall({kFolder, true, true}));
        seedStore(m.registry);
        m.dialogs.shown.clear();
        m.dialogs.answers.push_back(ui::MessageResult::No);
        m.dialogs.answers.push_back(ui::MessageResult::Yes);
        // Set after the first installation and the seeding, so that the failure falls in the
        // second run.
        m.registry.failWriteAt(n);
        bool done = false;
        try {
            done = m.tryInstall({kFolder, true, true});
        } catch (const RegistryError&) {
            continue; // the profile search's own writes: its error ends the installation before any file
        }
        if (done) {
            expectStore(m.registry, false);
            break; // the n-th write came after the last one: every write has failed once
        }
        const std::string message = m.dialogs.texts().back();
        EXPECT_EQ(message.rfind("There was an error installing Quillory.\r\rSetup could not ", 0), 0u);
        // Stops the test if the installation keeps failing and the loop would never end.
        ASSERT_LT(n, 200u);
        // The forgetting itself is the last step: the installation is whole, and a second run finishes it.
        if (message.find("delete the old password and bookmarks") != std::string::npos) {
            EXPECT_TRUE(m.value(RootKey::LocalMachine, layout::kUninstallKey, "UninstallString"));
            // The failed forgetting may already have removed the password. The questions then no
            // longer come, and queued answers would go to some other question, yet the second run
            // must still clear what is left.
            if (hasStoredVerifier(m.registry)) {
                m.dialogs.answers.push_back(ui::MessageResult::No);
                m.dialogs.answers.push_back(ui::MessageResult::Yes);
            }
            ASSERT_TRUE(m.tryInstall({kFolder, true, true}));
            expectStore(m.registry, false);
            continue;
        }
        // A step before the forgetting failed, so not one sealed value may be gone.
        expectStore(m.registry, true);
    }
}

TEST_F(Installation, WithoutAPreviousPasswordNothingIsAskedButTheProfileSearch) {
    answerNetscapeQuestion();
    std::vector<bool> processing;
    // False means there is nothing to forget, so install() would leave the store alone.
    EXPECT_FALSE(Installer(installerServices()).rewritereg([&](bool on) { processing.push_back(on); }));
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kNetscapeNotRegisteredQuestion}));
    EXPECT_EQ(processing, (std::vector<bool>{true, false}));
}

// The error passes through rewritereg to the caller, but processing(false) must still be called on
// the way, or the panel would stay on the screen.
TEST_F(Installation, AFailedRegistryWriteOfTheProfileSearchHidesTheProcessingPanelAgain) {
    searchFolders.addFile("C:\\Program Files\\Netscape\\Users\\john\\bookmark.htm", "<DL>");
    dialogs.answers.push_back(ui::MessageResult::Yes);
    registry.failWriteAt(0, 100);
    std::vector<bool> processing;
    EXPECT_THROW((void)Installer(installerServices()).rewritereg([&](bool on) { processing.push_back(on); }),
                 RegistryError);
    EXPECT_EQ(processing, (std::vector<bool>{true, false}));
    registry.clearFailure();
}

TEST_F(Installation, TheProfileSearchFillsTheCache) {
    searchFolders.addFile("C:\\Program Files\\Netscape\\Users\\john\\bookmark.htm", "<DL>");
    dialogs.answers.push_back(ui::MessageResult::Yes); // Netscape 6 is present: search C:
    (void)Installer(installerServices()).rewritereg([](bool) {});
    // The name is made of a running number and the profile's folder below "Users", so the first
    // one found, "john", becomes "1. john".
    EXPECT_EQ(registry.valueNames(RootKey::CurrentUser, kProfileCacheKey), (std::vector<std::string>{"1. john"}));
}

} // namespace
} // namespace ql::setup
