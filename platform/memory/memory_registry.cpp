/*
 * Keeps registry keys in one sorted map from folded full path to key, where a subkey is simply a
 * longer path. Each key keeps its values in order of making, an index from folded name to
 * position, and its path in the letter case it was made with. Handles from openKey store the path
 * and look the key up on each call, so they hold no pointer into the map. Changes pass through
 * countWrite before they touch anything, which lets a chosen write fail with the registry
 * unchanged.
 */
#include "memory_registry.h"

#include <platform/text.h>

#include <algorithm>

namespace ql {
namespace {

// Names ignore case as the registry's do.
std::string folded(std::string_view s) { return portable_text::upperCased(s); }

// Inner backslashes stay; a path of nothing but backslashes becomes empty.
std::string trimSlashes(const std::string& path) {
    std::size_t b = path.find_first_not_of('\\');
    std::size_t e = path.find_last_not_of('\\');
    return b == std::string::npos ? std::string() : path.substr(b, e - b + 1);
}

// A handle that refers to the registry without owning it, so the registry must outlive it.
class MemoryKey final : public RegistryKey {
public:
    MemoryKey(MemoryRegistry& reg, std::string path) : reg_(reg), path_(std::move(path)) {}

    // A DWORD under this name reads as nullopt, just like a missing value; readDword does the same
    // with text.
    std::optional<std::string> readString(const std::string& name) override {
        const MemoryRegistry::Value* v = find(name);
        if (!v || v->isDword) return std::nullopt;
        return v->text;
    }
    std::optional<std::uint32_t> readDword(const std::string& name) override {
        const MemoryRegistry::Value* v = find(name);
        if (!v || !v->isDword) return std::nullopt;
        return v->number;
    }
    void writeString(const std::string& name, std::string_view value) override {
        // Counted first: if this throws, the old value is still in place.
        reg_.countWrite("Failed to set data for '" + name + "'");
        set(name).text = std::string(value);
    }
    void writeDword(const std::string& name, std::uint32_t value) override {
        reg_.countWrite("Failed to set data for '" + name + "'");
        // set hands back a blank value, so the kind has to be marked here, while writeString
        // relies on the blank one being text.
        MemoryRegistry::Value& v = set(name);
        v.isDword = true;
        v.number = value;
    }
    void deleteValue(const std::string& name) override {
        // Counted even when the value turns out to be missing.
        reg_.countWrite("Failed to delete value '" + name + "'");
        MemoryRegistry::Key& key = reg_.keyAt(path_);
        auto it = key.index.find(folded(name));
        if (it == key.index.end()) return;
        key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(it->second));
        // Later values have moved down by one, so the index is rebuilt: after deleting b from a,
        // b, c, the position of c goes from 2 to 1.
        key.index.clear();
        for (std::size_t i = 0; i < key.values.size(); ++i) key.index[folded(key.values[i].first)] = i;
    }
    std::size_t valueCount() override { return existing().values.size(); }
    void
    forEachValue(const std::function<void(const std::string&, const std::optional<std::string>&)>& visit) override {
        // Taken once per listing. With 2, two values are visited and the error comes in place of
        // the third.
        const std::optional<std::size_t> failAfter = reg_.takeListingFailure();
        // Copy first: a visitor may change the key.
        std::vector<std::pair<std::string, MemoryRegistry::Value>> values = existing().values;
        std::size_t passed = 0;
        for (const auto& [name, v] : values) {
            if (failAfter && passed++ == *failAfter) throw RegistryError("Failed to read the values of " + path_, 1);
            // A DWORD reaches the visitor as a name without text.
            visit(name, v.isDword ? std::nullopt : std::optional<std::string>(v.text));
        }
        // With a failure after 5 and only 3 values, all 3 are visited and the listing still fails.
        if (failAfter) throw RegistryError("Failed to read the values of " + path_, 1); // fewer values than that
    }
    void flush() override { reg_.countWrite("Failed to flush key " + path_); }

private:
    // The key itself, for a listing: one deleted under this handle fails, as in the real registry.
    MemoryRegistry::Key& existing() {
        if (!reg_.hasKey(path_))
            throw RegistryError("Failed to read the values of " + path_ + " (the key is gone)", 1018);
        return reg_.keyAt(path_);
    }
    // The pointer is into the values vector, so it holds only until a value is added or removed.
    const MemoryRegistry::Value* find(const std::string& name) {
        MemoryRegistry::Key& key = reg_.keyAt(path_);
        auto it = key.index.find(folded(name));
        return it == key.index.end() ? nullptr : &key.values[it->second].second;
    }
    MemoryRegistry::Value& set(const std::string& name) {
        MemoryRegistry::Key& key = reg_.keyAt(path_);
        // The size before adding is the position that emplace_back fills next, so index and vector
        // agree.
        auto [it, added] = key.index.try_emplace(folded(name), key.values.size());
        if (added) key.values.emplace_back(name, MemoryRegistry::Value{});
        MemoryRegistry::Value& v = key.values[it->second].second;
        // Clears the old number, text and kind. An overwritten value keeps its position and the
        // spelling of its first writing.
        v = MemoryRegistry::Value{};
        return v;
    }

    MemoryRegistry& reg_;
    std::string path_;
};

} // namespace

std::string MemoryRegistry::casedPath(RootKey root, const std::string& path) {
    // Indexed by the value of RootKey, so the order here must follow that type's.
    static const char* const roots[] = {"HKCU", "HKLM", "HKCR"};
    std::string p = trimSlashes(path);
    return std::string(roots[static_cast<int>(root)]) + (p.empty() ? "" : "\\" + p);
}

// The map's key form: two paths that differ only in letter case or outer backslashes name the same
// key.
std::string MemoryRegistry::fullPath(RootKey root, const std::string& path) { return folded(casedPath(root, path)); }

// Called before each change is made. With failAt_ at 3 and failCount_ at 2, writes 3 and 4 throw:
// the first moves failAt_ to 4, the second clears it. The journal and the count include the failed
// ones.
void MemoryRegistry::countWrite(const std::string& what) {
    journal_.push_back(what);
    std::size_t n = writes_++;
    if (failAt_ && *failAt_ == n) {
        if (--failCount_ > 0)
            ++*failAt_;
        else
            failAt_.reset();
        throw RegistryError(what);
    }
}

std::unique_ptr<RegistryKey> MemoryRegistry::openKey(RootKey root, const std::string& path, bool create) {
    std::string full = fullPath(root, path);
    if (!keys_.count(full)) {
        if (!create) return nullptr;
        // One write, however many parents are made along with the key; opening an existing key
        // counts none.
        countWrite("Failed to create key " + path);
        // Parents exist whenever a child does, as in the real registry. Folding keeps the backslashes
        // where they are, so the cased path's parts stand beside the folded ones.
        const std::string cased = casedPath(root, path);
        auto make = [&](std::size_t foldedEnd, std::size_t casedEnd) {
            Key& k = keys_[full.substr(0, foldedEnd)];
            // Only a key made just now has an empty path, so existing parents keep their letter
            // case.
            if (k.path.empty()) k.path = cased.substr(0, casedEnd);
        };
        // For "Software\Ql" under HKCU this makes "HKCU" and "HKCU\SOFTWARE"; the call after the
        // loop makes the key itself.
        for (std::size_t f = full.find('\\'), c = cased.find('\\'); f != std::string::npos;
             f = full.find('\\', f + 1), c = cased.find('\\', c + 1))
            make(f, c);
        make(full.size(), cased.size());
    }
    return std::make_unique<MemoryKey>(*this, full);
}

bool MemoryRegistry::keyExists(RootKey root, const std::string& path) { return keys_.count(fullPath(root, path)) > 0; }

void MemoryRegistry::deleteKey(RootKey root, const std::string& path) {
    std::string full = fullPath(root, path);
    // A missing key is no error and counts as no write.
    if (!keys_.count(full)) return;
    countWrite("Failed to delete key " + path);
    // Keys sharing the prefix stand together in the sorted map, but not all are subkeys: "HKCU\AB"
    // sorts between "HKCU\A" and "HKCU\A\X". It is stepped over, since stopping there would leave
    // "HKCU\A\X" behind.
    for (auto it = keys_.lower_bound(full); it != keys_.end() && it->first.compare(0, full.size(), full) == 0;) {
        if (it->first.size() == full.size() || it->first[full.size()] == '\\')
            it = keys_.erase(it);
        else
            ++it;
    }
}

void MemoryRegistry::renameKey(RootKey root, const std::string& path, const std::string& newName) {
    std::string full = fullPath(root, path);
    std::string parent = full.substr(0, full.rfind('\\'));
    std::string target = parent + "\\" + folded(newName);
    // Refused before counting, so a rename that cannot work uses up no write number.
    if (!keys_.count(full) || keys_.count(target)) throw RegistryError("Failed to rename key " + path);
    countWrite("Failed to rename key " + path);
    const std::string oldCased = keys_[full].path;
    const std::string renamedCased = oldCased.substr(0, oldCased.rfind('\\') + 1) + newName;
    // Gathered apart, because keys put straight into keys_ could be met again by the loop.
    std::map<std::string, Key> moved;
    for (auto it = keys_.begin(); it != keys_.end();) {
        const std::string& k = it->first;
        if (k.compare(0, full.size(), full) == 0 && (k.size() == full.size() || k[full.size()] == '\\')) {
            // k refers to the node's own key, so it is used up before the erase. Renaming A to B
            // turns "A\X" into "B" plus "\X".
            Key& key = moved[target + k.substr(full.size())] = std::move(it->second);
            key.path = renamedCased + key.path.substr(oldCased.size());
            it = keys_.erase(it);
        } else {
            ++it;
        }
    }
    // merge leaves behind keys already present; the target was checked to be absent, and parents
    // exist whenever a child does, so nothing clashes.
    keys_.merge(moved);
}

// Looks up without making the key, unlike operator[].
const MemoryRegistry::Key* MemoryRegistry::findKey(RootKey root, const std::string& path) const {
    auto it = keys_.find(fullPath(root, path));
    return it == keys_.end() ? nullptr : &it->second;
}

std::vector<std::string> MemoryRegistry::valueNames(RootKey root, const std::string& path) const {
    std::vector<std::string> names;
    if (const Key* k = findKey(root, path))
        for (const auto& v : k->values) names.push_back(v.first);
    return names;
}

// Every key below the root at any depth, sorted by folded path and given with its own letter case:
// "HKCU\Software\Ql" comes back as "Software\Ql". The root itself is left out.
std::vector<std::string> MemoryRegistry::subkeyPaths(RootKey root) const {
    std::string prefix = fullPath(root, "");
    std::vector<std::string> out;
    for (const auto& [k, v] : keys_)
        if (k.size() > prefix.size() && k.compare(0, prefix.size(), prefix) == 0)
            out.push_back(v.path.substr(v.path.find('\\') + 1));
    return out;
}

// One "name=text" line per value, for searching in one go; a DWORD shows an empty text.
std::string MemoryRegistry::everyText(RootKey root) const {
    std::string all;
    for (const std::string& path : subkeyPaths(root))
        if (const Key* k = findKey(root, path))
            for (const auto& [name, value] : k->values) all += name + "=" + value.text + "\n";
    return all;
}

} // namespace ql
