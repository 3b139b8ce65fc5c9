// The vault's key and store over one run of the program: the verifier in force and its key, the load,
// the whole save and the one-value append, the change of password, the first run and the old-form
// store, and the values that could not be read.
//
// The rules it keeps:
// - Nothing is saved before the store was loaded (or a first password stored) in this run.
// - A value that does not decrypt is kept as stored and written again by every save; the user's
//   changes are saved beside it.
// - A load that did not see every value (a listing failed, a value is not text) blocks every save
//   that would change the store, since the save would drop what the load did not see.
// - From the commit mark of a save with a new verifier on, that verifier and its key are the ones
//   in force, even when a later step of the save fails; before it the old ones stay.
#pragma once

#include "inbox.h"
#include "store.h"

#include <functional>
#include <stdexcept>

namespace ql {

// A save refused because the load of this run did not see the whole store.
class SaveBlocked : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cost of each new verifier (first password, change of password, an old-form store rewritten),
// measured when it is made; an existing verifier keeps the cost written in it.
using KdfCalibration = std::function<KdfParams()>;

class VaultSession {
public:
    // Without a calibration every new verifier costs kdf.
    explicit VaultSession(Registry& registry, KdfParams kdf = {}, KdfCalibration calibrate = {});

    // The start of a run: completes or discards an interrupted save, and reads the verifier in force.
    void open();
    // The verifier in force; empty when none is stored (a first run).
    [[nodiscard]] const std::string& verifier() const { return verifier_; }
    // True once the store was loaded, or a first password stored, in this run.
    [[nodiscard]] bool loaded() const { return state_ != State::Closed; }

    // A first run: moves aside any values stored without a verifier (store.h), stores the verifier of
    // password and opens the empty store. Returns the name of the set-aside key when it moved any.
    [[nodiscard]] std::optional<std::string> storeFirstPassword(const std::string& password);

    enum class Check { Right, Wrong, Damaged };
    // Right takes the key of the password for the run. Damaged: the verifier cannot be read, so no
    // password can be checked. Before the store is loaded, the stored values are read while the key
    // is derived on a second thread, and a right password keeps them for load.
    [[nodiscard]] Check checkPassword(const std::string& typed);
    // Whether typed is the password in force, taking nothing: the current password asked before a change.
    [[nodiscard]] bool isPassword(const std::string& typed) const;

    struct Loaded {
        std::vector<Bookmark> bookmarks;
        std::vector<std::string> groupRows;  // "<Default>", "<All>", then the groups in sorted order
        std::size_t unreadableBookmarks = 0; // values kept as stored
        std::size_t unreadableGroups = 0;
        // The store was not read whole: saves that change it are refused in this run.
        std::optional<std::string> failure;
        // An old-form store was read but could not be written in the current form; the next save tries again.
        std::optional<std::string> conversionFailure;
    };
    // Reads the store after a right password; an old-form store is written at once in the current
    // form, under a new verifier of the same password. meanwhile, when given, runs on this thread
    // before the lists are made: while another thread opens the values read at the check, or before
    // the load when there are none.
    [[nodiscard]] Loaded load(const std::function<void()>& meanwhile = {});

    // The whole store: the contents and the kept values. Does nothing before the store is loaded;
    // throws SaveBlocked for a change after a load that was not whole.
    void save(StoreContents contents);
    // As save, after bookmarks were appended to the list: only the added ones are written when the
    // store holds exactly the list before them and the same group rows.
    void saveAdded(const std::vector<Bookmark>& bookmarks, const std::vector<std::string>& groupRows);
    // The new verifier with the whole store under its key, in one save.
    void changePassword(const std::string& newPassword, StoreContents contents);

    // A backup of the store as it is stored (backup.h), made at createdUtc (seconds since 1970, UTC),
    // under the key in force. Throws before the store is open in the current form.
    [[nodiscard]] std::string backup(std::uint64_t createdUtc);
    // Puts a backup's store in the place of this one in one committed save (the old store stays whole
    // until the commit mark), takes the backup's verifier and key (from the commit mark on, even when a
    // later step fails) and loads the store again. A failure after the commit mark leaves the session
    // closed, so that the lists shown, which are the old store's, are never saved over the new one.
    [[nodiscard]] Loaded restore(const StoreSnapshot& snapshot, VaultKey key);

    // The capture key pair and the inbox (inbox.h), under the key in force; nothing without a key.
    // Makes a pair when none opens under the key; true when it made one.
    bool ensureCaptureKey();
    [[nodiscard]] std::optional<OpenedInbox> openInbox();
    // The lock: the key and everything read from the store are forgotten (the key's secure memory is
    // wiped); the verifier stays. The next right password reads the store again. Nothing is saved.
    void lock();
    // Whether the store holds lists of that many bookmarks and these group rows, as far as the session
    // tells without comparing every bookmark: false after a save that failed, which a later save may
    // still make good, and after a group was added (that is saved with the next change).
    [[nodiscard]] bool holds(std::size_t bookmarks, const std::vector<std::string>& groupRows) const {
        return state_ != State::Open || (inStep_ && bookmarks == savedCount_ && groupRows == savedGroupRows_);
    }

    // The last group on display, sealed under the key in force; nothing without a key.
    [[nodiscard]] std::optional<std::string> lastGroup();
    void setLastGroup(const std::string& group);

private:
    enum class State { Closed, Open, Blocked };
    // An old-form store: the marker of its values, and the verifier that the first save brings in.
    struct Legacy {
        char marker;
        NewVerifier next;
    };

    // Completes or discards an interrupted save, since the live keys are whole only when none is
    // pending; the error when that fails.
    [[nodiscard]] std::optional<std::string> recoverForLoad();
    // The stored values as a load reads them, after recoverForLoad.
    [[nodiscard]] StoredValues readStoredValues();
    void saveWhole(StoreContents contents, NewVerifier* next);
    void adopt(NewVerifier& next);
    // Writes the last group on display again under the key now in force.
    void carryLastGroup(const std::optional<std::string>& group);

    [[nodiscard]] KdfParams newVerifierCost() const;

    Registry& reg_;
    BookmarkStore store_;
    KdfParams kdf_;
    KdfCalibration calibrate_;
    State state_ = State::Closed;
    std::string verifier_;
    std::optional<VaultKey> key_;
    std::optional<Legacy> legacy_;
    // Read during the right password's check, for the load that follows it.
    std::optional<StoredValues> prefetched_;
    std::vector<StoredValue> keptBookmarks_;
    std::vector<StoredValue> keptGroups_;
    // Blocked: what the load showed; a save of exactly that changes nothing and is let pass.
    std::vector<Bookmark> loadedBookmarks_;
    std::vector<std::string> loadedGroupRows_;
    // In step: the store holds savedCount_ bookmarks, the first ones of the list, and these group rows.
    bool inStep_ = false;
    std::size_t savedCount_ = 0;
    std::vector<std::string> savedGroupRows_;
};

} // namespace ql
