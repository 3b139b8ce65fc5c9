#include "store.h"

#include "scrambler.h"

#include <platform/text.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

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

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string lastName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// The values of one store key in the order they are written: each sealed value gets the number it
// wishes for (its row) or the next one free after the one before, around the names of the kept
// values; then all in name order, the order in which Wine lists them, as Windows lists write order.
std::vector<StoredValue> numberedValues(const char* prefix, std::vector<std::pair<std::size_t, std::string>> sealed,
                                        const std::vector<StoredValue>& kept) {
    std::unordered_set<std::string> taken;
    for (const StoredValue& v : kept) taken.insert(lower(v.name));
    const std::size_t limit = (sealed.empty() ? 0 : sealed.back().first + 1) + kept.size();
    const int width = digitsFor(limit);
    std::vector<StoredValue> out;
    out.reserve(sealed.size() + kept.size());
    std::size_t next = 0;
    for (auto& [wished, data] : sealed) {
        std::size_t number = std::max(wished, next);
        std::string name = numbered(prefix, number, width);
        while (taken.count(lower(name))) name = numbered(prefix, ++number, width);
        next = number + 1;
        out.push_back({std::move(name), std::move(data)});
    }
    if (kept.empty()) return out;
    out.insert(out.end(), kept.begin(), kept.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const StoredValue& a, const StoredValue& b) { return lower(a.name) < lower(b.name); });
    return out;
}

} // namespace

void sortGroupNames(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
}

void BookmarkStore::completeSwap() {
    for (const std::string& live : {kBookmarks, kGroups}) {
        std::string staged = live + kStagingSuffix;
        if (!reg_.keyExists(RootKey::CurrentUser, staged)) continue;
        reg_.deleteKey(RootKey::CurrentUser, live);
        reg_.renameKey(RootKey::CurrentUser, staged, lastName(live));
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
    if (!vault) return "";
    if (vault->readDword("SaveCommitted").value_or(0) != 0)
        if (auto next = vault->readString("PasswordNew")) return *next;
    return vault->readString("Password").value_or("");
}

void BookmarkStore::writeVerifier(const std::string& verifier) {
    reg_.openKey(RootKey::CurrentUser, kVault, true)->writeString("Password", verifier);
}

void BookmarkStore::save(const VaultKey& key, const StoreContents& contents, const std::string* newVerifier,
                         bool* committed) {
    recoverInterruptedSave();
    ValueCipher cipher(key);
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    if (newVerifier) vault->writeString("PasswordNew", *newVerifier);
    auto writeStaged = [this](const std::string& live, const std::vector<StoredValue>& values) {
        auto k = reg_.openKey(RootKey::CurrentUser, live + kStagingSuffix, true);
        for (const StoredValue& v : values) k->writeString(v.name, v.data);
        // On disk before the commit mark can be: the flush writes the whole hive, "PasswordNew" included.
        k->flush();
    };
    std::vector<std::pair<std::size_t, std::string>> bookmarks;
    bookmarks.reserve(contents.bookmarks.size());
    for (std::size_t n = 0; n < contents.bookmarks.size(); ++n)
        bookmarks.emplace_back(n, cipher.seal("Favorite", recordText(contents.bookmarks[n])));
    writeStaged(kBookmarks, numberedValues("Favorite", std::move(bookmarks), contents.keptBookmarks));
    std::vector<std::pair<std::size_t, std::string>> groups;
    for (std::size_t n = 0; n < contents.groupRows.size(); ++n)
        if (!isBuiltInGroup(contents.groupRows[n])) groups.emplace_back(n, cipher.seal("Group", contents.groupRows[n]));
    writeStaged(kGroups, numberedValues("Group", std::move(groups), contents.keptGroups));
    vault->writeDword("SaveCommitted", 1);
    if (committed) *committed = true;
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

LoadResult BookmarkStore::loadWith(const std::function<std::optional<Bookmark>(const std::string&)>& openBookmark,
                                   const std::function<std::optional<std::string>(const std::string&)>& openGroup) {
    LoadResult result;
    auto notText = [](const std::string& key, const std::string& name) {
        return RegistryError("The value '" + name + "' of " + key + " is not text");
    };
    try {
        auto bookmarks = reg_.openKey(RootKey::CurrentUser, kBookmarks, true);
        bookmarks->forEachValue([&](const std::string& name, const std::optional<std::string>& data) {
            if (!data) throw notText(kBookmarks, name);
            if (auto b = openBookmark(*data))
                result.bookmarks.push_back(std::move(*b));
            else
                result.keptBookmarks.push_back({name, *data});
        });
        auto groups = reg_.openKey(RootKey::CurrentUser, kGroups, true);
        groups->forEachValue([&](const std::string& name, const std::optional<std::string>& data) {
            if (!data) throw notText(kGroups, name);
            if (auto group = openGroup(*data)) {
                if (!group->empty()) result.groups.push_back(std::move(*group)); // an empty name is no group
            } else {
                result.keptGroups.push_back({name, *data});
            }
        });
    } catch (const RegistryError& e) {
        result.failure = e.what();
    }
    return result;
}

LoadResult BookmarkStore::load(const VaultKey& key) {
    ValueCipher cipher(key);
    return loadWith(
        [&cipher](const std::string& data) -> std::optional<Bookmark> {
            std::optional<std::string> plain = cipher.open("Favorite", data);
            return plain ? parseRecord(*plain) : std::nullopt;
        },
        [&cipher](const std::string& data) { return cipher.open("Group", data); });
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

// The earlier versions scrambled bytes in the system's code page, and the registry gives them back as
// text: turned back into those bytes, they unscramble exactly. The password is typed in UTF-8, so it
// is turned into the same code page, and the plain text read back into UTF-8.
std::optional<char> BookmarkStore::legacyMarker(std::string_view oldVerifier, std::string_view password) {
    const std::string key = utf8ToSystemCodePage(password), verifier = utf8ToSystemCodePage(oldVerifier);
    if (key.empty() || verifier.size() != key.size() + 1) return std::nullopt;
    std::string plain = unscrambleBytes(verifier, key);
    if (std::string_view(plain).substr(1) != key) return std::nullopt;
    return plain[0];
}

namespace {
// An empty result is the old scrambler's only failure signal.
std::optional<std::string> openLegacy(std::string_view data, const std::string& key, char marker) {
    const std::string plain = unscrambletext(utf8ToSystemCodePage(data), key, marker);
    if (plain.empty()) return std::nullopt;
    return systemCodePageToUtf8(plain);
}
} // namespace

LoadResult BookmarkStore::loadLegacy(const std::string& oldVerifier, char marker) {
    const std::string key = utf8ToSystemCodePage(oldVerifier);
    return loadWith(
        [&](const std::string& data) -> std::optional<Bookmark> {
            const std::optional<std::string> plain = openLegacy(data, key, marker);
            return plain ? parseLegacyRecord(*plain) : std::nullopt;
        },
        [&](const std::string& data) { return openLegacy(data, key, marker); });
}

std::optional<std::string> BookmarkStore::readLegacyLastGroup(const std::string& oldVerifier, char marker) {
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    auto value = zov ? zov->readString("Lug") : std::nullopt;
    if (!value) return std::nullopt;
    return openLegacy(*value, utf8ToSystemCodePage(oldVerifier), marker);
}

std::optional<std::string> BookmarkStore::setAsideStoredValues() {
    // Every value of a key, read before anything changes: one that is not text could not be copied
    // exactly, so it stops the first run while the store is still whole.
    auto valuesOf = [this](const std::string& path) {
        std::vector<StoredValue> values;
        if (auto k = reg_.openKey(RootKey::CurrentUser, path, false))
            k->forEachValue([&](const std::string& name, const std::optional<std::string>& data) {
                if (!data) throw RegistryError("The value '" + name + "' of " + path + " is not text");
                values.push_back({name, *data});
            });
        return values;
    };
    const std::vector<StoredValue> bookmarks = valuesOf(kBookmarks), groups = valuesOf(kGroups);
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    const std::optional<std::string> lug = zov ? zov->readString("Lug") : std::nullopt;
    if (bookmarks.empty() && groups.empty() && !lug) return std::nullopt;

    int n = 1;
    while (reg_.keyExists(RootKey::CurrentUser, kVault + "\\Set aside " + std::to_string(n))) ++n;
    const std::string aside = kVault + "\\Set aside " + std::to_string(n);
    // Copies first, in enumeration order, then the originals go: an interruption leaves the store where
    // it was, and the next first run sets it aside again, whole.
    {
        auto target = reg_.openKey(RootKey::CurrentUser, aside, true);
        auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
        target->writeString("Password", vault->readString("Password").value_or(""));
        if (lug) target->writeString("Lug", *lug);
        for (const auto& [live, values] : {std::pair{&kBookmarks, &bookmarks}, std::pair{&kGroups, &groups}}) {
            auto copy = reg_.openKey(RootKey::CurrentUser, aside + "\\" + lastName(*live), true);
            for (const StoredValue& v : *values) copy->writeString(v.name, v.data);
            copy->flush();
        }
    }
    reg_.deleteKey(RootKey::CurrentUser, kBookmarks);
    reg_.deleteKey(RootKey::CurrentUser, kGroups);
    if (lug) zov->deleteValue("Lug");
    return lastName(aside);
}

} // namespace ql
