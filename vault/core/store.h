// The bookmark store in the registry of the current user.
//
//   HKCU\Software\Korvath\Bookmarks            "Password"      the verifier (crypto.h)
//   HKCU\Software\Korvath\Bookmarks\Bookmarks  "Favorite"N     sealed record text, kind "Favorite"
//   HKCU\Software\Korvath\Bookmarks\Groups     "Group"N        sealed group name, kind "Group"
//   HKCU\Software\zov                          "Lug"           sealed last group on display, kind "Lug"
//   HKCU\Software\Korvath\Bookmarks\Capture    "Public", "Private"  the capture key pair (store_layout.h)
//   HKCU\Software\Korvath\Bookmarks\Inbox      "Page"N         pages captured while locked (inbox.h)
//
// N is the row number in five or more decimal digits with leading zeros, so that name order equals
// write order (Wine enumerates values by name, Windows in write order). A load never looks at names.
//
// A value that does not decrypt is kept as it is stored (name and data) and written again, unchanged,
// by every save, in its place in name order; the new values are numbered around it.
//
// A save never touches the live keys until the new store is whole:
//   1. write a new verifier into "PasswordNew" (when the password changes), the new store into
//      "Bookmarks.new" and "Groups.new", and flush them to disk;
//   2. set "SaveCommitted" = 1 in the vault key: from here on the new store (and its verifier) is the store;
//   3. replace each live key by its ".new" twin (delete, rename), move "PasswordNew" to "Password",
//      delete "SaveCommitted".
// Bookmarks added after the stored ones are appended instead (BookmarkStore::append): a single value
// in one write; more under the mark "AppendPending" in the vault key, written and flushed before the
// first of them, which names them and goes once they are all on disk. A mark found at start-up (or
// before a save) takes its values away again, so that a load sees the store before the append or after it.
//
// A save that carries the capture key pair (a change of password re-seals its private half) stages it
// in "Capture.new" in step 1; a restore stages "Capture.new" and "Inbox.new" too. Step 3 swaps every
// ".new" twin that exists. Step 3 can run again from any point. A restore (restoreSnapshot) is such a save of values as
// they were stored, with the settings and the last group staged in "Restore.new", which step 3 copies into the vault
// key (and "Lug" into "Software\zov") before it clears the mark. At start-up a committed save is completed and an
// uncommitted one is thrown away, so a load sees the old store or the new one, whole.
//
// A first run that finds stored values without a verifier copies them aside before it stores anything,
// into "Software\Korvath\Bookmarks\Set aside N" (N the first number free): its subkeys "Bookmarks" and
// "Groups" hold the values as they were, its values "Password" the verifier there was (empty text when
// there was none) and "Lug" the last group; then the originals are deleted. Copying the two subkeys back,
// with the old verifier in "Password" and "Lug" in "Software\zov", restores them. (Copies, not renames:
// Wine's key rename loses a neighbouring key when the new name sorts right after the old one.)
#pragma once

#include "bookmark.h"
#include "crypto.h"
#include "store_layout.h"

#include <platform/registry.h>

#include <functional>
#include <span>

namespace ql {

// One registry value exactly as it is stored.
struct StoredValue {
    std::string name;
    std::string data;
    bool operator==(const StoredValue&) const = default;
};

// The capture key pair as stored: base64 of the public half, and the private half sealed under the
// store key as kind "Capture".
struct CaptureKeyValues {
    std::string publicKey;
    std::string sealedPrivate;
    bool operator==(const CaptureKeyValues&) const = default;
};

struct StoreContents {
    std::vector<Bookmark> bookmarks;
    // The rows of the group selector; "<Default>" and "<All>" are not stored. A row's number is its
    // "Group" N, unless a kept value holds that name.
    std::vector<std::string> groupRows;
    // Values that a load could not read, written again unchanged.
    std::vector<StoredValue> keptBookmarks;
    std::vector<StoredValue> keptGroups;
    // When set, written in the same save, sealed under the save's key.
    std::optional<CaptureKeyValues> captureKey = std::nullopt;
};

// The bookmark and group values as a listing found them, before any is opened.
struct StoredValues {
    std::vector<StoredValue> bookmarks;
    std::vector<StoredValue> groups;
    // Set when the listing did not see every value; what it saw before is kept.
    std::optional<std::string> failure;
    // The values' base64 decoded ahead of their opening, in step with bookmarks and groups (empty text
    // for a value that is not base64); empty when not decoded (BookmarkStore::decodeStoredValues).
    std::vector<std::string> decodedBookmarks;
    std::vector<std::string> decodedGroups;
};

// A setting of the vault key as stored: text, or a number (REG_DWORD).
struct StoredSetting {
    std::string name;
    std::optional<std::string> text; // nullopt: a number
    std::uint32_t number = 0;
    bool operator==(const StoredSetting&) const = default;
};

// The whole vault as stored, sealed values untouched: what a backup holds and a restore writes back.
struct StoreSnapshot {
    std::string verifier;
    std::vector<StoredValue> bookmarks; // in enumeration order
    std::vector<StoredValue> groups;
    std::string lastGroup; // sealed as stored; empty when there is none
    // Every value of the vault key but the verifier, the marks of a save and the install folder,
    // which belongs to the machine and not to the vault.
    std::vector<StoredSetting> settings;
    std::optional<CaptureKeyValues> captureKey; // none in a vault of an earlier version
    std::vector<StoredValue> inbox;             // "Page" N, in enumeration order
    bool operator==(const StoreSnapshot&) const = default;
};

struct LoadResult {
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> groups; // in enumeration order, unsorted
    // The values that do not decrypt (or hold no record), as stored, in enumeration order.
    std::vector<StoredValue> keptBookmarks;
    std::vector<StoredValue> keptGroups;
    // Set when the load did not see every value (a listing failed, or a value is not text and so
    // cannot be kept): a save would drop what it did not see.
    std::optional<std::string> failure;
};

class BookmarkStore {
public:
    explicit BookmarkStore(Registry& registry) : reg_(registry) {}

    // Completes a committed save that was interrupted, or discards an uncommitted one.
    void recoverInterruptedSave();

    // The verifier in force: "PasswordNew" while a committed save is not yet completed, else
    // "Password"; empty text when there is none (the first run).
    [[nodiscard]] std::string readVerifier();
    // Writes "Password" alone; used for the first password, when no store exists to rewrite.
    void writeVerifier(const std::string& verifier);

    [[nodiscard]] LoadResult load(const VaultKey& key);
    // A load in two steps: the listing needs no key, so it can run while the key is derived.
    [[nodiscard]] StoredValues readStoredValues();
    // The bookmarks are opened on a few threads natively (threads = 0: as many as the machine and the
    // listing's size make worth it; a test may name the number), each a run of the listing; the result
    // is in listing order whatever the threads.
    [[nodiscard]] static LoadResult openStoredValues(const VaultKey& key, StoredValues values, std::size_t threads = 0);
    // Decodes the listed values' base64, which needs no key: done while the key is derived, it leaves
    // openStoredValues only the decryption.
    static void decodeStoredValues(StoredValues& values);
    // Writes the whole store. With newVerifier, "Password" changes in the same save. *committed is set
    // once the commit mark is written: from then on the new store is the store, even when a later
    // step of the save throws. The values are sealed on a few other threads while this one writes them.
    void save(const VaultKey& key, const StoreContents& contents, const std::string* newVerifier = nullptr,
              bool* committed = nullptr);
    // Adds bookmarks after the stored ones, each in one value write (under the append mark when there
    // are more than one), sealed on a few other threads while this one writes them. A failure takes
    // back what was written. Returns false, writing nothing, when only a whole save can place them: an
    // interrupted save or append is pending, a new value's name is taken, or the new numbers need one
    // more digit than the stored ones.
    [[nodiscard]] bool append(const VaultKey& key, std::span<const Bookmark> added);

    // The capture key pair as stored; nullopt when either half is missing.
    [[nodiscard]] std::optional<CaptureKeyValues> readCaptureKey();
    // Writes the pair in place (the private half first, so that a pair is whole once its public half is).
    void writeCaptureKey(const CaptureKeyValues& pair);

    // The last group on display; nullopt when missing or unreadable.
    [[nodiscard]] std::optional<std::string> readLastGroup(const VaultKey& key);
    void writeLastGroup(const VaultKey& key, const std::string& group);

    // Stores of earlier versions: their values were scrambled with the old verifier text as key and
    // one marker character that nobody knows now. The verifier reveals it: unscrambled with the
    // right password, it reads marker + password.
    [[nodiscard]] static std::optional<char> legacyMarker(std::string_view oldVerifier, std::string_view password);
    [[nodiscard]] LoadResult loadLegacy(const std::string& oldVerifier, char marker);
    [[nodiscard]] std::optional<std::string> readLegacyLastGroup(const std::string& oldVerifier, char marker);

    // For a first run: moves the stored values aside (see the top of this file) when there are any.
    // Returns the name of the key that holds them, "Set aside N".
    [[nodiscard]] std::optional<std::string> setAsideStoredValues();

    // The store as it stands, after an interrupted save was completed or discarded. Throws
    // RegistryError when it cannot be read whole.
    [[nodiscard]] StoreSnapshot snapshot();
    // Puts a snapshot in the store's place through the steps of a save: the old store stays whole until
    // the commit mark (*committed set then), and from it on the snapshot is the store.
    void restoreSnapshot(const StoreSnapshot& snapshot, bool* committed = nullptr);

    // A seam for tests: when set, called on a sealing thread before each value of a save is sealed,
    // with its place in the save (the bookmarks, then the groups); what it throws fails the save.
    std::function<void(std::size_t)> beforeSeal;

private:
    // Each opens a stored value's data, given with its place among the values of its kind.
    using BookmarkOpener = std::function<std::optional<Bookmark>(const std::string&, std::size_t)>;
    using GroupOpener = std::function<std::optional<std::string>(const std::string&, std::size_t)>;
    void completeSwap();
    // Deletes the values that the append mark names, then the mark.
    void undoAppend(RegistryKey& vault, const std::string& mark);
    // Step 3 of a restore: the staged settings and last group into their places, then the staging key goes.
    void applyRestoredSettings();
    // Reads the bookmark and group values, each through open (nullopt: cannot be read, kept as stored).
    LoadResult loadWith(const BookmarkOpener& openBookmark, const GroupOpener& openGroup);
    static LoadResult openWith(StoredValues values, const BookmarkOpener& openBookmark, const GroupOpener& openGroup);
    Registry& reg_;
};

// Alphabetical without regard to case, as the group selector's list is sorted.
void sortGroupNames(std::vector<std::string>& names);

} // namespace ql
