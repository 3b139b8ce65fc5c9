#include "install_steps.h"

#include <platform/registry.h>

#include <cctype>
#include <string_view>

namespace ql::layout {

namespace {

// Takes back the steps before failed, the last first, up to one that cannot be taken back. An undo
// that fails leaves what it could not take back; the message names the step that failed.
void takeBack(const std::vector<Step>& steps, std::size_t failed) {
    for (std::size_t i = failed; i-- > 0;) {
        if (!steps[i].undo) return;
        try {
            steps[i].undo();
        } catch (const RegistryError&) {
        }
    }
}

} // namespace

bool deleteIfThere(InstallFiles& files, const std::string& path) {
    if (!files.fileExists(path)) return true;
    (void)files.setNormalAttributes(path);
    return files.deleteFile(path) && !files.fileExists(path);
}

Step moveAside(InstallFiles& files, const std::string& path) {
    const std::string aside = path + kAsideSuffix;
    return {"move " + path + " aside",
            [&files, path, aside] {
                if (!files.fileExists(path)) return true;
                (void)files.setNormalAttributes(path);
                return deleteIfThere(files, aside) && files.renameFile(path, aside);
            },
            [&files, path, aside] {
                if (files.fileExists(aside) && !files.fileExists(path)) (void)files.renameFile(aside, path);
            }};
}

std::optional<std::string> runSteps(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::optional<std::string> failure;
        try {
            if (!steps[i].run()) failure = steps[i].what;
        } catch (const RegistryError& e) {
            failure = steps[i].what + " (" + e.what() + ")";
        }
        if (failure) {
            takeBack(steps, i);
            return failure;
        }
    }
    return std::nullopt;
}

namespace {

bool validPart(std::string_view part) {
    if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ') return false;
    for (const char c : part)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/|?*").find(c) != std::string_view::npos)
            return false;
    return true;
}

// Every part of path from start on, split at backslashes, is valid; there is at least one.
bool validParts(std::string_view path, std::size_t start) {
    if (start >= path.size()) return false;
    for (std::size_t at = start; at <= path.size();) {
        std::size_t end = path.find('\\', at);
        if (end == std::string_view::npos) end = path.size();
        if (!validPart(path.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

} // namespace

std::optional<std::string> fullFolderPath(const std::string& text) {
    std::string path = text;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    const bool drive =
        path.size() > 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
    if (drive) return validParts(path, 3) ? std::optional(path) : std::nullopt;
    // \\server\share\folder: the server and the share, then at least one folder.
    if (path.rfind("\\\\", 0) != 0) return std::nullopt;
    const std::size_t share = path.find('\\', 2);
    const std::size_t folder = share == std::string::npos ? share : path.find('\\', share + 1);
    if (folder == std::string::npos || !validPart(std::string_view(path).substr(2, share - 2)) ||
        !validParts(path, share + 1))
        return std::nullopt;
    return path;
}

} // namespace ql::layout
