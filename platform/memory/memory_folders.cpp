/*
 * Holds a file system as a tree of nodes under a nameless root whose children are the drives, and
 * lists registry subkeys from the in-memory registry. Paths are cut into parts by split and walked
 * one name at a time, by find to look up and by make to create. Reading, existence checks and
 * replacement first let restorePending finish an interrupted replacement, so asking about a file
 * can rename a node. The setup methods addFile and addFolder ignore the paths given to failAt.
 */
#include "memory_folders.h"
#include "memory_registry.h"

#include <platform/text.h>

#include <algorithm>
#include <cctype>

namespace ql {

// A node owns its children, so erasing one from its parent frees everything below it. The drive's
// name includes its colon.
struct MemoryFolders::Node {
    std::string name;
    bool isFolder = true;
    std::string contents;
    unsigned attributes = 0;
    std::vector<std::unique_ptr<Node>> children; // in the order they were made

    // A plain search in order of making; nullptr when no child has the name in any letter case.
    Node* child(std::string_view n) {
        for (auto& c : children)
            if (equalIgnoringCase(c->name, n)) return c.get();
        return nullptr;
    }
};

namespace {

// "C:\a\b\" and "c:/a/b" give {"C:", "a", "b"}.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last part is taken without a closing separator.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            // Drops empty parts, so doubled, leading and trailing separators do not matter.
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

MemoryFolders::MemoryFolders() : root_(std::make_unique<Node>()) {}
MemoryFolders::~MemoryFolders() = default;

// nullptr for an empty path too, so callers never get the nameless root.
MemoryFolders::Node* MemoryFolders::find(const std::string& path) {
    std::vector<std::string> parts = split(path);
    if (parts.empty()) return nullptr;
    Node* node = root_.get();
    for (const std::string& part : parts) {
        if (!node->isFolder) return nullptr;
        node = node->child(part);
        if (!node) return nullptr;
    }
    return node;
}

// Walks down, making what is missing. Parts before the last become folders, and folder settles the
// kind of the last one only if it is new.
MemoryFolders::Node* MemoryFolders::make(const std::string& path, bool folder) {
    std::vector<std::string> parts = split(path);
    Node* node = root_.get();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        Node* next = node->child(parts[i]);
        if (!next) {
            node->children.push_back(std::make_unique<Node>());
            next = node->children.back().get();
            next->name = parts[i];
            next->isFolder = !last || folder;
        }
        node = next;
    }
    return node;
}

void MemoryFolders::addFile(const std::string& path, std::string contents) {
    // make may return a node that was already there, so its kind and children are set here; its
    // attributes and its place in the listing stay.
    Node* node = make(path, false);
    node->isFolder = false;
    node->children.clear();
    node->contents = std::move(contents);
}

void MemoryFolders::addFolder(const std::string& path) { make(path, true); }

void MemoryFolders::failAt(const std::string& path) { failing_.push_back(path); }

// Does nothing when the path is not found.
void MemoryFolders::setAttributes(const std::string& path, unsigned attributes) {
    if (Node* node = find(path)) node->attributes = attributes;
}

std::optional<unsigned> MemoryFolders::attributes(const std::string& path) {
    Node* node = find(path);
    if (!node) return std::nullopt;
    return node->attributes;
}

// The new file of a replacement that stopped between its renames is whole: it takes its place.
void MemoryFolders::restorePending(const std::string& path) {
    if (find(path)) return;
    Node* pending = find(path + ".ql-new");
    // A folder of the pending name is no replacement, and a path set to fail stays unrestored.
    if (!pending || pending->isFolder || failing(path)) return;
    std::vector<std::string> parts = split(path);
    if (parts.empty()) return;
    // Renaming the node is enough: contents, attributes and place among its siblings go with it.
    // The name takes the letter case of the path asked for.
    pending->name = parts.back();
}

bool MemoryFolders::failing(const std::string& path) {
    // Compared as the paths would be found: the same parts, whatever their case and separators.
    const std::vector<std::string> parts = split(path);
    // "c:/a" therefore matches "C:\A\", but not "C:\A\b": a failing folder does not make its files
    // fail.
    return std::any_of(failing_.begin(), failing_.end(), [&](const std::string& f) {
        const std::vector<std::string> other = split(f);
        return std::equal(parts.begin(), parts.end(), other.begin(), other.end(),
                          [](const std::string& a, const std::string& b) { return equalIgnoringCase(a, b); });
    });
}

std::optional<std::vector<FolderEntry>> MemoryFolders::list(const std::string& folder) {
    // Comes before the checks, so a listing that is refused is counted as well.
    countListing();
    Node* node = find(folder);
    if (!node || !node->isFolder || failing(folder)) return std::nullopt;
    std::vector<FolderEntry> entries;
    entries.reserve(node->children.size());
    for (const auto& c : node->children) entries.push_back({c->name, c->isFolder});
    return entries;
}

std::optional<std::string> MemoryFolders::readFile(const std::string& path) {
    // Must come before find, or a file with only its pending copy left would read as missing.
    restorePending(path);
    Node* node = find(path);
    if (!node || node->isFolder || failing(path)) return std::nullopt;
    return node->contents;
}

// Looks past failAt: a file that cannot be read still exists.
bool MemoryFolders::exists(const std::string& path) {
    restorePending(path);
    return find(path) != nullptr;
}

bool MemoryFolders::readOnly(const std::string& path) {
    Node* node = find(path);
    return node && !node->isFolder && (node->attributes & readOnlyAttribute) != 0;
}

bool MemoryFolders::replaceFile(const std::string& path, const std::string& contents) {
    restorePending(path);
    Node* node = find(path);
    // A missing file is allowed here and gets created; a folder of that name, a failing path or a
    // read-only file is refused.
    if ((node && node->isFolder) || failing(path) || readOnly(path)) return false;
    std::vector<std::string> parts = split(path);
    // A drive and a name are the least a file needs; "C:" alone is refused.
    if (parts.size() < 2) return false;
    parts.pop_back();
    std::string parent;
    for (const std::string& p : parts) parent += p + "\\";
    Node* folder = find(parent);
    if (!folder || !folder->isFolder) return false; // as on Windows, the folder must be there
    addFile(path, contents);
    // The pending name is taken by the new file on its way, so none is left beside it.
    if (Node* pending = find(path + ".ql-new"); pending && !pending->isFolder) deleteFile(path + ".ql-new");
    return true;
}

bool MemoryFolders::deleteFile(const std::string& path) {
    std::vector<std::string> parts = split(path);
    Node* node = find(path);
    if (!node || node->isFolder || failing(path)) return false;
    parts.pop_back();
    Node* parent = root_.get();
    // Every step finds its child, because find has just walked the same parts.
    for (const std::string& p : parts) parent = parent->child(p);
    auto& siblings = parent->children;
    // Matched by address, and sure to be found; the erase frees the node, so it must not be used
    // afterwards.
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == node; }));
    return true;
}

bool MemoryFolders::createFolder(const std::string& path) {
    // A folder already there counts as success, even on a path set to fail; a file of that name is
    // a failure.
    if (Node* node = find(path)) return node->isFolder;
    std::vector<std::string> parts = split(path);
    if (parts.size() < 2 || failing(path)) return false;
    // Never empty, as split keeps no empty parts, so back() below has a character to look at. Only
    // this last name is checked.
    const std::string& name = parts.back();
    // Characters that Windows refuses in a name; a name of dots or ending in a blank or dot is not kept.
    if (name.find_first_of("<>:\"/\\|?*") != std::string::npos || name.back() == ' ' || name.back() == '.')
        return false;
    // Unsigned, so that bytes above 127 are not taken for control characters.
    for (unsigned char c : name)
        if (c < 32) return false;
    parts.pop_back();
    std::string parent;
    for (const std::string& p : parts) parent += p + "\\";
    Node* folder = find(parent);
    if (!folder || !folder->isFolder) return false; // as on Windows, the parent must be there
    make(path, true);
    return true;
}

// Upper-cased and sorted: drives made as "d:" and then "C:" come back as "C:", "D:".
std::vector<std::string> MemoryFolders::drives() {
    std::vector<std::string> out;
    for (const auto& d : root_->children) {
        std::string name = d->name;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::vector<std::string>> MemoryRegistrySubkeys::subkeyNames(RootKey root, const std::string& path) {
    // Tells a missing key, nullopt, from a key without subkeys, an empty list.
    if (!registry_.keyExists(root, path)) return std::nullopt;
    std::string prefix = path;
    while (!prefix.empty() && prefix.front() == '\\') prefix.erase(0, 1);
    while (!prefix.empty() && prefix.back() == '\\') prefix.pop_back();
    prefix = portable_text::upperCased(prefix);
    // The backslash keeps "Software2" out of the subkeys of "Software". An empty path keeps an
    // empty prefix and so lists the top level.
    if (!prefix.empty()) prefix += '\\';
    std::vector<std::string> names;
    for (const std::string& key : registry_.subkeyPaths(root)) {
        // Compared as the registry compares names; given back with the letter case they were made with.
        if (portable_text::upperCased(key).compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = key.substr(prefix.size());
        // Keeps direct children only: below "Software", the key "Software\Ql" gives "Ql", while
        // "Software\Ql\Run" leaves "Ql\Run" and is passed over.
        if (!rest.empty() && rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}

} // namespace ql
