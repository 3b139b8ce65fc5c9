#include "import_merge.h"

#include <platform/text.h>

namespace ql {

// Two texts equal without regard to case pair off code point by code point, each pair upper-casing
// alike. So the hash takes only ASCII characters, upper-cased, which nothing but their own other case
// upper-cases into; every byte from 128 on is left out. So are i and s in either case: Unicode's table
// upper-cases the dotless i and the long s into I and S (Windows' and the portable twin's do not), and
// leaving them out keeps the hash right whichever table the system has.
std::size_t CaseBlindHash::operator()(std::string_view s) const noexcept {
    auto h = static_cast<std::size_t>(14695981039346656037ull);
    for (unsigned char c : s) {
        if (c >= 0x80) continue;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c == 'I' || c == 'S') continue;
        h = (h ^ c) * static_cast<std::size_t>(1099511628211ull);
    }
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

bool passesGroupTest(std::string_view group) {
    return std::string_view(group).compare("     ") > 0; // char_traits<char> compares as unsigned char
}

ImportMerge::ImportMerge(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                         const std::vector<std::string>& visibleSites)
    : master_(master), visibleSites_(visibleSites), selector_(groupRows.begin(), groupRows.end()) {}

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

void ImportMerge::add(Bookmark bookmark) {
    const Bookmark& b = added_.emplace_back(std::move(bookmark));
    if (vaultMade_) vault_.insert(&added_.back());
    if (vaultSitesMade_) vaultSites_.insert(added_.back().site);
    if (passesGroupTest(b.group) && !selector_.count(b.group)) selector_.insert(groups_.emplace_back(b.group));
}

bool ImportMerge::addFavorite(const ImportedFavorite& favorite) {
    if (favorite.address.empty()) return false;
    const Bookmark b{favorite.address, favorite.caption, "", "", favorite.group};
    if (!vault().count(&b)) add(b);
    return true;
}

bool ImportMerge::addUnlessOnDisplay(Bookmark bookmark) {
    if (onDisplay().count(bookmark.site)) return false;
    add(std::move(bookmark));
    return true;
}

bool ImportMerge::addUnlessOnDisplay(std::string_view site, std::string_view description, std::string_view group) {
    if (onDisplay().count(site)) return false;
    add(Bookmark{std::string(site), std::string(description), "", "", std::string(group)});
    return true;
}

bool ImportMerge::addUnlessInVault(const ImportCandidate& c) {
    if (vaultSites().count(c.address)) return false;
    add(Bookmark{c.address, c.description, "", "", c.group});
    return true;
}

std::vector<Bookmark> ImportMerge::takeBookmarks() {
    std::vector<Bookmark> out;
    out.reserve(added_.size());
    for (Bookmark& b : added_) out.push_back(std::move(b));
    added_.clear();
    vault_.clear();
    vaultSites_.clear();
    vaultMade_ = vaultSitesMade_ = false;
    return out;
}

bool ImportMerge::holdsAddress(std::string_view site) {
    if (!sitesMade_) {
        sitesMade_ = true;
        sites_.reserve(master_.size());
        for (const Bookmark& b : master_) sites_.insert(b.site);
    }
    return sites_.count(site) != 0;
}

ImportPlan planImport(const std::vector<Bookmark>& master, const std::vector<std::string>& groupRows,
                      const std::vector<std::string>& visibleSites, const ImportSources& sources) {
    ImportMerge merge(master, groupRows, visibleSites);
    ImportPlan plan;
    for (const ImportedFavorite& f : sources.favorites)
        if (merge.addFavorite(f) && sources.removeFromBrowser) plan.removal.favoriteFiles.push_back(f.fileName);
    for (const NetscapeBookmark& n : sources.netscape) {
        const bool added = merge.addUnlessOnDisplay(n.address, n.description, n.group);
        // The file's lines go by exact address: a skipped row's go only when the vault holds that address.
        if (sources.removeFromBrowser && (added || merge.holdsAddress(n.address)))
            plan.removal.netscapeAddresses.push_back(n.address);
    }
    for (const AolRow& a : sources.aol) {
        const bool added = merge.addUnlessOnDisplay(a.url, a.name, a.group);
        // As for the bookmark file: a skipped row leaves the AOL files only when the vault holds its address.
        if (sources.removeFromBrowser && (added || merge.holdsAddress(a.url))) plan.removal.aolRows.push_back(a);
    }
    for (const ImportCandidate& c : sources.browsers) (void)merge.addUnlessInVault(c);
    if (sources.removeFromBrowser && !sources.netscapeFile.empty() && !plan.removal.netscapeAddresses.empty())
        plan.removal.netscapeFile = sources.netscapeFile;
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
