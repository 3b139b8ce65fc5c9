#include "import_merge.h"

#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace ql {

// Two texts equal without regard to case pair off code point by code point, each pair upper-casing
// alike. So the hash takes only ASCII characters, upper-cased, which nothing but their own other case
// upper-cases into; every byte from 128 on is left out. So are i and s in either case: Unicode's table
// upper-cases the dotless i and the long s into I and S (Windows' and the portable twin's do not), and
// leaving them out keeps the hash right whichever table the system has.
namespace {
// What a byte adds to the hash: A to Z for either case, 0 for a byte that is left out.
constexpr std::array<unsigned char, 256> kHashed = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 1; c < 0x80; ++c) t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    t['I'] = t['i'] = t['S'] = t['s'] = 0;
    return t;
}();
} // namespace

// The bytes kept are gathered into a buffer without a branch, and each full buffer (and the rest) hashed
// with the standard library's hash, which takes a word at a time. The buffers are cut by the bytes
// kept, never by the bytes read, so that texts equal without regard to case are cut alike.
std::size_t CaseBlindHash::operator()(std::string_view s) const noexcept {
    constexpr std::size_t kBlock = 256;
    std::array<char, kBlock> kept;
    std::size_t h = 0, n = 0;
    const auto flush = [&] {
        h = h * 31 + std::hash<std::string_view>()(std::string_view(kept.data(), n));
        n = 0;
    };
    for (const char byte : s) {
        const unsigned char c = kHashed[static_cast<unsigned char>(byte)];
        kept[n] = static_cast<char>(c);
        n += c != 0;
        if (n == kBlock) flush();
    }
    flush();
    return h;
}

// Texts of ASCII alone are equal without regard to case exactly when they are letter for letter, A to Z
// folded; only the others need the system's rules.
bool CaseBlindEqual::operator()(std::string_view a, std::string_view b) const {
    bool ascii = a.size() == b.size();
    for (std::size_t i = 0; ascii && i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80)
            ascii = false;
        else if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z'))
            return false;
    }
    return ascii || equalIgnoringCase(a, b);
}

namespace {
// The slot to start a probe at: the hash's bits folded, so that the low ones depend on all of them.
std::size_t startOf(std::uint32_t hash, std::size_t mask) { return (hash ^ (hash >> 15) ^ (hash >> 27)) & mask; }
} // namespace

void CaseBlindViews::reserve(std::size_t entries) {
    std::size_t capacity = 16;
    while (capacity < 2 * entries) capacity *= 2;
    if (capacity > slots_.size()) grow(capacity);
}

void CaseBlindViews::grow(std::size_t capacity) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    for (const Slot& s : old)
        if (s.data) slots_[find({s.data, s.size}, s.hash)] = s;
}

std::size_t CaseBlindViews::find(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = startOf(hash, mask);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.data || (s.hash == hash && CaseBlindEqual()({s.data, s.size}, text))) return i;
    }
}

bool CaseBlindViews::insert(std::string_view text) {
    if (text.size() > UINT32_MAX) throw std::length_error("text too long for the merge's set");
    if (2 * (size_ + 1) > slots_.size()) grow(std::max<std::size_t>(16, 2 * slots_.size()));
    const auto hash = static_cast<std::uint32_t>(CaseBlindHash()(text));
    Slot& s = slots_[find(text, hash)];
    if (s.data) return false;
    s = {text.data() ? text.data() : "", static_cast<std::uint32_t>(text.size()), hash};
    ++size_;
    return true;
}

bool CaseBlindViews::contains(std::string_view text) const {
    if (size_ == 0) return false;
    return slots_[find(text, static_cast<std::uint32_t>(CaseBlindHash()(text)))].data != nullptr;
}

void CaseBlindViews::clear() {
    slots_.clear();
    size_ = 0;
}

bool passesGroupTest(std::string_view group) {
    return std::string_view(group).compare("     ") > 0; // char_traits<char> compares as unsigned char
}

ImportMerge::ImportMerge(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                         const std::vector<std::string>& visibleSites)
    : master_(master), visibleSites_(visibleSites) {
    selector_.insert(groupRows.begin(), groupRows.end());
}

std::unordered_set<const Bookmark*, ImportMerge::Hash, ImportMerge::Equal>& ImportMerge::vault() {
    if (!vaultMade_) {
        vaultMade_ = true;
        vault_.reserve(master_.size() + added_.size());
        for (const Bookmark& b : master_) vault_.insert(&b);
        for (const Bookmark& b : added_) vault_.insert(&b);
    }
    return vault_;
}

CaseBlindViews& ImportMerge::onDisplay() {
    if (!onDisplayMade_) {
        onDisplayMade_ = true;
        onDisplay_.reserve(visibleSites_.size());
        onDisplay_.insert(visibleSites_.begin(), visibleSites_.end());
    }
    return onDisplay_;
}

CaseBlindViews& ImportMerge::vaultSites() {
    if (!vaultSitesMade_) {
        vaultSitesMade_ = true;
        vaultSites_.reserve(master_.size() + added_.size());
        for (const Bookmark& b : master_) vaultSites_.insert(b.site);
        for (const Bookmark& b : added_) vaultSites_.insert(b.site);
    }
    return vaultSites_;
}

void ImportMerge::reserve(std::size_t bookmarks) {
    if (bookmarks > added_.capacity()) {
        added_.reserve(bookmarks);
        forgetAdded();
    }
}

// The sets that point into added_ are made again when next needed.
void ImportMerge::forgetAdded() {
    vault_.clear();
    vaultSites_.clear();
    sites_.clear();
    vaultMade_ = vaultSitesMade_ = sitesMade_ = false;
}

void ImportMerge::add(std::string_view site, std::string_view description, std::string_view group) {
    // A vector that must grow moves its bookmarks, and with them the texts the sets view.
    if (added_.size() == added_.capacity()) reserve(std::max<std::size_t>(16, 2 * added_.size()));
    Bookmark& b = added_.emplace_back();
    b.site = site;
    b.description = description;
    b.group = group;
    if (vaultMade_) vault_.insert(&b);
    if (vaultSitesMade_) vaultSites_.insert(b.site);
    if (sitesMade_) sites_.insert(b.site);
    if (passesGroupTest(b.group) && !selector_.count(b.group)) selector_.insert(groups_.emplace_back(b.group));
}

bool ImportMerge::addUnlessSameBookmark(const ImportCandidate& c) {
    if (c.address.empty()) return false;
    const Bookmark b{c.address, c.description, "", "", c.group};
    if (vault().count(&b)) return false;
    add(c.address, c.description, c.group);
    return true;
}

bool ImportMerge::add(const ImportCandidate& c) {
    switch (c.duplicateTest) {
    case DuplicateTest::SameBookmark: return addUnlessSameBookmark(c);
    case DuplicateTest::AddressOnDisplay:
        if (onDisplay().count(c.address)) return false;
        break;
    case DuplicateTest::AddressInVault:
        if (vaultSites().count(c.address)) return false;
        break;
    }
    add(c.address, c.description, c.group);
    return true;
}

std::vector<Bookmark> ImportMerge::takeBookmarks() {
    forgetAdded();
    return std::exchange(added_, {});
}

bool ImportMerge::holdsAddress(std::string_view site) {
    if (!sitesMade_) {
        sitesMade_ = true;
        sites_.reserve(master_.size() + added_.size());
        for (const Bookmark& b : master_) sites_.insert(b.site);
        for (const Bookmark& b : added_) sites_.insert(b.site);
    }
    return sites_.count(site) != 0;
}

ImportPlan planImport(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                      const std::vector<std::string>& visibleSites, const ImportSources& sources) {
    ImportMerge merge(master, groupRows, visibleSites);
    merge.reserve(sources.candidates.size());
    ImportPlan plan;
    BrowserRemoval& removal = plan.removal;
    for (const ImportCandidate& c : sources.candidates) {
        const bool added = merge.add(c);
        if (!sources.removeFromBrowser || c.removal == RemovalKind::None || !c.removalHandle) continue;
        // A skipped candidate leaves its browser only when the vault holds exactly its address: one that
        // differs in letter case alone is a bookmark the vault does not have.
        if (c.address.empty() || !(added || merge.holdsAddress(c.address))) continue;
        switch (c.removal) {
        case RemovalKind::None: break;
        case RemovalKind::FavoriteFile: removal.favoriteFiles.push_back(*c.removalHandle); break;
        case RemovalKind::BookmarkLink: removal.netscapeAddresses.push_back(*c.removalHandle); break;
        case RemovalKind::AolFavorite: removal.aolRows.push_back(aolRowOf(c)); break;
        }
    }
    if (sources.removeFromBrowser && !sources.netscapeFile.empty() && !removal.netscapeAddresses.empty())
        removal.netscapeFile = sources.netscapeFile;
    plan.groups = merge.groups();
    plan.bookmarks = merge.takeBookmarks();
    return plan;
}

RemovalOutcome saveThenRemove(const ImportPlan& plan, const std::function<bool()>& save, Folders& folders) {
    RemovalOutcome outcome;
    outcome.saved = save();
    if (!outcome.saved) return outcome;
    for (const std::string& file : plan.removal.favoriteFiles)
        if (!folders.deleteFile(file)) outcome.favoritesKept.push_back(file);
    if (!plan.removal.netscapeFile.empty()) {
        const std::optional<std::string> bytes = folders.readFile(plan.removal.netscapeFile);
        if (!bytes) {
            outcome.netscapeFailed = true;
        } else if (std::optional<std::string> text = removeLinkLines(*bytes, plan.removal.netscapeAddresses)) {
            outcome.netscapeChanged = folders.replaceFile(plan.removal.netscapeFile, *text);
            outcome.netscapeFailed = !outcome.netscapeChanged;
        }
    }
    return outcome;
}

AolWriteOutcome finishAolImport(AolFavorites& aol, const ImportPlan& plan, bool saved) {
    if (saved && !plan.removal.aolRows.empty()) return aol.RemoveAndWriteBack(plan.removal.aolRows);
    aol.CloseAolFiles();
    return {};
}

} // namespace ql
