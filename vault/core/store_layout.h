// The names under which the store keeps the vault in the current user's registry (the tree and the
// steps of a save are described in store.h), and forgetting a vault, as the installer does when the
// user gives up the old password and the uninstaller does when the vault leaves the machine.
#pragma once

#include <platform/registry.h>

namespace ql {

inline constexpr const char* kVaultKey = "Software\\Korvath\\Bookmarks";
inline constexpr const char* kZovKey = "Software\\zov";

// Values of the vault key.
inline constexpr const char* kPasswordValue = "Password";           // the verifier
inline constexpr const char* kPasswordNewValue = "PasswordNew";     // the verifier of a save under way
inline constexpr const char* kSaveCommittedValue = "SaveCommitted"; // 1 once a save's new store is the store
// While bookmarks are appended to the stored ones: "first count width", the numbers and width of their names.
inline constexpr const char* kAppendPendingValue = "AppendPending";
// Subkeys of the vault key, each with a staging twin named with the suffix while a save is under way.
inline constexpr const char* kBookmarksSubkey = "Bookmarks";
inline constexpr const char* kGroupsSubkey = "Groups";
inline constexpr const char* kStagingSuffix = ".new";
// Subkey of the vault key that a restore stages its settings and last group in, applied with its swap.
inline constexpr const char* kRestoreStagingSubkey = "Restore.new";
// "Set aside " N: the values a first run found without a verifier.
inline constexpr const char* kSetAsidePrefix = "Set aside ";
// The value names' prefixes ("Favorite" N, "Group" N), which are also the kinds the values are sealed as.
inline constexpr const char* kFavoriteValue = "Favorite";
inline constexpr const char* kGroupValue = "Group";
// Under kZovKey: the last group on display, sealed as kind "Lug".
inline constexpr const char* kLastGroupValue = "Lug";

// Subkey of the vault key that holds the capture key pair: "Public" (base64 of the X25519 public half)
// and "Private" (its private half sealed under the store key as kind "Capture"). A change of password
// and a restore stage it in its ".new" twin, swapped in with the bookmarks and groups.
inline constexpr const char* kCaptureSubkey = "Capture";
inline constexpr const char* kCapturePublicValue = "Public";
inline constexpr const char* kCapturePrivateValue = "Private";
inline constexpr const char* kCaptureKind = "Capture";
// Subkey of the vault key that holds the pages captured while the vault was locked, "Page" N, each
// sealed to the public half as kind "Inbox". A restore stages it in its ".new" twin.
inline constexpr const char* kInboxSubkey = "Inbox";
inline constexpr const char* kInboxPageValue = "Page";
inline constexpr const char* kInboxKind = "Inbox";

enum class ForgetScope {
    // The verifier and everything sealed under it; the settings and "installdir" stay.
    SealedValues,
    // The whole vault key, settings and "installdir" included, and the sealed values elsewhere.
    Everything,
};

// Forgets the current user's vault: its verifier (also one of a save under way), its bookmarks and
// groups (also those staged by a save and those set aside by a first run) and its last group on
// display, and with Everything the vault key itself. The keys "Software\Korvath" and "Software\zov"
// stay. Throws RegistryError when a deletion fails.
void forgetVault(Registry& registry, ForgetScope scope);

// True when a verifier is stored: in "Password", or in "PasswordNew" while a save of a new password is
// under way. Read without the store, so that a program that only asks needs none of its cryptography.
[[nodiscard]] bool hasStoredVerifier(Registry& registry);

} // namespace ql
