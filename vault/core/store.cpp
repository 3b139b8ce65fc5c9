#include "store.h"

#include "scrambler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace ql {
namespace {

const std::string kVault = kVaultKey;
const std::string kBookmarks = kVault + "\\Bookmarks";
const std::string kGroups = kVault + "\\Groups";
const char* const kStagingSuffix = ".new";

std::string numbered(const char* prefix, std::size_t n, int width) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%0*zu", prefix, width, n);
    return buf;
}

int digitsFor(std::size_t count) {
    int width = 5;
    for (std::size_t limit = 100000; count > limit; limit *= 10) ++width;
    return width;
}

bool isBuiltInGroup(const std::string& row) { return row == "<Default>" || row == "<All>"; }

} // namespace

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

void sortGroupNames(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) < std::tolower(y);
        });
    });
}

void BookmarkStore::completeSwap() {
    for (const std::string& live : {kBookmarks, kGroups}) {
        std::string staged = live + kStagingSuffix;
        if (!reg_.keyExists(RootKey::CurrentUser, staged)) continue;
        reg_.deleteKey(RootKey::CurrentUser, live);
        reg_.renameKey(RootKey::CurrentUser, staged, live.substr(live.rfind('\\') + 1));
    }
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    if (auto verifier = vault->readString("PasswordNew")) {
        vault->writeString("Password", *verifier);
        vault->deleteValue("PasswordNew");
    }
    vault->deleteValue("SaveCommitted");
}

void BookmarkStore::recoverInterruptedSave() {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, false);
    if (!vault) return;
    if (vault->readDword("SaveCommitted").value_or(0) != 0) {
        completeSwap();
        return;
    }
    for (const std::string& live : {kBookmarks, kGroups}) reg_.deleteKey(RootKey::CurrentUser, live + kStagingSuffix);
    if (vault->readString("PasswordNew")) vault->deleteValue("PasswordNew");
}

std::string BookmarkStore::readVerifier() {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, false);
    return vault ? vault->readString("Password").value_or("") : "";
}

void BookmarkStore::writeVerifier(const std::string& verifier) {
    reg_.openKey(RootKey::CurrentUser, kVault, true)->writeString("Password", verifier);
}

void BookmarkStore::save(const VaultKey& key, const StoreContents& contents, const std::string* newVerifier) {
    recoverInterruptedSave();
    ValueCipher cipher(key);
    {
        const std::string staged = kBookmarks + kStagingSuffix;
        auto k = reg_.openKey(RootKey::CurrentUser, staged, true);
        const int width = digitsFor(contents.bookmarks.size());
        for (std::size_t n = 0; n < contents.bookmarks.size(); ++n)
            k->writeString(numbered("Favorite", n, width), cipher.seal("Favorite", recordText(contents.bookmarks[n])));
    }
    {
        const std::string staged = kGroups + kStagingSuffix;
        auto k = reg_.openKey(RootKey::CurrentUser, staged, true);
        const int width = digitsFor(contents.groupRows.size());
        for (std::size_t n = 0; n < contents.groupRows.size(); ++n) {
            if (isBuiltInGroup(contents.groupRows[n])) continue;
            k->writeString(numbered("Group", n, width), cipher.seal("Group", contents.groupRows[n]));
        }
    }
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    if (newVerifier) vault->writeString("PasswordNew", *newVerifier);
    vault->writeDword("SaveCommitted", 1);
    completeSwap();
}

bool BookmarkStore::append(const VaultKey& key, const Bookmark& bookmark) {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, false);
    if (!vault || vault->readDword("SaveCommitted") || reg_.keyExists(RootKey::CurrentUser, kBookmarks + kStagingSuffix))
        return false;
    auto live = reg_.openKey(RootKey::CurrentUser, kBookmarks, false);
    if (!live) return false;
    // Numbered after every stored value (not only those that were read), in the stored names' width,
    // so that the name order, which Wine enumerates by, keeps it last.
    const std::size_t n = live->valueCount();
    const std::string name = numbered("Favorite", n, digitsFor(n));
    if (digitsFor(n + 1) != digitsFor(n) || live->readString(name)) return false;
    live->writeString(name, ValueCipher(key).seal("Favorite", recordText(bookmark)));
    return true;
}

LoadResult BookmarkStore::load(const VaultKey& key) {
    LoadResult result;
    ValueCipher cipher(key);
    auto bookmarks = reg_.openKey(RootKey::CurrentUser, kBookmarks, true);
    bookmarks->forEachValue([&](const std::string&, const std::optional<std::string>& data) {
        if (!result.complete) return;
        std::optional<std::string> plain = data ? cipher.open("Favorite", *data) : std::nullopt;
        if (!plain) {
            result.complete = false;
            return;
        }
        if (auto b = parseRecord(*plain)) result.bookmarks.push_back(std::move(*b));
    });
    if (!result.complete) return result;
    auto groups = reg_.openKey(RootKey::CurrentUser, kGroups, true);
    groups->forEachValue([&](const std::string&, const std::optional<std::string>& data) {
        std::optional<std::string> name = data ? cipher.open("Group", *data) : std::nullopt;
        if (name && !name->empty()) result.groups.push_back(std::move(*name));
    });
    return result;
}

std::optional<std::string> BookmarkStore::readLastGroup(const VaultKey& key) {
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    auto value = zov ? zov->readString("Lug") : std::nullopt;
    if (!value || value->empty()) return std::nullopt;
    return openValue(key, "Lug", *value);
}

void BookmarkStore::writeLastGroup(const VaultKey& key, const std::string& group) {
    reg_.openKey(RootKey::CurrentUser, kZovKey, true)->writeString("Lug", sealValue(key, "Lug", group));
}

std::optional<char> BookmarkStore::legacyMarker(std::string_view oldVerifier, std::string_view password) {
    if (password.empty() || oldVerifier.size() != password.size() + 1) return std::nullopt;
    std::string plain = unscrambleBytes(oldVerifier, password);
    if (std::string_view(plain).substr(1) != password) return std::nullopt;
    return plain[0];
}

LoadResult BookmarkStore::loadLegacy(const std::string& oldVerifier, char marker) {
    LoadResult result;
    auto bookmarks = reg_.openKey(RootKey::CurrentUser, kBookmarks, true);
    bookmarks->forEachValue([&](const std::string&, const std::optional<std::string>& data) {
        if (!result.complete) return;
        std::string plain = data ? unscrambletext(*data, oldVerifier, marker) : std::string();
        if (plain.empty()) {
            result.complete = false;
            return;
        }
        if (auto b = parseLegacyRecord(plain)) result.bookmarks.push_back(std::move(*b));
    });
    if (!result.complete) return result;
    auto groups = reg_.openKey(RootKey::CurrentUser, kGroups, true);
    groups->forEachValue([&](const std::string&, const std::optional<std::string>& data) {
        std::string name = data ? unscrambletext(*data, oldVerifier, marker) : std::string();
        if (!name.empty()) result.groups.push_back(std::move(name));
    });
    return result;
}

std::optional<std::string> BookmarkStore::readLegacyLastGroup(const std::string& oldVerifier, char marker) {
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    auto value = zov ? zov->readString("Lug") : std::nullopt;
    if (!value) return std::nullopt;
    std::string name = unscrambletext(*value, oldVerifier, marker);
    if (name.empty()) return std::nullopt;
    return name;
}

} // namespace ql
