#include "vault_session.h"

#include "backup.h"

#include <platform/secure_text.h>

#include <future>
#include <utility>

namespace ql {
namespace {

const char* const kSaveBlocked =
    "Quillory could not read all of your stored bookmarks in this run, so it cannot save changes without "
    "losing the ones that it did not read.\r\rClose Quillory and start it again.";

std::vector<std::string> groupRowsOf(std::vector<std::string> groups) {
    sortGroupNames(groups);
    groups.insert(groups.begin(), {"<Default>", "<All>"});
    return groups;
}

} // namespace

VaultSession::VaultSession(Registry& registry, KdfParams kdf, KdfCalibration calibrate)
    : reg_(registry), store_(registry), kdf_(kdf), calibrate_(std::move(calibrate)) {}

KdfParams VaultSession::newVerifierCost() const { return calibrate_ ? calibrate_() : kdf_; }

void VaultSession::open() {
    try {
        store_.recoverInterruptedSave();
    } catch (const RegistryError&) {
        // The load tries again and, when it fails, blocks the saves; the verifier in force is read either way.
    }
    verifier_ = store_.readVerifier();
}

std::optional<std::string> VaultSession::storeFirstPassword(const std::string& password) {
    prefetched_.reset();
    std::optional<std::string> setAside = store_.setAsideStoredValues();
    NewVerifier first = makeVerifier(password, newVerifierCost());
    store_.writeVerifier(first.text);
    verifier_ = std::move(first.text);
    key_ = std::move(first.key);
    state_ = State::Open;
    // So that a capture works before the first unlock of the next run; a failure here is tried
    // again at the next unlock.
    try {
        (void)ensureCaptureKey();
    } catch (const RegistryError&) {
    }
    return setAside;
}

VaultSession::Check VaultSession::checkPassword(const std::string& typed) {
    if (verifier_.empty()) return Check::Wrong;
    if (isCurrentVerifier(verifier_)) {
        if (!isWellFormedVerifier(verifier_)) return Check::Damaged;
        std::optional<VaultKey> key;
        std::optional<StoredValues> read;
        if (loaded()) {
            key = unlockVerifier(typed, verifier_);
        } else {
            // The stored values need no key: this thread lists them and decodes their base64 while a
            // second one derives the key, so that only their decryption waits for it. The registry stays
            // with this thread, and the many small blocks of the listing with its heap; the key
            // derivation's one large block goes back to the system when freed.
            std::future<std::optional<VaultKey>> deriving =
                std::async(std::launch::async, [&] { return unlockVerifier(typed, verifier_); });
            read = readStoredValues();
            BookmarkStore::decodeStoredValues(*read);
            key = deriving.get();
        }
        if (!key) return Check::Wrong;
        key_ = std::move(key);
        prefetched_ = std::move(read);
        return Check::Right;
    }
    std::optional<char> marker = BookmarkStore::legacyMarker(verifier_, typed);
    if (!marker) return Check::Wrong;
    if (!loaded()) legacy_ = Legacy{*marker, makeVerifier(typed, newVerifierCost())};
    return Check::Right;
}

bool VaultSession::isPassword(const std::string& typed) const {
    if (verifier_.empty()) return false;
    if (isCurrentVerifier(verifier_)) return isWellFormedVerifier(verifier_) && unlockVerifier(typed, verifier_);
    return BookmarkStore::legacyMarker(verifier_, typed).has_value();
}

std::optional<std::string> VaultSession::recoverForLoad() {
    try {
        store_.recoverInterruptedSave();
    } catch (const RegistryError& e) {
        return e.what();
    }
    return std::nullopt;
}

StoredValues VaultSession::readStoredValues() {
    if (std::optional<std::string> failure = recoverForLoad()) {
        StoredValues none;
        none.failure = std::move(failure);
        return none;
    }
    return store_.readStoredValues();
}

VaultSession::Loaded VaultSession::load(const std::function<void()>& meanwhile) {
    std::optional<StoredValues> prefetched = std::exchange(prefetched_, std::nullopt);
    LoadResult read;
    if (meanwhile && prefetched && !legacy_) {
        // The values read at the check need nothing but the key: another thread opens them while
        // this one does meanwhile's work (the window's, which allocates little).
        std::future<LoadResult> opening = std::async(
            std::launch::async, [&] { return BookmarkStore::openStoredValues(*key_, std::move(*prefetched)); });
        meanwhile();
        read = opening.get();
    } else {
        if (meanwhile) meanwhile();
        if (!legacy_)
            read = BookmarkStore::openStoredValues(*key_, prefetched ? std::move(*prefetched) : readStoredValues());
        else if (std::optional<std::string> failure = recoverForLoad())
            read.failure = std::move(failure);
        else
            read = store_.loadLegacy(verifier_, legacy_->marker);
    }

    Loaded out;
    out.bookmarks = std::move(read.bookmarks);
    out.groupRows = groupRowsOf(std::move(read.groups));
    out.unreadableBookmarks = read.keptBookmarks.size();
    out.unreadableGroups = read.keptGroups.size();
    out.failure = read.failure;
    keptBookmarks_ = std::move(read.keptBookmarks);
    keptGroups_ = std::move(read.keptGroups);
    if (read.failure) {
        state_ = State::Blocked;
        loadedBookmarks_ = out.bookmarks;
        loadedGroupRows_ = out.groupRows;
        return out;
    }
    state_ = State::Open;
    if (!legacy_) {
        inStep_ = true;
        savedCount_ = out.bookmarks.size();
        savedGroupRows_ = out.groupRows;
        return out;
    }
    const std::optional<std::string> lastGroup = store_.readLegacyLastGroup(verifier_, legacy_->marker);
    try {
        save(StoreContents{out.bookmarks, out.groupRows, {}, {}});
    } catch (const RegistryError& e) {
        out.conversionFailure = e.what();
        return out;
    }
    carryLastGroup(lastGroup);
    return out;
}

void VaultSession::save(StoreContents contents) {
    if (state_ == State::Closed) return;
    if (state_ == State::Blocked) {
        if (contents.bookmarks == loadedBookmarks_ && contents.groupRows == loadedGroupRows_) return; // nothing changed
        throw SaveBlocked(kSaveBlocked);
    }
    saveWhole(std::move(contents), legacy_ ? &legacy_->next : nullptr);
}

void VaultSession::saveAdded(const std::vector<Bookmark>& bookmarks, const std::vector<std::string>& groupRows) {
    if (state_ == State::Open && !legacy_ && inStep_ && bookmarks.size() > savedCount_ &&
        groupRows == savedGroupRows_) {
        inStep_ = false; // until the writes have worked
        if (store_.append(*key_, std::span(bookmarks).subspan(savedCount_))) {
            inStep_ = true;
            savedCount_ = bookmarks.size();
            return;
        }
    }
    save(StoreContents{bookmarks, groupRows, {}, {}});
}

void VaultSession::changePassword(const std::string& newPassword, StoreContents contents) {
    if (state_ == State::Blocked)
        throw SaveBlocked("The password cannot be changed while some of your stored bookmarks could not be read.");
    if (state_ == State::Closed) throw std::runtime_error("The password can be changed once the vault is open.");
    NewVerifier next = makeVerifier(newPassword, newVerifierCost());
    // The capture key's private half goes under the new key in the same save.
    if (key_) contents.captureKey = CaptureInbox(reg_).resealed(*key_, next.key);
    const std::optional<std::string> lastGroup = this->lastGroup();
    saveWhole(std::move(contents), &next);
    carryLastGroup(lastGroup);
}

void VaultSession::carryLastGroup(const std::optional<std::string>& group) {
    if (!group) return;
    try {
        setLastGroup(*group);
    } catch (const RegistryError&) {
        // The store is saved under the new key; a last group that stayed under the old one reads as
        // none, and "<All>" shows.
    }
}

void VaultSession::saveWhole(StoreContents contents, NewVerifier* next) {
    contents.keptBookmarks = keptBookmarks_;
    contents.keptGroups = keptGroups_;
    inStep_ = false; // until the save has worked
    bool committed = false;
    try {
        store_.save(next ? next->key : *key_, contents, next ? &next->text : nullptr, &committed);
    } catch (...) {
        if (next && committed) adopt(*next);
        throw;
    }
    if (next) adopt(*next);
    inStep_ = true;
    savedCount_ = contents.bookmarks.size();
    savedGroupRows_ = std::move(contents.groupRows);
}

// From the commit mark on, the new verifier and key are the ones that open the store.
void VaultSession::adopt(NewVerifier& next) {
    verifier_ = next.text;
    key_ = std::move(next.key);
    legacy_.reset(); // next may live in it: touched no more
}

std::string VaultSession::backup(std::uint64_t createdUtc) {
    if (!key_ || legacy_)
        throw std::runtime_error("The vault can be backed up once it is open and saved in its current form.");
    VaultBackup b;
    b.createdUtc = createdUtc;
    b.store = store_.snapshot();
    // A save of another run may have changed the password since this one began.
    if (b.store.verifier != verifier_)
        throw std::runtime_error(
            "The vault's password was changed outside this run: close Quillory and start it again.");
    return writeBackup(b, *key_);
}

VaultSession::Loaded VaultSession::restore(const StoreSnapshot& snapshot, VaultKey key) {
    bool committed = false;
    const auto takeBackup = [&] {
        verifier_ = snapshot.verifier;
        key_ = std::move(key);
        legacy_.reset();
        prefetched_.reset();
        keptBookmarks_.clear();
        keptGroups_.clear();
        inStep_ = false;
        state_ = State::Closed;
    };
    try {
        store_.restoreSnapshot(snapshot, &committed);
    } catch (...) {
        if (committed) takeBackup();
        throw;
    }
    takeBackup();
    return load();
}

bool VaultSession::ensureCaptureKey() { return key_ && CaptureInbox(reg_).ensureKeyPair(*key_); }

std::optional<OpenedInbox> VaultSession::openInbox() {
    if (!key_) return std::nullopt;
    return CaptureInbox(reg_).open(*key_);
}

void VaultSession::lock() {
    key_.reset();
    legacy_.reset(); // its next verifier's key too
    prefetched_.reset();
    keptBookmarks_.clear();
    keptGroups_.clear();
    wipeBookmarks(loadedBookmarks_);
    wipeTexts(loadedGroupRows_);
    wipeTexts(savedGroupRows_);
    inStep_ = false;
    savedCount_ = 0;
    state_ = State::Closed;
}

std::optional<std::string> VaultSession::lastGroup() {
    if (!key_) return std::nullopt;
    return store_.readLastGroup(*key_);
}

void VaultSession::setLastGroup(const std::string& group) {
    if (key_) store_.writeLastGroup(*key_, group);
}

} // namespace ql
