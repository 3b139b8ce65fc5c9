#include "settings.h"

#include "store.h"

#include <charconv>
#include <variant>

namespace ql {
namespace {

// The vault key's settings, in the order Options writes them. A text that is empty or missing keeps
// its default when keepDefault is set; a flag or number that is missing or not a number always does.
struct Setting {
    const char* name;
    std::variant<std::string VaultSettings::*, bool VaultSettings::*, unsigned VaultSettings::*> member;
    bool writtenByOptions = true;
    bool keepDefault = false;
    std::uint32_t minimum = 0, maximum = 0xFFFFFFFF; // a stored number outside them reads as the default
};
const Setting kSettings[] = {
    {"ActivateKey", &VaultSettings::activateKey, true, true},
    {"FavoriteKey", &VaultSettings::favoriteKey, true, true},
    {"DefBrowser", &VaultSettings::defBrowser},
    {"IEPath", &VaultSettings::ieFolder},
    {"NetscapePath", &VaultSettings::netscapeFolder},
    {"Messages", &VaultSettings::messages},
    {"AutoHide", &VaultSettings::autoHide},
    {"Icon", &VaultSettings::icon},
    {"KeepPass", &VaultSettings::keepPass},
    {"ShowUser", &VaultSettings::showUser},
    {"ClipboardClear", &VaultSettings::clipboardSeconds, true, false, kClipboardSecondsMin, kClipboardSecondsMax},
    {"ShowPasswords", &VaultSettings::showPasswords},
    {"IdleLock", &VaultSettings::idleLockMinutes},
    {"Installdir", &VaultSettings::installDir, false},
    {"LoginDefault", &VaultSettings::defaultLoginPassword, false, true},
};

std::string readText(RegistryKey* key, const char* name) { return key ? key->readString(name).value_or("") : ""; }

} // namespace

std::string SettingsStore::withTrailingBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder != kNotFound) folder += '\\';
    return folder;
}

VaultSettings SettingsStore::readAll() {
    VaultSettings s;
    auto vault = reg_.openKey(RootKey::CurrentUser, kVaultKey, false);
    for (const Setting& setting : kSettings) {
        if (const auto* text = std::get_if<std::string VaultSettings::*>(&setting.member)) {
            std::string value = readText(vault.get(), setting.name);
            if (!value.empty() || !setting.keepDefault) s.*(*text) = std::move(value);
        } else if (auto value = vault ? vault->readDword(setting.name) : std::nullopt) {
            const std::uint32_t number = value.value_or(0); // GCC at -Os takes *value here for uninitialised
            if (const auto* flag = std::get_if<bool VaultSettings::*>(&setting.member))
                s.*(*flag) = number != 0;
            else if (number >= setting.minimum && number <= setting.maximum) // else the default stays
                s.*std::get<unsigned VaultSettings::*>(setting.member) = number;
        }
    }

    // The folders: the shell's favorites folder, or the first Netscape folder found, when none is set.
    if (s.ieFolder.empty() || s.ieFolder[0] == '%') {
        auto shell = reg_.openKey(RootKey::CurrentUser, kShellFoldersKey, false);
        s.ieFolder = readText(shell.get(), "Favorites");
    }
    s.ieFolder = withTrailingBackslash(s.ieFolder);
    if (s.netscapeFolder.empty()) {
        for (const char* candidate : {"C:\\program files\\netscape\\users", "C:\\program files\\netscape\\users50"})
            if (files_.folderExists(candidate)) s.netscapeFolder = candidate; // the later one wins
    }
    s.netscapeFolder = withTrailingBackslash(s.netscapeFolder);
    return s;
}

void SettingsStore::writeAll(const VaultSettings& s) {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVaultKey, true);
    for (const Setting& setting : kSettings) {
        if (!setting.writtenByOptions) continue;
        if (const auto* text = std::get_if<std::string VaultSettings::*>(&setting.member))
            vault->writeString(setting.name, s.*(*text));
        else if (const auto* flag = std::get_if<bool VaultSettings::*>(&setting.member))
            vault->writeDword(setting.name, s.*(*flag));
        else
            vault->writeDword(setting.name, s.*std::get<unsigned VaultSettings::*>(setting.member));
    }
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
