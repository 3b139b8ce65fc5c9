#include "netscape_writer.h"

#include "html_text.h"
#include <platform/text.h>

#include <algorithm>
#include <list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>

namespace ql {

namespace {

// The lines live in one pool, freed together (a list of 20,000 lines would otherwise allocate 20,000 times).
using Lines = std::pmr::list<std::string_view>;
using Line = Lines::iterator;

constexpr std::string_view kListStart = "<DL><p>";
constexpr std::string_view kListEnd = "</DL><p>";
constexpr std::string_view kSeparator = "<HR>";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Tags are compared without regard to ASCII letter case; the pattern is upper case.
bool startsWithTag(std::string_view s, std::string_view tag) {
    if (s.size() < tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
        if (upperAscii(s[i]) != tag[i]) return false;
    return true;
}

std::size_t findTag(std::string_view s, std::string_view tag, std::size_t from) {
    for (std::size_t i = from; i + tag.size() <= s.size(); ++i)
        if (startsWithTag(s.substr(i), tag)) return i;
    return std::string_view::npos;
}

bool isSeparatorLine(std::string_view line) { return startsWithTag(trimmed(line), kSeparator); }

// The root list starts with "<DL><p>" in the first column; the lists of folders are indented.
bool isRootListStart(std::string_view line) { return startsWithTag(line, "<DL><P>"); }

// The name of a folder line "<DT><H3 ...>name</H3>" as it stands in the file; nullopt for any other line.
std::optional<std::string_view> folderName(std::string_view line) {
    std::string_view t = trimmed(line);
    if (!startsWithTag(t, "<DT><H3")) return std::nullopt;
    // The end of the H3 tag: the first ">" outside a quoted attribute value.
    std::size_t i = 7;
    for (char quote = 0; i < t.size(); ++i) {
        if (quote) {
            if (t[i] == quote) quote = 0;
        } else if (t[i] == '"' || t[i] == '\'') {
            quote = t[i];
        } else if (t[i] == '>') {
            break;
        }
    }
    if (i >= t.size()) return std::nullopt;
    std::size_t end = findTag(t, "</H3>", i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return t.substr(i + 1, end - i - 1);
}

bool declaresUtf8(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) return true;
    // The declaration stands in the heading, before the root list.
    std::size_t root = findTag(text, "<DL>", 0);
    return findTag(text.substr(0, root), "CHARSET=UTF-8", 0) != std::string_view::npos;
}

// The text of inserted lines in the file's encoding.
class FileEncoding {
public:
    explicit FileEncoding(bool utf8) : utf8_(utf8) {}

    // Appends UTF-8 text escaped for the file.
    void appendEscaped(std::string& out, std::string_view text) const {
        if (utf8_) {
            appendHtmlEscaped(out, text);
            return;
        }
        std::string html = htmlEscaped(text);
        for (std::size_t i = 0; i < html.size();) {
            if (static_cast<unsigned char>(html[i]) < 0x80) {
                out += html[i++];
                continue;
            }
            std::size_t start = i;
            char32_t c = portable_text::nextCodePoint(html, i);
            std::string bytes = utf8ToSystemCodePage(std::string_view(html).substr(start, i - start));
            if (bytes == "?")
                ((out += "&#") += std::to_string(static_cast<std::uint32_t>(c))) += ';';
            else
                out += bytes;
        }
    }

    // A name as the file holds it, as UTF-8 with its entities decoded.
    [[nodiscard]] std::string decoded(std::string_view fileText) const {
        return htmlUnescaped(utf8_ ? std::string(fileText) : systemCodePageToUtf8(fileText));
    }

private:
    bool utf8_;
};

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

class Inserter {
public:
    explicit Inserter(std::string_view text) : encoding_(declaresUtf8(text)) {
        if (text.starts_with(kByteOrderMark)) {
            byteOrderMark_ = kByteOrderMark;
            text.remove_prefix(kByteOrderMark.size());
        }
        forEachLine(text, [&](std::string_view line) { lines_.push_back(line); });
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            if (auto name = folderName(*it)) folders_.try_emplace(encoding_.decoded(*name), Folder{it, std::nullopt});
            if (!rootListStart_ && isRootListStart(*it)) rootListStart_ = it;
            if (!firstSeparator_ && isSeparatorLine(*it)) firstSeparator_ = it;
        }
    }

    // Inserts one bookmark at the top of its folder or of the root list; false when it has no place.
    bool insert(const Bookmark& b) {
        std::string_view line = bookmarkLine(b);
        if (!isExportGroup(b.group, 6)) {
            if (!rootListStart_) return false;
            lines_.insert(std::next(*rootListStart_), line);
            return true;
        }
        auto found = folders_.find(b.group);
        if (found == folders_.end()) return newFolder(b.group, line);
        lines_.insert(std::next(listStartOf(found->second)), line);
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
        std::optional<Line> listStart; // found on first use
    };

    // The folder's list start line, looked for below its folder line past any description lines;
    // a folder without a list (the file's last line, say) gets an empty one.
    Line listStartOf(Folder& folder) {
        if (folder.listStart) return *folder.listStart;
        for (auto it = std::next(folder.line); it != lines_.end(); ++it) {
            std::string_view t = trimmed(*it);
            if (startsWithTag(t, "<DL>")) return *(folder.listStart = it);
            if (startsWithTag(t, "<DT>") || startsWithTag(t, "</DL>") || startsWithTag(t, kSeparator)) break;
        }
        auto end = lines_.insert(std::next(folder.line), kListEnd);
        return *(folder.listStart = lines_.insert(end, kListStart));
    }

    bool newFolder(const std::string& group, std::string_view bookmark) {
        Line before;
        if (firstSeparator_)
            before = *firstSeparator_;
        else if (rootListStart_)
            before = std::next(*rootListStart_);
        else
            return false;
        scratch_ = "<DT><H3 FOLDED ADD_DATE=\"924536278\">";
        encoding_.appendEscaped(scratch_, group);
        scratch_ += "</H3>";
        std::string_view folderLine = arena_.keep(scratch_);
        auto folder = lines_.insert(before, folderLine);
        auto listStart = lines_.insert(before, kListStart);
        lines_.insert(before, bookmark);
        lines_.insert(before, kListEnd);
        // With separators in the file, the new folder stands between a new one and the first.
        if (firstSeparator_) firstSeparator_ = lines_.insert(folder, kSeparator);
        folders_.emplace(group, Folder{folder, listStart});
        return true;
    }

    std::string_view bookmarkLine(const Bookmark& b) {
        scratch_ = "<DT><A HREF=\"";
        encoding_.appendEscaped(scratch_, b.site);
        scratch_ += "\">";
        encoding_.appendEscaped(scratch_, b.description);
        scratch_ += "</A>";
        return arena_.keep(scratch_);
    }

    FileEncoding encoding_;
    std::string_view byteOrderMark_;
    LineArena arena_;     // the text of inserted lines
    std::string scratch_; // where each is put together
    std::pmr::monotonic_buffer_resource pool_;
    Lines lines_{&pool_};
    std::unordered_map<std::string, Folder> folders_; // the first folder of each (decoded) name
    std::optional<Line> rootListStart_, firstSeparator_;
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

} // namespace ql
