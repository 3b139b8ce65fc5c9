/*
 * Makes randomly named folders under a base folder, fills them with files and removes them through
 * std::filesystem. The object holds only the base: callers keep the path makeFolder returned and
 * hand it back to the other methods. Paths are UTF-8 strings outside and become fs::path only
 * within a call.
 */
#include "scratch_folder.h"

#include <platform/random.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ql {

namespace {

namespace fs = std::filesystem;

// UTF-8 text and paths both ways, so that no code page comes between them on Windows.
fs::path pathOfText(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string textOfPath(const fs::path& path) {
    const std::u8string u = path.u8string();
    return {u.begin(), u.end()};
}

} // namespace

std::optional<std::string> DiskScratchFolders::makeFolder() {
    std::error_code ec;
    const fs::path base = pathOfText(base_);
    if (!fs::is_directory(base, ec)) return std::nullopt;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::uint64_t r = 0;
        systemRandomBytes(&r, sizeof r);
        static const char kHex[] = "0123456789abcdef";
        std::string name = "Quillory-";
        // Takes four bits at a time from the top, so leading zeros are kept and the name has 16
        // digits.
        for (int i = 60; i >= 0; i -= 4) name += kHex[(r >> i) & 15];
        const fs::path folder = base / pathOfText(name);
        // create_directory is false for a folder that was there: its name is not reused.
        if (fs::create_directory(folder, ec) && !ec) return textOfPath(folder);
    }
    return std::nullopt;
}

bool DiskScratchFolders::writeFile(const std::string& folder, const std::string& name, std::string_view bytes) {
    std::ofstream out(pathOfText(folder) / pathOfText(name), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

std::string DiskScratchFolders::pathOf(const std::string& folder, const std::string& name) {
    return textOfPath(pathOfText(folder) / pathOfText(name));
}

void DiskScratchFolders::removeFolder(const std::string& folder) {
    // With an error code a failed removal does not throw, which matters because ScratchFolder
    // calls this from its destructor.
    std::error_code ec;
    fs::remove_all(pathOfText(folder), ec);
}

} // namespace ql
