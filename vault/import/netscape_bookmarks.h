// Reading a Netscape bookmark file (the HTML list that Netscape, Firefox and Chromium-based
// browsers write), and removing link lines from one. The file's shape (its lines, folders, encoding
// and texts) is described in netscape_format.h, which the writer uses too.
//
// Every link line becomes a bookmark with its address, its folder's name as group and its link text
// as description, each with its character references decoded; addresses whose first five characters
// are "file:" are left out.
#pragma once

#include "import_candidate.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

struct NetscapeBookmark {
    std::string address, group, description;
    friend bool operator==(const NetscapeBookmark&, const NetscapeBookmark&) = default;
};

// The links of one bookmark file as LoadNSBookmarks read them. They view the file's text, which
// they keep (with its references decoded where they stood), so that a file of 10,000 links is read
// without a copy and without an allocation for each text; the views stay valid as long as the
// object, moved or not.
class NetscapeLinks {
public:
    struct Link {
        std::string_view address, group, description;
    };
    NetscapeLinks() = default;
    NetscapeLinks(NetscapeLinks&&) noexcept = default;
    NetscapeLinks& operator=(NetscapeLinks&&) noexcept = default;
    NetscapeLinks(const NetscapeLinks&) = delete;
    NetscapeLinks& operator=(const NetscapeLinks&) = delete;

    [[nodiscard]] std::size_t size() const { return links_.size(); }
    [[nodiscard]] bool empty() const { return links_.empty(); }
    [[nodiscard]] const Link& operator[](std::size_t i) const { return links_[i]; }
    [[nodiscard]] std::vector<Link>::const_iterator begin() const { return links_.begin(); }
    [[nodiscard]] std::vector<Link>::const_iterator end() const { return links_.end(); }
    // The links as bookmarks of their own.
    [[nodiscard]] std::vector<NetscapeBookmark> bookmarks() const;

    // Keeps the file's text for the links to view (and to decode in).
    std::string& keepText(std::string text);
    void add(const Link& link) { links_.push_back(link); }
    void reserve(std::size_t links) { links_.reserve(links); }

private:
    std::unique_ptr<std::string> text_; // on the heap: a short string's characters would move with it
    std::vector<Link> links_;
};

// A link of the bookmark file as the merge takes it: skipped when its address is on display, and with
// removal asked for, every link line of the file with exactly its address goes. Its source's profile is
// the file.
[[nodiscard]] ImportCandidate netscapeCandidate(const NetscapeLinks::Link& link, std::size_t id, std::string_view file);

// True when the file's bytes are UTF-8 (a byte-order mark, or a charset declaration in its heading).
[[nodiscard]] bool bookmarkFileIsUtf8(std::string_view bytes);

// The text with its HTML character references decoded; an unknown or malformed one stays as it is.
[[nodiscard]] std::string decodeHtmlCharacters(std::string_view text);

// The link text of u, the part of a link line after "<DT><A HREF=\"": the text between the last ">"
// before the first "</A" and that "</A"; when either is missing, an empty view at u's end. Not decoded.
[[nodiscard]] std::string_view LinkDescription(std::string_view u);

// The bookmarks of a bookmark file's bytes, in file order. The bytes are kept by the result (move
// them in when they are not needed elsewhere).
[[nodiscard]] NetscapeLinks LoadNSBookmarks(std::string fileBytes);

// The file without the link lines whose (decoded) address is one of addresses, every line followed
// by CR LF; a separator in front of a removed link stays. Every other link keeps its folder, and the
// file its encoding. nullopt when no line goes, so that the file need not be written.
[[nodiscard]] std::optional<std::string> removeLinkLines(std::string_view fileBytes,
                                                         const std::vector<std::string>& addresses);

} // namespace ql
