/*
 * Checks how SettingsStore turns raw registry values into a VaultSettings and back, using an
 * in-memory registry and file system. Most tests plant a value under the vault key, call readAll
 * and compare the result. Others write through the store and inspect the raw value, which fixes
 * the stored form as well as the round trip. The tests change the registry or folders between
 * calls and expect the next read to show the change.
 */
#include "settings.h"

#include "store.h"

#include <platform/memory/memory_registry.h>
#include <platform/memory/memory_services.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty registry and
// no folders.
class Settings : public ::testing::Test {
protected:
    void setText(const std::string& path, const std::string& name, const std::string& value) {
        reg.openKey(RootKey::CurrentUser, path, true)->writeString(name, value);
    }
    // Members are initialised in declaration order, so reg and files must stay above settings,
    // which is built from them.
    MemoryRegistry reg;
    MemoryFileSystem files;
    SettingsStore settings{reg, files};
};

TEST_F(Settings, AFreshVaultTakesEveryDefault) {
    VaultSettings s = settings.readAll();
    EXPECT_EQ(s.activateKey, "Ctrl+Alt+P");
    EXPECT_EQ(s.favoriteKey, "Ctrl+Alt+B");
    EXPECT_TRUE(s.messages);
    EXPECT_TRUE(s.keepPass);
    EXPECT_TRUE(s.showUser);
    EXPECT_FALSE(s.autoHide);
    EXPECT_FALSE(s.icon);
    EXPECT_EQ(s.defBrowser, "");
    EXPECT_EQ(s.installDir, "");
    // Both folders come out empty because neither a shell Favorites value nor a Netscape folder
    // exists here.
    EXPECT_EQ(s.ieFolder, "");
    EXPECT_EQ(s.netscapeFolder, "");
    EXPECT_EQ(s.defaultLoginPassword, "gate951");
    EXPECT_EQ(settings.readFontSize(), 8);
}

TEST_F(Settings, BooleansAreNumbersAndOthersTakeTheirDefault) {
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, true);
    vault->writeDword("Messages", 0);
    // A number other than 0 and 1 still counts as true.
    vault->writeDword("AutoHide", 5);
    vault->writeString("KeepPass", "0"); // a text is no number: the default stays
    vault->writeDword("Icon", 1);
    VaultSettings s = settings.readAll();
    EXPECT_FALSE(s.messages);
    EXPECT_TRUE(s.autoHide);
    EXPECT_TRUE(s.keepPass);
    EXPECT_TRUE(s.icon);
    s.showUser = false;
    settings.writeAll(s);
    EXPECT_FALSE(settings.readAll().showUser);
    // An empty optional would not equal 0u, so this also proves that false is stored as a number
    // and not left out.
    EXPECT_EQ(vault->readDword("ShowUser"), 0u);
}

TEST_F(Settings, OptionsAreWrittenInTheOrderTheDialogAppliesThem) {
    settings.writeAll(VaultSettings{});
    // The comparison is exact, so it also shows that FontSize, LoginDefault and the install folder
    // are not written by writeAll.
    EXPECT_EQ(reg.valueNames(RootKey::CurrentUser, kVaultKey),
              (std::vector<std::string>{"ActivateKey", "FavoriteKey", "DefBrowser", "IEPath", "NetscapePath",
                                        "Messages", "AutoHide", "Icon", "KeepPass", "ShowUser", "ClipboardClear",
                                        "ShowPasswords", "IdleLock"}));
}

TEST_F(Settings, TheClipboardTimeIsANumberOfSecondsWithinItsRange) {
    EXPECT_EQ(settings.readAll().clipboardSeconds, 15u);
    EXPECT_TRUE(settings.readAll().showPasswords);
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, true);
    struct Case {
        std::uint32_t stored;
        unsigned read;
    };
    // The range is 5 to 600, both ends included. A number outside it gives the default and is not
    // clamped: 601 reads as 15, not 600, and 4 reads as 15, not 5.
    for (const Case& c :
         {Case{5, 5}, Case{42, 42}, Case{600, 600}, Case{4, 15}, Case{0, 15}, Case{601, 15}, Case{0xFFFFFFFF, 15}}) {
        vault->writeDword("ClipboardClear", c.stored);
        EXPECT_EQ(settings.readAll().clipboardSeconds, c.read) << c.stored;
    }
    // 30 would be in range as a number, so reading 15 shows that the type alone rejects it.
    vault->writeString("ClipboardClear", "30"); // a text is no number
    EXPECT_EQ(settings.readAll().clipboardSeconds, 15u);

    VaultSettings s;
    s.clipboardSeconds = 45;
    s.showPasswords = false;
    settings.writeAll(s);
    EXPECT_EQ(vault->readDword("ClipboardClear"), 45u);
    EXPECT_EQ(vault->readDword("ShowPasswords"), 0u);
    EXPECT_EQ(settings.readAll().clipboardSeconds, 45u);
    EXPECT_FALSE(settings.readAll().showPasswords);
}

TEST_F(Settings, TheIdleLockIsMinutesAsANumberAndOffByDefault) {
    EXPECT_EQ(settings.readAll().idleLockMinutes, 0u);
    auto vault = reg.openKey(RootKey::CurrentUser, kVaultKey, true);
    vault->writeString("IdleLock", "5"); // a text is no number: off stays
    EXPECT_EQ(settings.readAll().idleLockMinutes, 0u);
    VaultSettings s;
    s.idleLockMinutes = 12;
    settings.writeAll(s);
    EXPECT_EQ(vault->readDword("IdleLock"), 12u);
    EXPECT_EQ(settings.readAll().idleLockMinutes, 12u);
}

TEST_F(Settings, FolderRules) {
    struct Case {
        std::string stored, shellFavorites, expected;
    };
    // An empty text or one holding %USERPROFILE% gives way to the shell's Favorites folder. A
    // closing backslash is added only where it is missing, while "Not Found" and an empty result
    // stay bare.
    const std::vector<Case> ie = {
        {"", "C:\\Users\\me\\Favorites", "C:\\Users\\me\\Favorites\\"},
        {"%USERPROFILE%\\Favorites", "C:\\Fav\\", "C:\\Fav\\"},
        {"D:\\Mine", "C:\\Fav", "D:\\Mine\\"},
        {"D:\\Mine\\", "C:\\Fav", "D:\\Mine\\"},
        {"Not Found", "C:\\Fav", "Not Found"},
        {"", "", ""},
    };
    for (const Case& c : ie) {
        // Each case gets its own registry, since a Favorites value left by an earlier case would
        // spoil the last one, which needs none.
        MemoryRegistry r;
        MemoryFileSystem f;
        r.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("IEPath", c.stored);
        if (!c.shellFavorites.empty())
            r.openKey(RootKey::CurrentUser, kShellFoldersKey, true)->writeString("Favorites", c.shellFavorites);
        EXPECT_EQ(SettingsStore(r, f).readAll().ieFolder, c.expected) << c.stored;
    }
}

TEST_F(Settings, NetscapeFolderDefaultsToTheLaterFolderThatExists) {
    EXPECT_EQ(settings.readAll().netscapeFolder, "");
    files.addFolder("C:\\Program Files\\Netscape\\Users");
    EXPECT_EQ(settings.readAll().netscapeFolder, "C:\\program files\\netscape\\users\\");
    // With both folders present, users50 wins. The result keeps the lower-case spelling although
    // the folder was added in capitals, so the lookup ignores case.
    files.addFolder("C:\\PROGRAM FILES\\NETSCAPE\\USERS50");
    EXPECT_EQ(settings.readAll().netscapeFolder, "C:\\program files\\netscape\\users50\\");
    // A stored path wins over the folders found, and E:\ns was never added to files, so it need
    // not exist.
    setText(kVaultKey, "NetscapePath", "E:\\ns");
    EXPECT_EQ(settings.readAll().netscapeFolder, "E:\\ns\\");
    setText(kVaultKey, "NetscapePath", "Not Found");
    EXPECT_EQ(settings.readAll().netscapeFolder, "Not Found");
}

TEST_F(Settings, FontSizeIsDecimalTextOrEight) {
    // The whole text must be digits: "12pt" gives 8, not 12.
    for (auto [text, size] : std::vector<std::pair<std::string, int>>{
             {"10", 10}, {"14", 14}, {"12pt", 8}, {"", 8}, {"-3", 8}, {"abc", 8}}) {
        setText(kVaultKey, "FontSize", text);
        EXPECT_EQ(settings.readFontSize(), size) << text;
    }
    settings.writeFontSize(12);
    // Unlike the clipboard and idle times, the font size is stored as text.
    EXPECT_EQ(reg.openKey(RootKey::CurrentUser, kVaultKey, false)->readString("FontSize"), "12");
}

TEST_F(Settings, StartupCommandIsTheQuotedPathAndSlashS) {
    settings.writeStartupCommand("C:\\Program Files\\Quillory\\qlvault.exe");
    EXPECT_EQ(settings.readStartupCommand(), "\"C:\\Program Files\\Quillory\\qlvault.exe\" /S");
    settings.removeStartupCommand();
    EXPECT_EQ(settings.readStartupCommand(), "");
}

TEST_F(Settings, TheDefaultLoginPasswordIsASetting) {
    setText(kVaultKey, "LoginDefault", "another");
    EXPECT_EQ(settings.readAll().defaultLoginPassword, "another");
}

} // namespace
} // namespace ql
