#include "import_merge.h"

#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ql {

// Two texts equal without regard to case pair off character by character, each pair upper-casing
// alike (the system compares UTF-16 units, into which it reads invalid bytes as U+FFFD). The hash takes
// a text as tokens that such pairs share: an ASCII character upper-cased; the dotless i and the long s
// (C4 B1 and C5 BF) as I and S, since Unicode's table upper-cases them into those (Windows' and the
// portable twin's do not, and the hash is right whichever table the system has); and each run of other
// bytes from 128 on as one token, since a character of such a run pairs only with one of another such
// run, which may take more or fewer bytes. The tokens are mixed in eight at a time, so that a text of
// ASCII alone is hashed a word at a time, without a look at each byte.
namespace {
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr unsigned char kOtherRun = 0x80;

std::uint64_t wordAt8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The n bytes (n below 8) at p as one word, the first byte lowest, zeros after them. When eight bytes
// end where they end, as in a text of eight bytes or more, one load takes them.
std::uint64_t wordAt(const char* p, std::size_t n, bool eightEndHere) {
    if (n == 0) return 0;
    if (eightEndHere) return wordAt8(p + n - 8) >> (8 * (8 - n));
    std::uint64_t w = 0;
    for (std::size_t i = n; i-- > 0;) w = (w << 8) | static_cast<unsigned char>(p[i]);
    return w;
}

// Each byte of w that is a to z made A to Z; w holds ASCII only.
std::uint64_t upperAscii(std::uint64_t w) {
    const std::uint64_t fromA = w + 0x1F1F1F1F1F1F1F1Fu; // a byte's top bit set when it is 0x61 or more
    const std::uint64_t pastZ = w + 0x0505050505050505u; // and when it is 0x7B or more
    return w - (((fromA & ~pastZ) & kHighBits) >> 2);
}

std::uint64_t mixWord(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15u;
    return h ^ (h >> 32);
}

// The tokens of the rest of a text that holds a byte from 128 on, taken one by one from a point where
// a whole word of tokens was last mixed in.
std::uint64_t mixTokens(std::uint64_t h, std::string_view s) {
    std::uint64_t word = 0;
    unsigned filled = 0;
    const auto put = [&](unsigned char token) {
        word |= static_cast<std::uint64_t>(token) << (8 * filled);
        if (++filled == 8) {
            h = mixWord(h, word);
            word = 0;
            filled = 0;
        }
    };
    bool inRun = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c < 0x80) {
            put(static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 0x20 : c));
            i += 1;
            inRun = false;
        } else if ((c == 0xC4 && next == 0xB1) || (c == 0xC5 && next == 0xBF)) {
            put(c == 0xC4 ? 'I' : 'S');
            i += 2;
            inRun = false;
        } else {
            if (!inRun) put(kOtherRun);
            i += 1;
            inRun = true;
        }
    }
    // The last word is filled with zeros, as a word at a text's end is; a NUL token is a zero too, which
    // only makes texts share a hash that need not.
    return filled ? mixWord(h, word) : h;
}
} // namespace

std::uint32_t CaseBlindViews::hashOf(std::string_view s) noexcept {
    std::uint64_t h = 0x243F6A8885A308D3u;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const std::uint64_t w = wordAt8(s.data() + i);
        if (w & kHighBits) break;
        h = mixWord(h, upperAscii(w));
    }
    if (i < s.size()) {
        const std::size_t rest = s.size() - i;
        const std::uint64_t w = rest >= 8 ? kHighBits : wordAt(s.data() + i, rest, s.size() >= 8);
        h = w & kHighBits ? mixTokens(h, s.substr(i)) : mixWord(h, upperAscii(w));
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t CaseBlindHash::operator()(std::string_view s) const noexcept { return CaseBlindViews::hashOf(s); }

// Texts of ASCII alone are equal without regard to case exactly when they are letter for letter, A to Z
// folded; only the others need the system's rules. Eight bytes are compared at a time.
bool CaseBlindEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return equalIgnoringCase(a, b);
    const std::size_t n = a.size();
    const auto differ = [](std::uint64_t x, std::uint64_t y) { return x != y && upperAscii(x) != upperAscii(y); };
    if (n < 8) {
        const std::uint64_t x = wordAt(a.data(), n, false), y = wordAt(b.data(), n, false);
        if ((x | y) & kHighBits) return equalIgnoringCase(a, b);
        return !differ(x, y);
    }
    // Word by word, the last word the last eight bytes, which may take some bytes a second time.
    for (std::size_t i = 0;; i += 8) {
        if (i + 8 > n) i = n - 8;
        const std::uint64_t x = wordAt8(a.data() + i), y = wordAt8(b.data() + i);
        if ((x | y) & kHighBits) return equalIgnoringCase(a, b);
        if (differ(x, y)) return false;
        if (i + 8 == n) return true;
    }
}

namespace {
// The slot to start a probe at: the hash's bits folded, so that the low ones depend on all of them.
std::size_t startOf(std::uint32_t hash, std::size_t mask) { return (hash ^ (hash >> 15) ^ (hash >> 27)) & mask; }

// A hint to the processor that p is read soon; it never faults, whatever p is.
void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
} // namespace

void CaseBlindViews::reserve(std::size_t entries) {
    std::size_t capacity = 16;
    while (3 * capacity < 4 * entries) capacity *= 2;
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

bool CaseBlindViews::insert(std::string_view text, std::uint32_t hash) {
    if (text.size() > UINT32_MAX) throw std::length_error("text too long for the merge's set");
    if (4 * (size_ + 1) > 3 * slots_.size()) grow(std::max<std::size_t>(16, 2 * slots_.size()));
    Slot& s = slots_[find(text, hash)];
    if (s.data) return false;
    s = {text.data() ? text.data() : "", static_cast<std::uint32_t>(text.size()), hash};
    ++size_;
    return true;
}

void CaseBlindViews::insert(const std::vector<std::string>& texts) {
    // Room for all first, so that no slot asked for moves before its text is filed.
    reserve(size_ + texts.size());
    constexpr std::size_t kAhead = 8;
    std::array<std::uint32_t, kAhead> hashes{};
    const auto look = [&](std::size_t i) {
        if (i >= texts.size()) return;
        if (i + kAhead < texts.size()) prefetch(texts[i + kAhead].data());
        hashes[i % kAhead] = hashOf(texts[i]);
        prefetchSlot(hashes[i % kAhead]);
    };
    for (std::size_t i = 0; i < kAhead; ++i) look(i);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::uint32_t hash = hashes[i % kAhead];
        look(i + kAhead);
        (void)insert(texts[i], hash);
    }
}

bool CaseBlindViews::contains(std::string_view text, std::uint32_t hash) const {
    if (size_ == 0) return false;
    return slots_[find(text, hash)].data != nullptr;
}

void CaseBlindViews::prefetchSlot(std::uint32_t hash) const noexcept {
    if (!slots_.empty()) prefetch(&slots_[startOf(hash, slots_.size() - 1)]);
}

void CaseBlindViews::clear() {
    slots_.clear();
    size_ = 0;
}

// As std::string_view's compare with "     " (bytes as unsigned char), without a call for each group.
bool passesGroupTest(std::string_view group) {
    for (std::size_t i = 0; i < 5; ++i) {
        if (i == group.size()) return false;
        const auto c = static_cast<unsigned char>(group[i]);
        if (c != ' ') return c > ' ';
    }
    return group.size() > 5;
}

ImportMerge::ImportMerge(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                         const std::vector<std::string>& visibleSites)
    : master_(master), visibleSites_(visibleSites) {
    selector_.insert(groupRows);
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
        onDisplay_.insert(visibleSites_);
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
        if (onDisplay().contains(c.address)) return false;
        break;
    case DuplicateTest::AddressInVault:
        if (vaultSites().contains(c.address)) return false;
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
