// The installer's and uninstaller's world for tests: an in-memory registry, files, shell links,
// programs and system folders, with the installation files in the temporary folder.
#pragma once

#include "installer.h"

#include <platform/memory/install_files_memory.h>
#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/programs_memory.h>
#include <platform/memory/shell_links_memory.h>
#include <platform/memory/system_folders_memory.h>
#include <widgets/testing/scripted_host.h>

#include <gtest/gtest.h>

namespace ql::setup {

inline constexpr const char* kTestDesktop = "C:\\Users\\ann\\Desktop";
inline constexpr const char* kTestStartMenu = "C:\\Users\\ann\\Start Menu";
inline constexpr const char* kTestGroup = "C:\\Users\\ann\\Start Menu\\programs\\Quillory";

class InstallWorld : public ::testing::Test {
public:
    InstallWorld() {
        auto shell = registry.openKey(RootKey::CurrentUser,
                                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true);
        shell->writeString("Desktop", kTestDesktop);
        shell->writeString("Start Menu", kTestStartMenu);
        files.addFolder(kTestDesktop);
        files.addFolder(std::string(kTestStartMenu) + "\\programs");
        files.addFolder("C:\\Windows");
        files.addFolder("C:\\Program Files");
        putInstallationFiles("1");
    }

    // The four files in the temporary folder, their contents marked with the version.
    void putInstallationFiles(const std::string& version) {
        for (const PayloadFile& f : kPayload) files.addFile(std::string("C:\\Temp\\") + f.name, f.name + version);
    }

    InstallerServices installerServices() {
        return {registry, subkeys, searchFolders, files, links, programs, system, dialogs};
    }

    // Answers the Netscape 6 question of the profile search (No: no search, an empty cache).
    void answerNetscapeQuestion() { dialogs.answers.push_back(ui::MessageResult::No); }

    // A whole installation as "Install" runs it, without the windows.
    void install(const InstallChoices& choices) {
        Installer installer(installerServices());
        answerNetscapeQuestion();
        installer.rewritereg(choices.installFolder, [](bool) {});
        ASSERT_TRUE(installer.copyfiles(choices));
        installer.renameShortcuts();
        installer.uninstallsetup(choices.installFolder);
    }

    [[nodiscard]] std::optional<std::string> value(RootKey root, const std::string& key, const std::string& name) {
        auto k = registry.openKey(root, key, false);
        return k ? k->readString(name) : std::nullopt;
    }

    MemoryRegistry registry;
    MemoryRegistrySubkeys subkeys{registry};
    MemoryFolders searchFolders;
    MemoryInstallFiles files;
    MemoryShellLinks links{files};
    RecordingPrograms programs;
    FixedSystemFolders system;
    ui::ScriptedDialogs dialogs;
};

} // namespace ql::setup
