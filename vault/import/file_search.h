// The recursive file search: the files below a start folder whose names match one of several
// patterns, walking the tree once.
//
// The order is that of running the patterns one after the other over the whole tree: all files
// of the first pattern, then all of the second, and so on (a file that matches two patterns is
// listed once for each). For one pattern the walk is depth first; within a folder its matching
// files come first in name order, then its subfolders in name order. Names are sorted and matched
// without regard to letter case, whatever order the file system lists them in.
#pragma once

#include <platform/folders.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

struct FileSearchControl {
    // Called after each folder has been listed, with the number of folders searched so far.
    std::function<void(std::size_t foldersSearched)> progress;
    // Asked before each folder; true ends the search.
    std::function<bool()> stopRequested;
};

struct FileSearchResult {
    std::vector<std::string> files; // full paths
    std::size_t foldersSearched = 0;
    bool stopped = false; // ended by stopRequested; files then holds what was found until then
};

// True when name matches pattern: "*" stands for any run of characters, "?" for one, letter case
// is not heeded.
[[nodiscard]] bool matchesFileNamePattern(std::string_view name, std::string_view pattern);

// Searches start (a backslash is added when it has none at its end) and every folder below it for
// files matching the patterns, separated by ";". A folder that cannot be listed is passed over.
[[nodiscard]] FileSearchResult findFiles(Folders& folders, std::string start, std::string_view patterns,
                                         const FileSearchControl& control = {});

} // namespace ql
