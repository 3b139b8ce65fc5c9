#include "settings.h"

#include "store.h"

#include <charconv>

namespace ql {
namespace {

bool readBool(RegistryKey* key, const char* name, bool fallback) {
    if (!key) return fallback;
    auto v = key->readDword(name);
    return v ? *v != 0 : fallback;
}

std::string readText(RegistryKey* key, const char* name) {
    return key ? key->readString(name).value_or("") : "";
}

} // namespace

std::string SettingsStore::withTrailingBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder != kNotFound) folder += '\\';
    return folder;
}

VaultSettings SettingsStore::readAll() {
    VaultSettings s;
    auto vault = reg_.openKey(RootKey::CurrentUser, kVaultKey, false);

    s.ieFolder = readText(vault.get(), "IEPath");
    if (s.ieFolder.empty() || s.ieFolder[0] == '%') {
        auto shell = reg_.openKey(RootKey::CurrentUser, kShellFoldersKey, false);
        s.ieFolder = readText(shell.get(), "Favorites");
    }
    s.ieFolder = withTrailingBackslash(s.ieFolder);

    s.netscapeFolder = readText(vault.get(), "NetscapePath");
    if (s.netscapeFolder.empty()) {
        for (const char* candidate : {"C:\\program files\\netscape\\users", "C:\\program files\\netscape\\users50"})
            if (files_.folderExists(candidate)) s.netscapeFolder = candidate; // the later one wins
    }
    s.netscapeFolder = withTrailingBackslash(s.netscapeFolder);
    s.installDir = readText(vault.get(), "Installdir");

    s.messages = readBool(vault.get(), "Messages", true);
    if (auto key = readText(vault.get(), "ActivateKey"); !key.empty()) s.activateKey = key;
    s.defBrowser = readText(vault.get(), "DefBrowser");
    if (auto key = readText(vault.get(), "FavoriteKey"); !key.empty()) s.favoriteKey = key;
    s.autoHide = readBool(vault.get(), "AutoHide", false);
    s.icon = readBool(vault.get(), "Icon", false);
    s.keepPass = readBool(vault.get(), "KeepPass", true);
    s.showUser = readBool(vault.get(), "ShowUser", true);
    if (auto login = readText(vault.get(), "LoginDefault"); !login.empty()) s.defaultLoginPassword = login;
    return s;
}

void SettingsStore::writeAll(const VaultSettings& s) {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVaultKey, true);
    vault->writeString("ActivateKey", s.activateKey);
    vault->writeString("FavoriteKey", s.favoriteKey);
    vault->writeString("DefBrowser", s.defBrowser);
    vault->writeString("IEPath", s.ieFolder);
    vault->writeString("NetscapePath", s.netscapeFolder);
    vault->writeDword("Messages", s.messages);
    vault->writeDword("AutoHide", s.autoHide);
    vault->writeDword("Icon", s.icon);
    vault->writeDword("KeepPass", s.keepPass);
    vault->writeDword("ShowUser", s.showUser);
}

int SettingsStore::readFontSize() {
    std::unique_ptr<RegistryKey> vault;
    try {
        vault = reg_.openKey(RootKey::CurrentUser, kVaultKey, true);
    } catch (const RegistryError&) {
        return 8;
    }
    std::string text = vault->readString("FontSize").value_or("");
    int size = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || size <= 0) return 8;
    return size;
}

void SettingsStore::writeFontSize(int size) {
    reg_.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString("FontSize", std::to_string(size));
}

std::string SettingsStore::readStartupCommand() {
    auto run = reg_.openKey(RootKey::CurrentUser, kRunKey, false);
    return readText(run.get(), kRunValue);
}

void SettingsStore::writeStartupCommand(const std::string& programPath) {
    // Quoted, so that a path with blanks cannot be read as another program followed by arguments.
    reg_.openKey(RootKey::CurrentUser, kRunKey, true)->writeString(kRunValue, "\"" + programPath + "\" /S");
}

void SettingsStore::removeStartupCommand() {
    if (auto run = reg_.openKey(RootKey::CurrentUser, kRunKey, false)) run->deleteValue(kRunValue);
}

} // namespace ql
