// The installer's and uninstaller's world for tests: an in-memory registry, files, shell links,
// programs and system folders, and the files the setup program carries.
#pragma once

#include "installer.h"

#include <platform/memory/install_files_memory.h>
#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/programs_memory.h>
#include <platform/memory/resources_memory.h>
#include <platform/memory/shell_links_memory.h>
#include <platform/memory/system_folders_memory.h>
#include <widgets/testing/scripted_host.h>

#include <gtest/gtest.h>
#include <zlib.h>

namespace ql::setup {

inline constexpr const char* kTestDesktop = "C:\\Users\\ann\\Desktop";
inline constexpr const char* kTestStartMenu = "C:\\Users\\ann\\Start Menu";
inline constexpr const char* kTestGroup = "C:\\Users\\ann\\Start Menu\\programs\\Quillory";

// What the build's packing does: one gzip stream.
inline std::string gzip(const std::string& bytes) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, static_cast<uLong>(bytes.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// One machine, made afresh for each table case that needs its own.
class InstallMachine {
public:
    InstallMachine() {
        auto shell = registry.openKey(RootKey::CurrentUser,
                                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true);
        shell->writeString("Desktop", kTestDesktop);
        shell->writeString("Start Menu", kTestStartMenu);
        files.addFolder(kTestDesktop);
        files.addFolder(std::string(kTestStartMenu) + "\\programs");
        files.addFolder("C:\\Windows");
        files.addFolder("C:\\Program Files");
        files.addFolder("C:\\Temp");
        carry("1");
    }

    // The four files that the setup program carries, their contents marked with the version.
    void carry(const std::string& version) {
        for (const PayloadFile& f : kPayload) payload.items[f.resource] = gzip(f.name + version);
    }

    InstallerServices installerServices() {
        return {registry, subkeys, searchFolders, files, links, programs, system, payload, dialogs};
    }

    // Answers the Netscape 6 question of the profile search (No: no search, an empty cache).
    void answerNetscapeQuestion() { dialogs.answers.push_back(ui::MessageResult::No); }

    // A whole installation as "Install" runs it, without the windows; false when it failed.
    bool tryInstall(const InstallChoices& choices) {
        Installer installer(installerServices());
        std::string folder;
        if (installer.refusal(choices.installFolder, &folder)) return false;
        answerNetscapeQuestion();
        const bool forget = installer.rewritereg([](bool) {});
        return installer.install({folder, choices.desktopShortcut, choices.startMenuShortcuts}, forget);
    }
    void install(const InstallChoices& choices) { ASSERT_TRUE(tryInstall(choices)); }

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
    MemoryResources payload;
    ui::ScriptedDialogs dialogs;
};

class InstallWorld : public ::testing::Test, public InstallMachine {};

} // namespace ql::setup
