/*
 * Finds files by walking a folder tree once and sorting the hits by pattern. findFiles completes
 * the start folder, splits the pattern list and hands both to a Walk, whose visit calls itself for
 * subfolders. Hits go into one list per pattern, and run joins these lists at the end, which gives
 * the order of separate passes without listing a folder twice. The result is passed down the
 * recursion, so its stopped flag also ends the callers' loops.
 */
#include "file_search.h"

#include <platform/text.h>

#include <algorithm>

namespace ql {
namespace {

std::vector<std::string> splitPatterns(std::string_view patterns) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty pieces are dropped, so "a;;b" gives a and b, and an empty text gives no patterns. The
    // loop ends because the last piece sets start to one past the size.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) end = patterns.size();
        if (end > start) out.emplace_back(patterns.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool hasWildcard(std::string_view p) { return p.find_first_of("*?") != std::string_view::npos; }

// Matches code point by code point; "*" tries every length, shortest first.
bool matchFrom(std::string_view name, std::size_t n, std::string_view pattern, std::size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            // For "abcb" and "a*b" the star first takes nothing, then "b", where the match fails
            // as "cb" is left over, then "bc", after which the final b fits.
            for (std::size_t at = n; at <= name.size();) {
                if (matchFrom(name, at, pattern, p)) return true;
                if (at == name.size()) break;
                (void)portable_text::nextCodePoint(name, at);
            }
            return false;
        }
        // Pattern text is left but the name is used up, as with "a" against "a?".
        if (n == name.size()) return false;
        const std::size_t nameStart = n, patternStart = p;
        (void)portable_text::nextCodePoint(name, n);
        (void)portable_text::nextCodePoint(pattern, p);
        // Both sides have moved on by a whole code point, so "?" takes a two-byte letter as one
        // character.
        if (pattern[patternStart] == '?') continue;
        if (!equalIgnoringCase(name.substr(nameStart, n - nameStart), pattern.substr(patternStart, p - patternStart)))
            return false;
    }
    return n == name.size();
}

class Walk {
public:
    // found_ takes its size from patterns_, so patterns_ must stay declared before it. The folders
    // and the control are held by reference and must outlive the walk.
    Walk(Folders& folders, std::vector<std::string> patterns, const FileSearchControl& control)
        : folders_(folders), patterns_(std::move(patterns)), control_(control), found_(patterns_.size()) {}

    FileSearchResult run(const std::string& start) {
        FileSearchResult result;
        visit(start, result);
        // Runs after a stop as well, so the files found until then are kept.
        for (auto& files : found_)
            for (auto& f : files) result.files.push_back(std::move(f));
        return result;
    }

private:
    // folder ends with a backslash.
    void visit(const std::string& folder, FileSearchResult& result) {
        if (result.stopped) return;
        if (control_.stopRequested && control_.stopRequested()) {
            result.stopped = true;
            return;
        }
        std::optional<std::vector<FolderEntry>> entries = folders_.list(folder);
        // Counted and reported before the listing is tested, so a folder that cannot be listed
        // counts too.
        ++result.foldersSearched;
        if (control_.progress) control_.progress(result.foldersSearched);
        if (!entries) return;
        std::vector<FolderEntry>& list = *entries;
        // Files before folders, each in name order; names equal but for case keep a fixed order.
        std::sort(list.begin(), list.end(), [](const FolderEntry& a, const FolderEntry& b) {
            if (a.isFolder != b.isFolder) return !a.isFolder;
            const int c = compareIgnoringCase(a.name, b.name);
            return c != 0 ? c < 0 : a.name < b.name;
        });
        for (const FolderEntry& e : list) {
            if (e.isFolder) {
                visit(folder + e.name + '\\', result);
                // The stop came from below; the remaining subfolders are left out, while this
                // folder's files, sorted first, are already matched.
                if (result.stopped) return;
                continue;
            }
            for (std::size_t i = 0; i < patterns_.size(); ++i)
                if (matches(e.name, patterns_[i])) found_[i].push_back(folder + e.name);
        }
    }

    static bool matches(const std::string& name, const std::string& pattern) {
        return hasWildcard(pattern) ? matchesFileNamePattern(name, pattern) : equalIgnoringCase(name, pattern);
    }

    Folders& folders_;
    std::vector<std::string> patterns_;
    const FileSearchControl& control_;
    std::vector<std::vector<std::string>> found_; // per pattern, in walk order
};

} // namespace

bool matchesFileNamePattern(std::string_view name, std::string_view pattern) { return matchFrom(name, 0, pattern, 0); }

FileSearchResult findFiles(Folders& folders, std::string start, std::string_view patterns,
                           const FileSearchControl& control) {
    if (start.empty() || start.back() != '\\') start += '\\';
    // run moves the paths out of the Walk, so each search makes a new one.
    return Walk(folders, splitPatterns(patterns), control).run(start);
}

} // namespace ql
