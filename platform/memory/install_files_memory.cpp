/*
 * Keeps files and folders in one flat map, so that install code can run without a disk. A folder
 * holds no list of its children; who lies where is worked out from the keys, which are lower-case
 * paths without a trailing backslash. A journaled change builds its journal text, tests the
 * reasons to refuse, and only then touches the map, so a refused one leaves the entries as they
 * were. Both outcomes pass through log, and the journal's length is the count by which injected
 * finds the change to fail.
 */
#include "install_files_memory.h"

#include <algorithm>
#include <cctype>

namespace ql {

// createFolder needs an existing parent, so without a drive it could make nothing.
MemoryInstallFiles::MemoryInstallFiles() { put("C:", true); }

std::string MemoryInstallFiles::normal(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    while (!p.empty() && p.back() == '\\') p.pop_back();
    return p;
}

// The one form in which paths are compared: "C:/Tools/" and "c:\tools" both give "c:\tools". The
// failing and held sets use it too.
std::string MemoryInstallFiles::key(const std::string& path) {
    std::string k = normal(path);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k;
}

// Expects a key, not a raw path: "c:\a\b" gives "c:\a", and a drive such as "c:" gives an empty
// string.
std::string MemoryInstallFiles::parentKey(const std::string& key) {
    const auto slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// The pointer stays good while other entries come and go, since a map does not move its nodes;
// erasing this entry ends it.
const MemoryInstallFiles::Entry* MemoryInstallFiles::find(const std::string& path) const {
    auto it = entries_.find(key(path));
    return it == entries_.end() ? nullptr : &it->second;
}

// Makes the entry or reuses the one there. A reused entry keeps its contents, attributes and place
// in the order, but takes the spelling of the new path.
MemoryInstallFiles::Entry& MemoryInstallFiles::put(const std::string& path, bool folder) {
    Entry& e = entries_[key(path)];
    // An empty path marks an entry that operator[] has just made, so the number is given once.
    if (e.path.empty()) e.order = made_++;
    e.path = normal(path);
    e.folder = folder;
    return e;
}

bool MemoryInstallFiles::log(const std::string& what, bool done) {
    journal.push_back(done ? what : what + " failed");
    return done;
}

// Must be asked before the change is logged. With 3 journal entries, failChangeAt(2) stores 5, so
// the change that finds 5 entries fails and the choice is cleared.
bool MemoryInstallFiles::injected() {
    if (!failChange_ || *failChange_ != journal.size()) return false;
    failChange_.reset();
    return true;
}

void MemoryInstallFiles::addFolder(const std::string& path) {
    const std::string p = normal(path);
    // For "C:\a\b" this tries "C:" and "C:\a"; folders already there are left alone and keep their
    // spelling.
    for (std::size_t i = p.find('\\'); i != std::string::npos; i = p.find('\\', i + 1))
        if (!find(p.substr(0, i))) put(p.substr(0, i), true);
    put(p, true);
}

// Sets the scene for a test: nothing is journaled, and failing, held and read-only files are not
// considered.
void MemoryInstallFiles::addFile(const std::string& path, std::string contents, unsigned attributes) {
    const std::string p = normal(path);
    addFolder(p.substr(0, p.rfind('\\')));
    Entry& e = put(p, false);
    e.contents = std::move(contents);
    e.attributes = attributes;
}

// Looks past failAt, so a test can still see what a failing file holds; readFile adds that check.
std::optional<std::string> MemoryInstallFiles::contents(const std::string& path) const {
    const Entry* e = find(path);
    if (!e || e->folder) return std::nullopt;
    return e->contents;
}

std::optional<unsigned> MemoryInstallFiles::attributes(const std::string& path) const {
    const Entry* e = find(path);
    if (!e) return std::nullopt;
    return e->attributes;
}

std::vector<std::string> MemoryInstallFiles::below(const std::string& folder) const {
    // The closing backslash keeps "c:\ab" from counting as below "c:\a".
    const std::string prefix = key(folder) + "\\";
    std::vector<const Entry*> found;
    for (const auto& [k, e] : entries_)
        if (k.compare(0, prefix.size(), prefix) == 0) found.push_back(&e);
    // The map runs in key order, so the order of making has to be restored.
    std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const Entry* e : found) names.push_back(e->path);
    return names;
}

// A path chosen by failAt looks missing here, as it does in folderExists.
bool MemoryInstallFiles::fileExists(const std::string& path) {
    const Entry* e = find(path);
    return e && !e->folder && !fails(path);
}

bool MemoryInstallFiles::folderExists(const std::string& path) {
    const Entry* e = find(path);
    return e && e->folder && !fails(path);
}

bool MemoryInstallFiles::createFolder(const std::string& path) {
    const std::string what = "create " + normal(path);
    const Entry* parent = find(parentKey(key(path)));
    // injected stands first so that the chosen change uses up its failure even when another reason
    // would refuse it as well.
    if (injected() || fails(path) || find(path) || !parent || !parent->folder) return log(what, false);
    put(path, true);
    return log(what, true);
}

bool MemoryInstallFiles::removeFolder(const std::string& path) {
    const std::string what = "remove " + normal(path);
    const Entry* e = find(path);
    const std::string k = key(path);
    // Empty means that no key has this folder as its direct parent; deeper entries imply a nearer
    // one.
    const bool empty =
        std::none_of(entries_.begin(), entries_.end(), [&](const auto& entry) { return parentKey(entry.first) == k; });
    if (injected() || fails(path) || !e || !e->folder || !empty || key(current_) == k) return log(what, false);
    entries_.erase(k);
    return log(what, true);
}

// Not a change: it is neither journaled nor counted for failChangeAt.
bool MemoryInstallFiles::setCurrentFolder(const std::string& path) {
    if (fails(path) || !folderExists(path)) return false;
    current_ = path;
    return true;
}

// Clears every attribute, which is how a read-only file becomes deletable.
bool MemoryInstallFiles::setNormalAttributes(const std::string& path) {
    const std::string what = "attributes " + normal(path);
    auto it = entries_.find(key(path));
    if (injected() || fails(path) || it == entries_.end()) return log(what, false);
    it->second.attributes = 0;
    return log(what, true);
}

bool MemoryInstallFiles::deleteFile(const std::string& path) {
    const std::string what = "delete " + normal(path);
    const Entry* e = find(path);
    if (injected() || fails(path) || held(path) || !e || e->folder || (e->attributes & ReadOnly))
        return log(what, false);
    entries_.erase(key(path));
    return log(what, true);
}

bool MemoryInstallFiles::copyFile(const std::string& from, const std::string& to) {
    const std::string what = "copy " + normal(from) + " " + normal(to);
    const Entry* source = find(from);
    const Entry* target = find(to);
    const Entry* parent = find(parentKey(key(to)));
    if (injected() || fails(from) || fails(to) || held(to) || !source || source->folder || !parent || !parent->folder ||
        (target && (target->folder || (target->attributes & ReadOnly))))
        return log(what, false);
    const Entry copy = *source;
    // An existing target keeps its place in the order; a new one goes to the end.
    Entry& e = put(to, false);
    e.contents = copy.contents;
    e.attributes = copy.attributes;
    return log(what, true);
}

void MemoryInstallFiles::move(const std::string& from, const std::string& to) {
    // Copied before the erase, which destroys the entry that find points to.
    const Entry moved = *find(from);
    entries_.erase(key(from));
    Entry& e = put(to, false);
    e.contents = moved.contents;
    e.attributes = moved.attributes;
}

// Refuses an existing target, where replaceFile overwrites one.
bool MemoryInstallFiles::renameFile(const std::string& from, const std::string& to) {
    const std::string what = "rename " + normal(from) + " " + normal(to);
    const Entry* source = find(from);
    const Entry* parent = find(parentKey(key(to)));
    if (injected() || fails(from) || fails(to) || held(from) || !source || source->folder || find(to) || !parent)
        return log(what, false);
    move(from, to);
    return log(what, true);
}

std::optional<std::vector<std::string>> MemoryInstallFiles::ordinaryFiles(const std::string& folder) {
    if (!folderExists(folder)) return std::nullopt;
    const std::string k = key(folder);
    std::vector<const Entry*> found;
    // Only direct children count, and hidden or system files are passed over; read-only ones are
    // listed.
    for (const auto& [entryKey, e] : entries_)
        if (parentKey(entryKey) == k && !e.folder && !(e.attributes & (Hidden | System))) found.push_back(&e);
    std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<std::string> names;
    names.reserve(found.size());
    // Gives the bare name: "C:\a\b.txt" becomes "b.txt".
    for (const Entry* e : found) names.push_back(e->path.substr(e->path.rfind('\\') + 1));
    return names;
}

bool MemoryInstallFiles::writeFile(const std::string& path, const std::string& contents) {
    const std::string what = "write " + normal(path);
    const Entry* e = find(path);
    const Entry* parent = find(parentKey(key(path)));
    if (injected() || fails(path) || held(path) || !parent || !parent->folder ||
        (e && (e->folder || (e->attributes & ReadOnly))))
        return log(what, false);
    // Only the contents change, so a hidden file that is overwritten stays hidden.
    put(path, false).contents = contents;
    return log(what, true);
}

std::optional<std::string> MemoryInstallFiles::readFile(const std::string& path) {
    if (fails(path)) return std::nullopt;
    return contents(path);
}

bool MemoryInstallFiles::replaceFile(const std::string& from, const std::string& to) {
    const std::string what = "replace " + normal(from) + " " + normal(to);
    const Entry* source = find(from);
    const Entry* target = find(to);
    const Entry* parent = find(parentKey(key(to)));
    // Both ends must be free: a held source cannot move away and a held target cannot be
    // overwritten.
    if (injected() || fails(from) || fails(to) || held(from) || held(to) || !source || source->folder || !parent ||
        !parent->folder || (target && (target->folder || (target->attributes & ReadOnly))))
        return log(what, false);
    move(from, to);
    return log(what, true);
}

// A held path with no file there, or one chosen by failAt, is not in use.
bool MemoryInstallFiles::inUse(const std::string& path) { return fileExists(path) && held(path); }

} // namespace ql
