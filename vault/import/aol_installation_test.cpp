/*
 * Checks the AOL lookups against an in-memory registry, in-memory folders and scripted window
 * captions. The fixture's registry and folders are new for each test, but the cases inside one
 * test share them, so later steps build on what earlier ones stored.
 */
#include "aol_installation.h"

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

class AolInstallationTest : public ::testing::Test {
protected:
    // Opens the key with the creating flag, so it works on an empty registry; a second call
    // replaces the folder of the first.
    void install(const std::string& folder) {
        registry.openKey(RootKey::LocalMachine, kAolCurrentVersionKey, true)->writeString("AppPath", folder);
    }
    MemoryRegistry registry;
    MemoryFolders folders;
};

TEST_F(AolInstallationTest, NothingInstalledReadsAsEmpty) {
    const AolInstallation aol = GetAolVersion(registry);
    EXPECT_EQ(aol.folder, "");
    EXPECT_EQ(aol.version, "");
    EXPECT_EQ(aol.rememberedScreenName, "");
    EXPECT_FALSE(registry.keyExists(RootKey::LocalMachine, "Software\\zov")) << "reading creates no key";
    // With no folder given and none in the registry, the listing ends before it asks for
    // "organize".
    EXPECT_TRUE(ListAolScreenNames(registry, folders, "").empty());
}

// The 7.0 case shows that a folder is still reported when its version is not a known one.
TEST_F(AolInstallationTest, FolderVersionAndRememberedScreenName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Program Files\\America Online 5.0", "5"},
        {"D:\\America Online 6.0", "6"},
        {"C:\\America Online 7.0", ""},
    };
    for (const auto& [folder, version] : cases) {
        install(folder);
        const AolInstallation aol = GetAolVersion(registry);
        EXPECT_EQ(aol.folder, folder);
        EXPECT_EQ(aol.version, version) << folder;
    }
    SetAolMember(registry, "John Smith");
    EXPECT_EQ(registry.openKey(RootKey::LocalMachine, "Software\\zov", false)->readString("AOLMember"), "John Smith");
    EXPECT_EQ(GetAolVersion(registry).rememberedScreenName, "John Smith");
}

TEST_F(AolInstallationTest, ScreenNamesOfTheOrganizeFolder) {
    struct Case {
        std::string aolFolder;
        std::vector<std::string> names;
    };
    const std::string organize = "\\organize\\";
    const std::vector<Case> cases = {
        // Version 5: files without an extension, in the folder's order; never folders.
        {"C:\\America Online 5.0", {"Zed", "John Smith", "amy"}},
        // Version 6: the ".abi" files, without those four characters.
        {"C:\\America Online 6.0", {"Jane", "Old"}},
        {"C:\\AOL", {}},
    };
    for (const Case& c : cases) {
        // Each folder gets the same seven files, so the differing results come from the folder's
        // name alone. "Old.ABI" also shows that letter case in the extension does not matter.
        for (const char* name : {"Zed", "Jane.abi", "John Smith", "notes.txt", "Old.ABI", "amy", "mirror.mir"})
            folders.addFile(c.aolFolder + organize + name);
        folders.addFolder(c.aolFolder + organize + "Sub");
        EXPECT_EQ(ListAolScreenNames(registry, folders, c.aolFolder), c.names) << c.aolFolder;
    }
    // Without a folder the installed one is listed; one without "organize" has none.
    install("C:\\America Online 6.0");
    // Relies on the files that the loop above added under the 6.0 folder.
    EXPECT_EQ(ListAolScreenNames(registry, folders, ""), (std::vector<std::string>{"Jane", "Old"}));
    EXPECT_TRUE(ListAolScreenNames(registry, folders, "C:\\America Online 5.0 elsewhere").empty());
}

TEST(AolRunning, OnlyTheClientsOwnCaptionsCount) {
    struct Case {
        std::vector<std::string> captions;
        bool running;
    };
    // The last case puts four near misses in one list: other letter case, a longer title, a
    // leading blank and another program's caption. One loose comparison would be enough to fail
    // it.
    const std::vector<Case> cases = {
        {{}, false},
        {{"Untitled - Notepad", "America Online"}, true},
        {{"America  Online"}, true},
        {{"AOL"}, true},
        {{"america online", "America Online - Welcome", " America Online", "AOL Instant Messenger"}, false},
    };
    for (const Case& c : cases) {
        ScriptedWindows windows;
        for (const std::string& caption : c.captions) windows.windows.push_back({caption, {}});
        EXPECT_EQ(IsAolRunning(windows), c.running) << ::testing::PrintToString(c.captions);
    }
}

} // namespace
} // namespace ql
