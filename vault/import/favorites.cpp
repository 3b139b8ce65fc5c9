#include "favorites.h"

#include "profile_file.h"

#include <platform/text.h>
#include <platform/utf7.h>

namespace ql {

std::string ReadInternetShortcut(Folders& folders, const std::string& path) {
    std::optional<std::string> bytes = folders.readFile(path);
    if (!bytes) return {};
    return internetShortcutAddress(*bytes);
}

std::string internetShortcutAddress(std::string_view bytes) {
    const std::string text = profileFileText(bytes);
    // UTF-7 takes up to eight characters for one of the text (an astral character in a run of its
    // own): room for the same 2,047 characters as the plain value, to which the address is then cut.
    constexpr std::size_t kUtf7Buffer = kProfileBufferSize * 8;
    const std::string utf7 = ReadProfileString(text, "InternetShortcut.W", "URL", {}, kUtf7Buffer);
    if (std::string exact = decodeUtf7(utf7); !exact.empty()) {
        std::size_t pos = 0;
        for (std::size_t count = 0; pos < exact.size() && count + 1 < kProfileBufferSize; ++count)
            (void)portable_text::nextCodePoint(exact, pos);
        exact.resize(pos);
        return exact;
    }
    return ReadProfileString(text, "InternetShortcut", "URL");
}

std::string GroupOfFavoritePath(std::string_view path) {
    // The pieces are the texts that stand before a backslash; the last one is the file's folder.
    std::size_t pieces = 0, start = 0;
    std::string_view last;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\') continue;
        ++pieces;
        last = path.substr(start, i - start);
        start = i + 1;
    }
    if (pieces <= 2 || last == "Favorites") return {};
    return std::string(last);
}

std::string favoritesFolderText(std::string folder) {
    if (folder != kFolderNotFound && (folder.empty() || folder.back() != '\\')) folder += '\\';
    return folder;
}

std::vector<FavoriteRow> scanFavoritesFolder(Folders& folders, const std::string& folder,
                                             const FileSearchControl& control) {
    std::vector<FavoriteRow> rows;
    for (std::string& path : findFiles(folders, folder, "*.URL", control).files) {
        std::string name = path.substr(path.rfind('\\') + 1);
        name.resize(name.size() >= 4 ? name.size() - 4 : 0);
        rows.push_back({std::move(name), path, GroupOfFavoritePath(path)});
    }
    return rows;
}

ImportCandidate favoriteCandidate(Folders& folders, const FavoriteRow& row, std::size_t id) {
    ImportCandidate c;
    c.id = id;
    c.address = ReadInternetShortcut(folders, row.fileName);
    c.description = row.caption;
    c.group = row.group;
    c.source = {"Internet Explorer", ""};
    c.removalHandle = row.fileName;
    c.duplicateTest = DuplicateTest::SameBookmark;
    c.removal = RemovalKind::FavoriteFile;
    return c;
}

} // namespace ql
