/*
 * Finds bookmark files by walking whole drives, derives a profile name from each path and keeps
 * the result in the registry. SeekNetscapeBookmarkFiles drives the work: it takes the drives from
 * the registered installs, or asks the user when there are none, adds the caller's drives, and
 * searches them one after another. Results replace the caller's lists only when all drives are
 * done, so a stopped search loses nothing. Throughout, names[k] belongs to files[k], and code that
 * adds to one list must add to the other.
 */
#include "netscape_profiles.h"

#include "import_settings.h"

#include <algorithm>
#include <charconv>

namespace ql {
namespace {

// The tests create these keys without the leading backslash, so both spellings have to open the
// same key.
constexpr const char* kAppPathsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscp6.exe";
constexpr const char* kNetscape6Key = "\\Software\\Netscape\\Netscape 6";

// Changes ASCII letters only and does not depend on the locale. Other bytes stay as they are, so
// the length and any multi-byte characters are kept.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The drive of a path, "C:" from "c:\...": the letter in upper case, so that one drive is one text.
std::string driveOf(std::string_view path) {
    std::string d(path.substr(0, 2));
    if (!d.empty() && d[0] >= 'a' && d[0] <= 'z') d[0] = static_cast<char>(d[0] - 'a' + 'A');
    return d;
}

// Keeps the order of first appearance. The comparison is exact, so "d:" and "D:" would be two
// items; driveOf settles the letter case beforehand.
void addOnce(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Paths shorter than two characters give no drive, for example the empty path that
// LoadCachedProfiles stores for a value that is no text.
std::vector<std::string> drivesOf(const std::vector<std::string>& paths) {
    std::vector<std::string> drives;
    for (const std::string& p : paths)
        if (p.size() >= 2) addOnce(drives, driveOf(p));
    return drives;
}

// "12. john" gives "john"; a name without a position in front stays as it is.
std::string withoutPosition(const std::string& name) {
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // For "12. john" digits is 2, the two characters there are ". ", and the name starts at 4.
    // Only one position is removed, so a profile really called "1. x", cached as "1. 1. x", comes
    // back whole.
    if (digits > 0 && name.compare(digits, 2, ". ") == 0) return name.substr(digits + 2);
    return name;
}

} // namespace

std::optional<std::string> profileNameOfPath(std::string_view path) {
    // Lowering the case first makes the tests below, and the search for ".slt", independent of how
    // the path is written.
    std::string p = asciiLower(path);
    // These texts are looked for anywhere in the path, not as whole folder names: a folder
    // "golden-eye" also contains "en-" and rules the file out.
    for (const char* foreign : {"desktop", "program files\\opera", "en-"})
        if (p.find(foreign) != std::string::npos) return std::nullopt;
    // A Netscape 6 profile keeps its file in a folder "<random>.slt" inside the profile's folder.
    if (const std::size_t slt = p.find(".slt\\"); slt != std::string::npos) p.resize(slt + 1);
    // The name lies between the last two backslashes. For "c:\x\default\ab.slt\b.html" the path
    // was cut to "c:\x\default\ab.", so the last backslash is the one after "default".
    const std::size_t last = p.rfind('\\');
    if (last == std::string::npos) return p;
    // With last at 0, last - 1 would wrap round and search the whole text again. When there is no
    // earlier backslash the name starts at 0, so "c:\bookmark.htm" gives "c:".
    const std::size_t before = last == 0 ? std::string::npos : p.rfind('\\', last - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    return p.substr(start, last - start);
}

Netscape6Install FindNetscape6Drives(Registry& registry, RegistrySubkeys& subkeys, Folders& folders) {
    Netscape6Install found;
    bool textRead = false; // a non-empty path was read from the registry
    if (auto key = registry.openKey(RootKey::LocalMachine, kAppPathsKey, false)) {
        const std::string program = key->readString("").value_or("");
        textRead = !program.empty();
        if (textRead && folders.exists(program)) {
            std::string folder = program;
            // 12 is the length of "\Netscp6.exe": "e:\NS\Netscp6.exe" leaves "e:\NS", without the
            // trailing backslash that the folders read below have.
            if (const std::size_t at = folder.find("\\Netscp6.exe"); at != std::string::npos) folder.erase(at, 12);
            found.installFolders.push_back(folder);
        }
    }
    if (const auto versions = subkeys.subkeyNames(RootKey::LocalMachine, kNetscape6Key)) {
        for (const std::string& version : *versions) {
            if (auto main = registry.openKey(RootKey::LocalMachine,
                                             std::string(kNetscape6Key) + "\\" + version + "\\Main", false)) {
                const std::string folder = main->readString("Install Directory").value_or("");
                if (!folder.empty()) {
                    textRead = true;
                    // No separator is added, since "Install Directory" already ends in a
                    // backslash.
                    if (folders.exists(folder + "Netscp6.exe")) found.installFolders.push_back(folder);
                }
            }
            // Tested at the end of the pass, so a path read from "App Paths" still lets one
            // version be looked at. A version without a "Main" key leaves textRead as it was.
            if (textRead) break;
        }
    }
    found.drives = drivesOf(found.installFolders);
    return found;
}

ProfileSearch SeekNetscapeBookmarkFiles(Registry& registry, RegistrySubkeys& subkeys, Folders& folders,
                                        NetscapeProfiles& profiles, const std::function<bool(const std::string&)>& ask,
                                        const FileSearchControl& control) {
    const Netscape6Install install = FindNetscape6Drives(registry, subkeys, folders);
    std::vector<std::string> drives = install.drives;
    if (install.installFolders.empty()) {
        if (!ask(kNetscapeNotRegisteredQuestion)) {
            // Declining leaves profiles.drives alone. Saving two empty lists passes the length
            // check and so clears the cached values.
            profiles.names.clear();
            profiles.files.clear();
            SaveCachedProfiles(registry, profiles.names, profiles.files);
            return ProfileSearch::Declined;
        }
        addOnce(drives, "C:");
    }
    for (const std::string& d : profiles.drives) addOnce(drives, d);
    // Set before the search, so the merged list stays with the caller even when the search is
    // stopped. Its order, registered drives first, is also the order of the files found.
    profiles.drives = drives;

    std::vector<std::string> files;
    std::size_t searchedBefore = 0;
    for (const std::string& drive : drives) {
        FileSearchControl perDrive{nullptr, control.stopRequested};
        // Each drive counts its folders from the start, so those of the finished drives are added:
        // after 40 folders on the first drive, 5 on the second are reported as 45. Without a
        // caller's callback the wrapper stays empty too.
        if (control.progress) perDrive.progress = [&](std::size_t n) { control.progress(searchedBefore + n); };
        FileSearchResult result = findFiles(folders, drive + "\\", kNetscapeBookmarkFileNames, perDrive);
        if (result.stopped) return ProfileSearch::Stopped;
        searchedBefore += result.foldersSearched;
        files.insert(files.end(), result.files.begin(), result.files.end());
    }

    profiles.names.clear();
    profiles.files.clear();
    for (std::string& file : files) {
        // A file without a profile name is left out of both lists, which keeps them parallel.
        if (std::optional<std::string> name = profileNameOfPath(file)) {
            profiles.names.push_back(std::move(*name));
            profiles.files.push_back(std::move(file));
        }
    }
    SaveCachedProfiles(registry, profiles.names, profiles.files);
    return ProfileSearch::Done;
}

void SaveCachedProfiles(Registry& registry, const std::vector<std::string>& names,
                        const std::vector<std::string>& files) {
    if (names.size() != files.size()) return;
    auto key = registry.openKey(RootKey::CurrentUser, kProfileCacheKey, true);
    // The names are collected first because deleting values during the enumeration could make it
    // skip some.
    std::vector<std::string> old;
    key->forEachValue([&](const std::string& name, const std::optional<std::string>&) { old.push_back(name); });
    for (const std::string& name : old) key->deleteValue(name);
    // Value names are unique within a key, so the position also keeps apart profiles of the same
    // name, such as "1. adam" and "3. adam".
    for (std::size_t k = 0; k < names.size(); ++k) key->writeString(std::to_string(k + 1) + ". " + names[k], files[k]);
}

std::optional<NetscapeProfiles> LoadCachedProfiles(Registry& registry) {
    auto key = registry.openKey(RootKey::CurrentUser, kProfileCacheKey, false);
    if (!key) return std::nullopt;
    NetscapeProfiles profiles;
    // A value that is no text gets an empty path instead of being skipped, so names and files keep
    // the same length.
    key->forEachValue([&](const std::string& name, const std::optional<std::string>& data) {
        profiles.names.push_back(withoutPosition(name));
        profiles.files.push_back(data.value_or(""));
    });
    // The key outlives a cleared cache, so a key without values has to count as no cache.
    if (profiles.names.empty()) return std::nullopt;
    profiles.drives = drivesOf(profiles.files);
    return profiles;
}

int readNSUserNum(Registry& registry) {
    const std::optional<std::string> text = readImportSetting(registry, "NSUserNum");
    if (!text) return 0;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be the number. "2x" leaves a rest, " 2" fails because from_chars skips
    // no blanks, and a number too large for int sets ec; all give 0. A minus sign is accepted.
    return ec == std::errc() && ptr == end ? value : 0;
}

// The result of the write is dropped, so a failure reported through it does not reach the caller.
void writeNSUserNum(Registry& registry, int row) {
    (void)writeImportSetting(registry, "NSUserNum", std::to_string(row));
}

} // namespace ql
