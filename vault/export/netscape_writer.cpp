#include "netscape_writer.h"

#include <platform/text.h>
#include <vault/import/netscape_format.h>

#include <algorithm>
#include <list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>

namespace ql {

namespace {

using namespace bookmark_file;

// The lines live in one pool, freed together (a list of 20,000 lines would otherwise allocate 20,000 times).
using Lines = std::pmr::list<std::string_view>;
using Line = Lines::iterator;

constexpr std::string_view kFolderLineStart = "<DT><H3 FOLDED ADD_DATE=\"924536278\">";

// The root list starts with "<DL><p>" in the first column; the lists of folders are indented.
bool isRootListStart(std::string_view line) { return startsWithTag(line, "<DL><P>"); }

// Keeps the text of inserted lines in blocks that never move, so that lines can view it.
class LineArena {
    static constexpr std::size_t kBlockSize = 65536;

public:
    std::string_view keep(std::string_view text) {
        if (blocks_.empty() || capacity_ - used_ < text.size()) {
            capacity_ = std::max(kBlockSize, text.size());
            blocks_.push_back(std::make_unique<char[]>(capacity_));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::copy(text.begin(), text.end(), at);
        used_ += text.size();
        return {at, text.size()};
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, capacity_ = 0;
};

// Each place is chosen as the reader reads the file (netscape_format.h), so that a bookmark put in
// reads back in its folder and every line read before stays in its own: nothing goes into the heading
// (where it could change the encoding), a new folder goes only where no folder line waits for its
// list, and a file without lists (read flat) gets nothing.
class Inserter {
public:
    explicit Inserter(std::string_view text) : utf8_(isUtf8(text)) {
        if (startsWith(text, kByteOrderMark)) byteOrderMark_ = kByteOrderMark;
        bookmark_file::Lines split(withoutByteOrderMark(text));
        for (std::string_view line; split.next(line);) lines_.push_back(line);
        Nesting nesting(true);
        Folder* waiting = nullptr; // the first folder of its name, when it is the folder line read last
        bool headingOver = false;
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            if (!firstSeparator_ && headingOver && !nesting.folderWaits() && isSeparatorLine(*it)) firstSeparator_ = it;
            const std::string_view content = contentOf(*it);
            switch (kindOf(content)) {
            case LineKind::folder: {
                headingOver = true;
                waiting = nullptr;
                const std::optional<std::string_view> raw = folderName(content);
                if (!raw) {
                    nesting.folder(std::nullopt);
                    break;
                }
                const auto [entry, first] = folders_.try_emplace(decodedName(*raw), Folder{it, std::nullopt});
                if (first) waiting = &entry->second;
                nesting.folder(entry->first); // the key lives as long as the map
                break;
            }
            case LineKind::listStart:
                headingOver = hasLists_ = true;
                if (nesting.listStart() && waiting) waiting->listStart = it;
                waiting = nullptr;
                if (!rootListStart_ && isRootListStart(*it) && nesting.group().empty()) rootListStart_ = it;
                break;
            case LineKind::listEnd: nesting.listEnd(); break;
            case LineKind::link:
            case LineKind::other: break;
            }
        }
    }

    // Inserts one bookmark at the top of its folder or of the root list; false when it has no place.
    bool insert(const Bookmark& b) {
        // A list put into a file without any would change the folder of every link in it.
        if (!hasLists_) return false;
        if (!isExportGroup(b.group, 6)) {
            if (!rootListStart_) return false;
            lines_.insert(std::next(*rootListStart_), bookmarkLine(b));
            return true;
        }
        auto found = folders_.find(b.group);
        if (found == folders_.end()) return newFolder(b.group, b);
        lines_.insert(std::next(listStartOf(found->second)), bookmarkLine(b));
        return true;
    }

    std::string text() const {
        std::size_t size = 0;
        for (std::string_view line : lines_) size += line.size() + 2;
        std::string out(byteOrderMark_);
        out.reserve(size + byteOrderMark_.size());
        for (std::string_view line : lines_) {
            out += line;
            out += "\r\n";
        }
        return out;
    }

private:
    struct Folder {
        Line line;
        std::optional<Line> listStart; // the list the reader gives the folder; none yet when empty
    };

    // A name as the file holds it, as UTF-8 with its references decoded.
    [[nodiscard]] std::string decodedName(std::string_view raw) const {
        return decoded(utf8_ ? std::string(raw) : systemCodePageToUtf8(raw));
    }

    // The folder's list start line; a folder without a list gets an empty one right below its line.
    // (No list start came while it was the folder line read last, so the new list takes nothing away.)
    Line listStartOf(Folder& folder) {
        if (folder.listStart) return *folder.listStart;
        auto end = lines_.insert(std::next(folder.line), kListEndLine);
        return *(folder.listStart = lines_.insert(end, kListStartLine));
    }

    bool newFolder(const std::string& group, const Bookmark& b) {
        Line before;
        if (firstSeparator_)
            before = *firstSeparator_;
        else if (rootListStart_)
            before = std::next(*rootListStart_);
        else
            return false;
        scratch_ = kFolderLineStart;
        appendEscaped(scratch_, group, utf8_);
        scratch_ += "</H3>";
        std::string_view folderLine = arena_.keep(scratch_);
        auto folder = lines_.insert(before, folderLine);
        auto listStart = lines_.insert(before, kListStartLine);
        lines_.insert(before, bookmarkLine(b));
        lines_.insert(before, kListEndLine);
        // With separators in the file, the new folder stands between a new one and the first.
        if (firstSeparator_) firstSeparator_ = lines_.insert(folder, kSeparatorLine);
        folders_.emplace(group, Folder{folder, listStart});
        return true;
    }

    std::string_view bookmarkLine(const Bookmark& b) {
        scratch_ = kLinkTag;
        appendEscaped(scratch_, b.site, utf8_);
        scratch_ += "\">";
        appendEscaped(scratch_, b.description, utf8_);
        scratch_ += "</A>";
        return arena_.keep(scratch_);
    }

    bool utf8_;
    std::string_view byteOrderMark_;
    LineArena arena_;     // the text of inserted lines
    std::string scratch_; // where each is put together
    std::pmr::monotonic_buffer_resource pool_;
    Lines lines_{&pool_};
    std::unordered_map<std::string, Folder> folders_; // the first folder of each (decoded) name
    std::optional<Line> rootListStart_, firstSeparator_;
    bool hasLists_ = false;
};

} // namespace

bool isExportGroup(std::string_view group, std::size_t blanks) {
    // Byte order as unsigned characters, as std::string_view compares.
    return group > std::string(blanks, ' ') && group != "<Default>";
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

NetscapeExport addnetscapebookmark(std::string_view fileText, std::span<const Bookmark> bookmarks) {
    Inserter inserter(fileText);
    NetscapeExport result;
    // Each bookmark goes to the top of its place, so the last one goes in first.
    for (std::size_t i = bookmarks.size(); i-- > 0;) {
        if (inserter.insert(bookmarks[i]))
            ++result.written;
        else
            result.notWritten.push_back(i);
    }
    std::reverse(result.notWritten.begin(), result.notWritten.end());
    result.text = inserter.text();
    return result;
}

std::string netscapeBookmarkFile(std::span<const Bookmark> bookmarks) {
    static constexpr std::string_view kEmptyFile =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
        "<TITLE>Bookmarks</TITLE>\r\n"
        "<H1>Bookmarks</H1>\r\n"
        "<DL><p>\r\n"
        "</DL><p>\r\n";
    // In a file without separators, a new folder and a bookmark without a group both go to the top of
    // the root list, and addnetscapebookmark puts the last one in first: given the bookmarks without a
    // group first, then each group's together in the order of its first bookmark, the file holds them
    // in that order.
    // Copies without user name and password, which never leave the vault.
    std::vector<Bookmark> ordered;
    ordered.reserve(bookmarks.size());
    const auto add = [&](const Bookmark& b) { ordered.push_back({b.site, b.description, {}, {}, b.group}); };
    for (const Bookmark& b : bookmarks)
        if (!isExportGroup(b.group, 6)) add(b);
    std::unordered_map<std::string_view, std::size_t> groupAt; // a group's place among the groups
    std::vector<std::vector<const Bookmark*>> groups;
    for (const Bookmark& b : bookmarks) {
        if (!isExportGroup(b.group, 6)) continue;
        const auto [at, added] = groupAt.try_emplace(b.group, groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(&b);
    }
    for (const auto& group : groups)
        for (const Bookmark* b : group) add(*b);
    return addnetscapebookmark(kEmptyFile, ordered).text;
}

} // namespace ql
