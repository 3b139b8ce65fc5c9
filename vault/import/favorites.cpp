#include "favorites.h"

#include "profile_file.h"

namespace ql {

std::string ReadInternetShortcut(Folders& folders, const std::string& path) {
    std::optional<std::string> bytes = folders.readFile(path);
    if (!bytes) return {};
    return ReadProfileString(profileFileText(*bytes), "InternetShortcut", "URL");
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

} // namespace ql
