// The inbox: pages captured while the vault is locked, when the store key is not in memory.
//
//   HKCU\Software\Korvath\Bookmarks\Capture  "Public"   base64 of the X25519 public half
//                                             "Private"  the private half sealed under the store key, kind "Capture"
//   HKCU\Software\Korvath\Bookmarks\Inbox    "Page"N    one page, sealed to the public half as kind "Inbox"
//                                                       (crypto.h gives the sealed form)
//
// A page's plain text is a flag, "G" when the group on display at the capture was known and "-" when
// it was not, followed by the record text of a bookmark with the page's address, title and that group
// (bookmark.h): the fields are escaped, so every one reads back exactly.
//
// A locked capture writes one value, so an interruption leaves the inbox as it was or with the page
// added. N counts on from the highest number stored, in five digits, so that name order (Wine's
// enumeration order) is arrival order. The next unlock opens every page; the values go only after the
// save that keeps the chosen pages, so a failure in between loses none.
#pragma once

#include "bookmark.h"
#include "crypto.h"
#include "store.h"

#include <platform/registry.h>

#include <optional>
#include <string>
#include <vector>

namespace ql {

// At most this many pages wait: a local program that fills the inbox cannot fill the registry.
inline constexpr std::size_t kInboxLimit = 1000;

struct InboxPage {
    std::string address, title;
    std::optional<std::string> group; // the group on display at the capture, when it was known
    bool operator==(const InboxPage&) const = default;
};

struct InboxEntry {
    std::string name; // the value's name
    InboxPage page;
};

struct OpenedInbox {
    std::vector<InboxEntry> pages;    // in arrival order
    std::vector<std::string> damaged; // names of the values that do not open (or no pair opens)
    // Every value read, the damaged ones included: what goes once the kept pages are saved.
    [[nodiscard]] std::vector<std::string> names() const;
};

// A page that arrived, as the unlock offers it: the bookmark it becomes and whether the vault (or a page
// before it in the inbox) already holds its address, letter case aside.
struct InboxCandidate {
    std::string name;
    Bookmark bookmark;
    bool present = false;
};
// groupRows: the group selector's rows; shownGroup: the group that a capture now takes (empty for
// "<All>"), used for a page whose group was not known or no longer exists.
[[nodiscard]] std::vector<InboxCandidate> inboxCandidates(const std::vector<InboxEntry>& pages,
                                                          const std::vector<Bookmark>& vault,
                                                          const std::vector<std::string>& groupRows,
                                                          const std::string& shownGroup);

class CaptureInbox {
public:
    explicit CaptureInbox(Registry& registry) : reg_(registry), store_(registry) {}

    enum class Deposit { Stored, Full, NoKey };
    // Seals page to the stored public half into a value of its own. NoKey: no pair is stored (a vault
    // never unlocked by this version), Full: kInboxLimit pages wait. Throws RegistryError when the write fails.
    [[nodiscard]] Deposit deposit(const InboxPage& page);
    // True when a public half is stored, so that deposit can seal.
    [[nodiscard]] bool canSeal();
    [[nodiscard]] std::size_t count();

    // Makes and stores a new pair when none is stored or the stored private half does not open under
    // key. True when it made one.
    bool ensureKeyPair(const VaultKey& key);
    // The stored pair with its private half sealed under newKey instead of key, for the save that
    // changes the password; nullopt when no pair opens under key (the next unlock makes one).
    [[nodiscard]] std::optional<CaptureKeyValues> resealed(const VaultKey& key, const VaultKey& newKey);

    // Every page that waits, opened with the private half (itself opened with key).
    [[nodiscard]] OpenedInbox open(const VaultKey& key);
    // Deletes the named values; others that arrived since stay.
    void remove(const std::vector<std::string>& names);

    // The plain text of a page and back; nullopt for a text that is not one.
    [[nodiscard]] static std::string pageText(const InboxPage& page);
    [[nodiscard]] static std::optional<InboxPage> parsePageText(std::string_view text);

private:
    // The private half, when the stored pair opens under key and agrees with its public half.
    [[nodiscard]] std::optional<VaultKey> privateHalf(const VaultKey& key, const CaptureKeyValues& pair);
    Registry& reg_;
    BookmarkStore store_;
};

} // namespace ql
