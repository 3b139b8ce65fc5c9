/*
 * Keeps captured pages as registry values that deposit can write with the public half of a key
 * pair alone, while reading them needs the private half, itself sealed under the vault's key.
 * deposit turns a page into flagged record text and seals it; open undoes this through
 * privateHalf, openSealed and parsePageText and sorts each value into pages or damaged.
 * ensureKeyPair has to have stored a pair before deposit can succeed. open deletes nothing: the
 * caller saves what it keeps, then passes the names to remove.
 */
#include "inbox.h"

#include "base64.h"
#include "bookmark.h"
#include "bookmark_list.h"

#include <platform/text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ql {
namespace {

const std::string kInboxPath = std::string(kVaultKey) + "\\" + kInboxSubkey;
constexpr int kPageDigits = 5;

// The number of a value named "Page" N; nullopt for any other name.
std::optional<unsigned long> pageNumber(const std::string& name) {
    const std::size_t prefix = std::strlen(kInboxPageValue);
    if (name.size() <= prefix || name.compare(0, prefix, kInboxPageValue) != 0) return std::nullopt;
    unsigned long n = 0;
    for (std::size_t i = prefix; i < name.size(); ++i) {
        // The bound is tested before the multiplication, so the largest result is 100000000 * 10 +
        // 9 = 1000000009, which fits a 32-bit unsigned long and leaves room for the + 1 in
        // deposit.
        if (name[i] < '0' || name[i] > '9' || n > 100000000) return std::nullopt;
        n = n * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return n;
}

} // namespace

std::vector<std::string> OpenedInbox::names() const {
    std::vector<std::string> out;
    for (const InboxEntry& e : pages) out.push_back(e.name);
    out.insert(out.end(), damaged.begin(), damaged.end());
    return out;
}

std::vector<InboxCandidate> inboxCandidates(const std::vector<InboxEntry>& pages, const std::vector<Bookmark>& vault,
                                            const std::vector<std::string>& groupRows, const std::string& shownGroup) {
    // The capture's duplicate test: the same address, letter case aside, anywhere in the vault.
    const auto held = [&](const std::string& address, std::size_t before) {
        // Only pages before this one count, so of two waiting pages with one address the first is
        // not present and the second is. Testing against all pages would make each page its own
        // duplicate.
        for (const Bookmark& b : vault)
            if (equalIgnoringCase(b.site, address)) return true;
        for (std::size_t i = 0; i < before; ++i)
            if (equalIgnoringCase(pages[i].page.address, address)) return true;
        return false;
    };
    std::vector<InboxCandidate> out;
    for (const InboxEntry& e : pages) {
        // Each pass adds exactly one candidate, so the size of out is also the index of e in
        // pages.
        const std::size_t at = out.size();
        const std::optional<std::string>& group = e.page.group;
        // An empty group and the default one pass without a look at groupRows; another name has to
        // be among the rows, or the page falls back to shownGroup.
        const bool groupExists = group && (group->empty() || *group == kDefaultGroup ||
                                           std::find(groupRows.begin(), groupRows.end(), *group) != groupRows.end());
        InboxCandidate c{e.name, Bookmark{e.page.address, e.page.title, "", "", groupExists ? *group : shownGroup}};
        c.present = held(e.page.address, at);
        out.push_back(std::move(c));
    }
    return out;
}

std::string CaptureInbox::pageText(const InboxPage& page) {
    // An unknown group and an empty one give the same record text, so the flag alone tells them
    // apart on the way back.
    return (page.group ? "G" : "-") + recordText(Bookmark{page.address, page.title, "", "", page.group.value_or("")});
}

std::optional<InboxPage> CaptureInbox::parsePageText(std::string_view text) {
    if (text.empty() || (text[0] != 'G' && text[0] != '-')) return std::nullopt;
    std::optional<Bookmark> b = parseRecord(text.substr(1));
    if (!b || b->site.empty()) return std::nullopt;
    InboxPage page{b->site, b->description, std::nullopt};
    if (text[0] == 'G') page.group = b->group;
    return page;
}

bool CaptureInbox::canSeal() {
    std::optional<CaptureKeyValues> pair = store_.readCaptureKey();
    if (!pair) return false;
    std::optional<std::string> pub = base64Decode(pair->publicKey);
    return pub && pub->size() == kX25519Size;
}

std::size_t CaptureInbox::count() {
    auto k = reg_.openKey(RootKey::CurrentUser, kInboxPath, false);
    return k ? k->valueCount() : 0;
}

CaptureInbox::Deposit CaptureInbox::deposit(const InboxPage& page) {
    std::optional<CaptureKeyValues> pair = store_.readCaptureKey();
    std::optional<std::string> pub = pair ? base64Decode(pair->publicKey) : std::nullopt;
    // Returning here comes before the inbox key is opened for writing, so without a usable public
    // half that key is not touched.
    if (!pub || pub->size() != kX25519Size) return Deposit::NoKey;
    auto k = reg_.openKey(RootKey::CurrentUser, kInboxPath, true);
    // Damaged values count too and use up the limit until they are removed.
    if (k->valueCount() >= kInboxLimit) return Deposit::Full;
    unsigned long next = 0;
    k->forEachValue([&](const std::string& name, const std::optional<std::string>&) {
        // Gaps are not filled: with Page00000 and Page00007 stored, the next is Page00008. Names
        // without a page number do not take part.
        if (std::optional<unsigned long> n = pageNumber(name)) next = std::max(next, *n + 1);
    });
    char name[48];
    std::snprintf(name, sizeof name, "%s%0*lu", kInboxPageValue, kPageDigits, next);
    k->writeString(name, sealToPublic(*pub, kInboxKind, pageText(page)));
    k->flush();
    return Deposit::Stored;
}

std::optional<VaultKey> CaptureInbox::privateHalf(const VaultKey& key, const CaptureKeyValues& pair) {
    std::optional<std::string> plain = openValue(key, kCaptureKind, pair.sealedPrivate);
    if (!plain || plain->size() != VaultKey::kSize) return std::nullopt;
    VaultKey out;
    std::memcpy(out.data(), plain->data(), VaultKey::kSize);
    // volatile keeps the compiler from dropping these writes to a buffer that is not read again.
    volatile char* wipe = plain->data(); // the plain private half goes at once
    for (std::size_t i = 0; i < VaultKey::kSize; ++i) wipe[i] = 0;
    std::optional<std::string> pub = capturePublicKey(out);
    // Deriving the public half again refuses a private half that opens but belongs to another
    // pair; pages sealed to the stored public half would not open with it.
    if (!pub || base64Encode(*pub) != pair.publicKey) return std::nullopt;
    return out;
}

bool CaptureInbox::ensureKeyPair(const VaultKey& key) {
    // A pair that fails privateHalf is replaced, not repaired, and pages already sealed to the old
    // public half then come out of open as damaged.
    if (std::optional<CaptureKeyValues> stored = store_.readCaptureKey())
        if (privateHalf(key, *stored)) return false;
    const CaptureKeyPair pair = makeCaptureKeyPair();
    const std::string_view priv(reinterpret_cast<const char*>(pair.privateKey.data()), VaultKey::kSize);
    store_.writeCaptureKey({base64Encode(pair.publicKey), sealValue(key, kCaptureKind, priv)});
    return true;
}

std::optional<CaptureKeyValues> CaptureInbox::resealed(const VaultKey& key, const VaultKey& newKey) {
    std::optional<CaptureKeyValues> stored = store_.readCaptureKey();
    if (!stored) return std::nullopt;
    std::optional<VaultKey> priv = privateHalf(key, *stored);
    if (!priv) return std::nullopt;
    const std::string_view bytes(reinterpret_cast<const char*>(priv->data()), VaultKey::kSize);
    // Nothing is written here. The public half stays the same, so pages already waiting still open
    // after the password changes.
    return CaptureKeyValues{stored->publicKey, sealValue(newKey, kCaptureKind, bytes)};
}

OpenedInbox CaptureInbox::open(const VaultKey& key) {
    OpenedInbox out;
    auto k = reg_.openKey(RootKey::CurrentUser, kInboxPath, false);
    if (!k) return out;
    std::vector<StoredValue> values;
    // A value that is not text is no page: listed as damaged, so that it goes too.
    k->forEachValue([&](const std::string& name, const std::optional<std::string>& data) {
        values.push_back({name, data.value_or("")});
    });
    std::optional<CaptureKeyValues> pair = store_.readCaptureKey();
    std::optional<VaultKey> priv = pair ? privateHalf(key, *pair) : std::nullopt;
    std::optional<std::string> pub = pair ? base64Decode(pair->publicKey) : std::nullopt;
    for (StoredValue& v : values) {
        // Without a working pair, plain stays empty for every value and all of them are listed as
        // damaged, so none drops out of names().
        std::optional<std::string> plain = priv && pub ? openSealed(*priv, *pub, kInboxKind, v.data) : std::nullopt;
        std::optional<InboxPage> page = plain ? parsePageText(*plain) : std::nullopt;
        if (page)
            out.pages.push_back({v.name, std::move(*page)});
        else
            out.damaged.push_back(v.name);
    }
    return out;
}

void CaptureInbox::remove(const std::vector<std::string>& names) {
    auto k = reg_.openKey(RootKey::CurrentUser, kInboxPath, false);
    if (!k) return;
    for (const std::string& name : names) k->deleteValue(name);
    k->flush();
}

} // namespace ql
