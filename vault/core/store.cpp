#include "store.h"

#include "base64.h"
#include "bookmark_list.h"
#include "scrambler.h"

#include <platform/text.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

namespace ql {
namespace {

const std::string kVault = kVaultKey;
const std::string kBookmarks = kVault + "\\" + kBookmarksSubkey;
const std::string kGroups = kVault + "\\" + kGroupsSubkey;
const std::string kCapture = kVault + "\\" + kCaptureSubkey;
const std::string kInbox = kVault + "\\" + kInboxSubkey;

std::string numbered(const char* prefix, std::size_t n, int width) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%0*zu", prefix, width, n);
    return buf;
}

int digitsFor(std::size_t count) {
    int width = 5;
    for (std::size_t limit = 100000; count > limit; limit *= 10) ++width;
    return width;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string lastName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// Appends every value of key (at path) to into, in enumeration order. A value that is not text cannot
// be kept exactly, so it fails the listing like a registry error; what came before it stays in into.
void listTextValues(RegistryKey& key, const std::string& path, std::vector<StoredValue>& into) {
    key.forEachValue([&](const std::string& name, const std::optional<std::string>& data) {
        if (!data) throw RegistryError("The value '" + name + "' of " + path + " is not text");
        into.push_back({name, *data});
    });
}

// One value of a save: its name, and its data when it is kept as stored, else its place among the
// values that the save seals.
struct Slot {
    std::string name;
    const std::string* kept = nullptr;
    std::size_t sealed = 0;
};

// The values of one store key in the order they are written: each sealed value (given by the number
// it wishes for, its row, and its place among the sealed ones) gets that number or the next one free
// after the one before, around the names of the kept values; then all in name order, the order in
// which Wine lists them, as Windows lists write order. The sealed values keep their order.
std::vector<Slot> numberedSlots(const char* prefix, const std::vector<std::pair<std::size_t, std::size_t>>& sealed,
                                const std::vector<StoredValue>& kept) {
    std::unordered_set<std::string> taken;
    for (const StoredValue& v : kept) taken.insert(lower(v.name));
    const std::size_t limit = (sealed.empty() ? 0 : sealed.back().first + 1) + kept.size();
    const int width = digitsFor(limit);
    std::vector<Slot> out;
    out.reserve(sealed.size() + kept.size());
    std::size_t next = 0;
    for (const auto& [wished, place] : sealed) {
        std::size_t number = std::max(wished, next);
        std::string name = numbered(prefix, number, width);
        while (taken.count(lower(name))) name = numbered(prefix, ++number, width);
        next = number + 1;
        out.push_back({std::move(name), nullptr, place});
    }
    if (kept.empty()) return out;
    for (const StoredValue& v : kept) out.push_back({v.name, &v.data, 0});
    std::stable_sort(out.begin(), out.end(),
                     [](const Slot& a, const Slot& b) { return lower(a.name) < lower(b.name); });
    return out;
}

// How many threads share work of that many units that each pay for a thread: up to four natively (a
// save of 10,000 bookmarks seals in 20 ms instead of 50, and a load opens them in 9 ms instead of 16).
// Under Wine every allocation takes the heap's lock, and threads that allocate as much as sealing and
// opening do wait on it: four made a save two to four times as slow as one, and two threads opened a
// load in twice the time of one. The Windows build works on one.
std::size_t workThreads(std::size_t units) {
#ifdef _WIN32
    constexpr std::size_t kMaxThreads = 1;
#else
    constexpr std::size_t kMaxThreads = 4;
#endif
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    return std::max<std::size_t>(1, std::min(threads, units));
}

// Seals the values of a save on threads of their own, in batches handed out in order, while the saving
// thread takes each value as soon as its batch is ready and writes it. Each sealing thread has its own
// cipher handle. A failure on either side stops the other: take rethrows what stopped the sealing, and
// the destructor stops the sealing threads and waits for them. The values are handed over by batch:
// each handover locks, and under Wine a contended lock costs a server call.
class Sealer {
public:
    using SealOne = std::function<std::string(ValueCipher& cipher, std::size_t place)>;
    Sealer(const VaultKey& key, std::size_t count, SealOne sealOne)
        : sealOne_(std::move(sealOne)), sealed_(count), batches_((count + kBatch - 1) / kBatch), ready_(batches_) {
        const std::size_t used = workThreads(batches_ / 2);
        threads_.reserve(used);
        try {
            for (std::size_t i = 0; i < used; ++i) threads_.emplace_back([this, &key] { run(key); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~Sealer() { stop(); }
    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;

    // The value at place, once sealed; each is taken once.
    std::string take(std::size_t place) {
        if (place >= handedOver_) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return readyUpTo_ * kBatch > place || failure_; });
            if (readyUpTo_ * kBatch <= place) std::rethrow_exception(failure_);
            handedOver_ = std::min(readyUpTo_ * kBatch, sealed_.size());
        }
        return std::move(sealed_[place]);
    }

private:
    static constexpr std::size_t kBatch = 64;

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        for (std::thread& t : threads_) t.join();
    }

    void run(const VaultKey& key) {
        try {
            ValueCipher cipher(key);
            for (;;) {
                const std::size_t batch = nextBatch_.fetch_add(1);
                if (batch >= batches_) return;
                // The places of a batch not yet marked ready are its sealing thread's alone.
                const std::size_t end = std::min(sealed_.size(), (batch + 1) * kBatch);
                for (std::size_t place = batch * kBatch; place < end; ++place) sealed_[place] = sealOne_(cipher, place);
                std::lock_guard lock(mutex_);
                if (stopping_ || failure_) return;
                ready_[batch] = true;
                const std::size_t before = readyUpTo_;
                while (readyUpTo_ < batches_ && ready_[readyUpTo_]) ++readyUpTo_;
                if (readyUpTo_ != before) changed_.notify_one();
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            changed_.notify_one();
        }
    }

    SealOne sealOne_;
    std::vector<std::string> sealed_;
    const std::size_t batches_;
    std::atomic<std::size_t> nextBatch_{0};
    std::size_t handedOver_ = 0; // the saving thread's: places below it are ready
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> ready_;   // under mutex_: each batch, once sealed
    std::size_t readyUpTo_ = 0; // under mutex_: the batches before it are all ready
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

// The pair into the key at path, made when missing; nullopt leaves the key empty.
void writeCaptureKeyTo(Registry& reg, const std::string& path, const std::optional<CaptureKeyValues>& pair) {
    auto k = reg.openKey(RootKey::CurrentUser, path, true);
    if (!pair) return;
    k->writeString(kCapturePrivateValue, pair->sealedPrivate);
    k->writeString(kCapturePublicValue, pair->publicKey);
}

} // namespace

void sortGroupNames(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
}

void BookmarkStore::completeSwap() {
    for (const std::string& live : {kBookmarks, kGroups, kCapture, kInbox}) {
        std::string staged = live + kStagingSuffix;
        if (!reg_.keyExists(RootKey::CurrentUser, staged)) continue;
        reg_.deleteKey(RootKey::CurrentUser, live);
        reg_.renameKey(RootKey::CurrentUser, staged, lastName(live));
    }
    applyRestoredSettings();
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    if (auto verifier = vault->readString(kPasswordNewValue)) {
        vault->writeString(kPasswordValue, *verifier);
        vault->deleteValue(kPasswordNewValue);
    }
    vault->deleteValue(kSaveCommittedValue);
}

void BookmarkStore::recoverInterruptedSave() {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, false);
    if (!vault) return;
    if (auto mark = vault->readString(kAppendPendingValue)) undoAppend(*vault, *mark);
    if (vault->readDword(kSaveCommittedValue).value_or(0) != 0) {
        completeSwap();
        return;
    }
    for (const std::string& live : {kBookmarks, kGroups, kCapture, kInbox})
        reg_.deleteKey(RootKey::CurrentUser, live + kStagingSuffix);
    reg_.deleteKey(RootKey::CurrentUser, kVault + "\\" + kRestoreStagingSubkey);
    if (vault->readString(kPasswordNewValue)) vault->deleteValue(kPasswordNewValue);
}

namespace {

// Values of the vault key that are not settings of the vault: the verifier, a save's marks, and the
// install folder, which the installer writes for this machine.
bool isVaultSetting(const std::string& name) {
    for (const char* other :
         {kPasswordValue, kPasswordNewValue, kSaveCommittedValue, kAppendPendingValue, "Installdir"})
        if (equalIgnoringCase(name, other)) return false;
    return true;
}

} // namespace

void BookmarkStore::applyRestoredSettings() {
    const std::string staging = kVault + "\\" + kRestoreStagingSubkey;
    auto staged = reg_.openKey(RootKey::CurrentUser, staging, false);
    if (!staged) return;
    std::vector<StoredSetting> settings;
    staged->forEachValue([&](const std::string& name, const std::optional<std::string>& text) {
        settings.push_back({name, text, 0});
    });
    for (StoredSetting& setting : settings)
        if (!setting.text) setting.number = staged->readDword(setting.name).value_or(0);
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    for (const StoredSetting& setting : settings) {
        if (setting.name == kLastGroupValue)
            reg_.openKey(RootKey::CurrentUser, kZovKey, true)->writeString(kLastGroupValue, setting.text.value_or(""));
        else if (setting.text)
            vault->writeString(setting.name, *setting.text);
        else
            vault->writeDword(setting.name, setting.number);
    }
    reg_.deleteKey(RootKey::CurrentUser, staging);
}

StoreSnapshot BookmarkStore::snapshot() {
    recoverInterruptedSave();
    StoreSnapshot out;
    out.verifier = readVerifier();
    StoredValues values = readStoredValues();
    if (values.failure) throw RegistryError(*values.failure);
    out.bookmarks = std::move(values.bookmarks);
    out.groups = std::move(values.groups);
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    out.lastGroup = (zov ? zov->readString(kLastGroupValue) : std::nullopt).value_or("");
    out.captureKey = readCaptureKey();
    if (auto inbox = reg_.openKey(RootKey::CurrentUser, kInbox, false)) listTextValues(*inbox, kInbox, out.inbox);
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    std::vector<StoredSetting> listed;
    vault->forEachValue([&](const std::string& name, const std::optional<std::string>& text) {
        if (isVaultSetting(name)) listed.push_back({name, text, 0});
    });
    // A value that is neither text nor a number is no setting of the vault's, and stays out.
    for (StoredSetting& setting : listed) {
        if (!setting.text) {
            std::optional<std::uint32_t> number = vault->readDword(setting.name);
            if (!number) continue;
            setting.number = *number;
        }
        out.settings.push_back(std::move(setting));
    }
    return out;
}

void BookmarkStore::restoreSnapshot(const StoreSnapshot& snapshot, bool* committed) {
    recoverInterruptedSave();
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    vault->writeString(kPasswordNewValue, snapshot.verifier);
    {
        auto staged = reg_.openKey(RootKey::CurrentUser, kVault + "\\" + kRestoreStagingSubkey, true);
        for (const StoredSetting& setting : snapshot.settings) {
            if (!isVaultSetting(setting.name) || setting.name == kLastGroupValue) continue;
            if (setting.text)
                staged->writeString(setting.name, *setting.text);
            else
                staged->writeDword(setting.name, setting.number);
        }
        // Always written: a last group sealed under the old key would not open under the new one.
        staged->writeString(kLastGroupValue, snapshot.lastGroup);
    }
    // Always staged, empty when the backup has none: a pair and pages of the old key would not open.
    writeCaptureKeyTo(reg_, kCapture + kStagingSuffix, snapshot.captureKey);
    {
        auto inbox = reg_.openKey(RootKey::CurrentUser, kInbox + kStagingSuffix, true);
        for (const StoredValue& v : snapshot.inbox) inbox->writeString(v.name, v.data);
    }
    for (const auto& [live, values] :
         {std::pair{&kBookmarks, &snapshot.bookmarks}, std::pair{&kGroups, &snapshot.groups}}) {
        auto k = reg_.openKey(RootKey::CurrentUser, *live + kStagingSuffix, true);
        for (const StoredValue& v : *values) k->writeString(v.name, v.data);
        k->flush(); // the whole hive: the verifier and the staged settings too
    }
    vault->writeDword(kSaveCommittedValue, 1);
    if (committed) *committed = true;
    completeSwap();
}

std::string BookmarkStore::readVerifier() {
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, false);
    if (!vault) return "";
    if (vault->readDword(kSaveCommittedValue).value_or(0) != 0)
        if (auto next = vault->readString(kPasswordNewValue)) return *next;
    return vault->readString(kPasswordValue).value_or("");
}

void BookmarkStore::writeVerifier(const std::string& verifier) {
    reg_.openKey(RootKey::CurrentUser, kVault, true)->writeString(kPasswordValue, verifier);
}

void BookmarkStore::save(const VaultKey& key, const StoreContents& contents, const std::string* newVerifier,
                         bool* committed) {
    // The sealed values in save order: the bookmarks, then the groups (row and row number).
    std::vector<std::pair<std::size_t, std::size_t>> bookmarks, groups;
    std::vector<const std::string*> groupNames;
    bookmarks.reserve(contents.bookmarks.size());
    for (std::size_t n = 0; n < contents.bookmarks.size(); ++n) bookmarks.emplace_back(n, n);
    for (std::size_t n = 0; n < contents.groupRows.size(); ++n)
        if (!isBuiltInGroup(contents.groupRows[n])) {
            groups.emplace_back(n, bookmarks.size() + groupNames.size());
            groupNames.push_back(&contents.groupRows[n]);
        }
    Sealer sealer(key, bookmarks.size() + groups.size(), [&](ValueCipher& cipher, std::size_t place) {
        if (beforeSeal) beforeSeal(place);
        if (place < contents.bookmarks.size())
            return cipher.seal(kFavoriteValue, recordText(contents.bookmarks[place]));
        return cipher.seal(kGroupValue, *groupNames[place - contents.bookmarks.size()]);
    });

    recoverInterruptedSave();
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
    if (newVerifier) vault->writeString(kPasswordNewValue, *newVerifier);
    if (contents.captureKey) writeCaptureKeyTo(reg_, kCapture + kStagingSuffix, contents.captureKey);
    auto writeStaged = [&](const std::string& live, const std::vector<Slot>& slots) {
        auto k = reg_.openKey(RootKey::CurrentUser, live + kStagingSuffix, true);
        for (const Slot& slot : slots) k->writeString(slot.name, slot.kept ? *slot.kept : sealer.take(slot.sealed));
        // On disk before the commit mark can be: the flush writes the whole hive, kPasswordNewValue included.
        k->flush();
    };
    writeStaged(kBookmarks, numberedSlots(kFavoriteValue, bookmarks, contents.keptBookmarks));
    writeStaged(kGroups, numberedSlots(kGroupValue, groups, contents.keptGroups));
    vault->writeDword(kSaveCommittedValue, 1);
    if (committed) *committed = true;
    completeSwap();
}

bool BookmarkStore::append(const VaultKey& key, std::span<const Bookmark> added) {
    if (added.empty()) return true;
    auto vault = reg_.openKey(RootKey::CurrentUser, kVault, false);
    if (!vault || vault->readDword(kSaveCommittedValue) || vault->readString(kAppendPendingValue) ||
        reg_.keyExists(RootKey::CurrentUser, kBookmarks + kStagingSuffix))
        return false;
    auto live = reg_.openKey(RootKey::CurrentUser, kBookmarks, false);
    if (!live) return false;
    // Numbered after every stored value (not only those that were read), in the stored names' width,
    // so that the name order, which Wine enumerates by, keeps them last.
    const std::size_t first = live->valueCount();
    const int width = digitsFor(first);
    if (digitsFor(first + added.size()) != width) return false;
    std::vector<std::string> names;
    names.reserve(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) names.push_back(numbered(kFavoriteValue, first + i, width));
    // A kept value may hold a name past the count; a key without values holds none.
    if (added.size() == 1) {
        if (live->readString(names[0])) return false;
        live->writeString(names[0], ValueCipher(key).seal(kFavoriteValue, recordText(added[0])));
        return true;
    }
    if (first > 0) {
        std::unordered_set<std::string> taken;
        live->forEachValue(
            [&](const std::string& name, const std::optional<std::string>&) { taken.insert(lower(name)); });
        for (const std::string& name : names)
            if (taken.count(lower(name))) return false;
    }
    Sealer sealer(key, added.size(), [&](ValueCipher& cipher, std::size_t place) {
        if (beforeSeal) beforeSeal(place);
        return cipher.seal(kFavoriteValue, recordText(added[place]));
    });
    const std::string mark = std::to_string(first) + ' ' + std::to_string(added.size()) + ' ' + std::to_string(width);
    vault->writeString(kAppendPendingValue, mark);
    try {
        vault->flush(); // on disk before any value it names
        for (std::size_t i = 0; i < names.size(); ++i) live->writeString(names[i], sealer.take(i));
        live->flush();
    } catch (...) {
        try {
            undoAppend(*vault, mark);
        } catch (const RegistryError&) {
            // The mark stays: the next start-up or save takes the values away.
        }
        throw;
    }
    vault->deleteValue(kAppendPendingValue);
    return true;
}

namespace {
// More than any paste holds: a mark beyond it is not one that append wrote.
constexpr std::size_t kMostAppended = 10'000'000;
} // namespace

void BookmarkStore::undoAppend(RegistryKey& vault, const std::string& mark) {
    std::size_t first = 0, count = 0;
    int width = 0;
    // A mark that does not read names nothing that could be told from the stored values.
    if (std::sscanf(mark.c_str(), "%zu %zu %d", &first, &count, &width) == 3 && count <= kMostAppended &&
        first <= kMostAppended * 100 && digitsFor(first + count) == width)
        if (auto live = reg_.openKey(RootKey::CurrentUser, kBookmarks, false)) {
            for (std::size_t i = 0; i < count; ++i) live->deleteValue(numbered(kFavoriteValue, first + i, width));
            live->flush();
        }
    vault.deleteValue(kAppendPendingValue);
}

StoredValues BookmarkStore::readStoredValues() {
    StoredValues values;
    try {
        for (const auto& [path, into] :
             {std::pair{&kBookmarks, &values.bookmarks}, std::pair{&kGroups, &values.groups}})
            listTextValues(*reg_.openKey(RootKey::CurrentUser, *path, true), *path, *into);
    } catch (const RegistryError& e) {
        values.failure = e.what();
    }
    return values;
}

LoadResult BookmarkStore::openWith(StoredValues values, const BookmarkOpener& openBookmark,
                                   const GroupOpener& openGroup) {
    LoadResult result;
    result.bookmarks.reserve(values.bookmarks.size());
    // Each stored value goes once it is opened, so that the opened ones take its memory.
    for (std::size_t i = 0; i < values.bookmarks.size(); ++i) {
        StoredValue& v = values.bookmarks[i];
        if (auto b = openBookmark(v.data, i))
            result.bookmarks.push_back(std::move(*b));
        else
            result.keptBookmarks.push_back(std::move(v));
        v = {};
    }
    for (std::size_t i = 0; i < values.groups.size(); ++i) {
        StoredValue& v = values.groups[i];
        if (auto group = openGroup(v.data, i)) {
            if (!group->empty()) result.groups.push_back(std::move(*group)); // an empty name is no group
        } else {
            result.keptGroups.push_back(std::move(v));
        }
        v = {};
    }
    result.failure = std::move(values.failure);
    return result;
}

LoadResult BookmarkStore::loadWith(const BookmarkOpener& openBookmark, const GroupOpener& openGroup) {
    return openWith(readStoredValues(), openBookmark, openGroup);
}

namespace {

// The bookmarks of one run of the listing, opened by one thread: those that open and those kept as
// stored, each in listing order.
struct OpenedRun {
    std::vector<Bookmark> bookmarks;
    std::vector<StoredValue> kept;
};

// The threads that open a listing of count bookmarks: no more than there are runs of values worth a thread.
std::size_t openingThreads(std::size_t count) {
    constexpr std::size_t kValuesPerThread = 512;
    return workThreads(count / kValuesPerThread);
}

} // namespace

LoadResult BookmarkStore::openStoredValues(const VaultKey& key, StoredValues values, std::size_t threads) {
    const std::size_t count = values.bookmarks.size();
    const std::size_t runs = std::max<std::size_t>(1, std::min(threads ? threads : openingThreads(count), count));
    std::vector<OpenedRun> opened(runs);
    // Run r is values [count * r / runs, count * (r + 1) / runs): each thread touches only its own
    // values, its own run and its own cipher handle. This thread frees each listed value of its run
    // once opened, so that the opened ones take its memory; the other threads leave theirs to it,
    // since a block freed on another thread than the one that allocated it waits on that heap's lock
    // (four threads took longer than one that way).
    const auto openRun = [&](std::size_t r, ValueCipher& cipher) {
        OpenedRun& out = opened[r];
        const std::size_t from = count * r / runs, to = count * (r + 1) / runs;
        out.bookmarks.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            StoredValue& v = values.bookmarks[i];
            std::string decodedNow;
            std::string& raw = i < values.decodedBookmarks.size() ? values.decodedBookmarks[i]
                                                                  : (decodedNow = base64Decode(v.data).value_or(""));
            const std::optional<std::string_view> plain = cipher.openInPlace(kFavoriteValue, raw);
            std::optional<Bookmark> b = plain ? parseRecord(*plain) : std::nullopt;
            if (b)
                out.bookmarks.push_back(std::move(*b));
            else
                out.kept.push_back(std::move(v));
            if (r == 0) {
                v = {};
                raw = {};
            }
        }
    };
    ValueCipher cipher(key);
    {
        std::vector<std::future<void>> others;
        others.reserve(runs - 1);
        for (std::size_t r = 1; r < runs; ++r)
            others.push_back(std::async(std::launch::async, [&, r] {
                ValueCipher own(key);
                openRun(r, own);
            }));
        openRun(0, cipher);
        for (std::future<void>& f : others) f.get(); // rethrows what stopped a run
    }
    values.bookmarks.clear();
    values.decodedBookmarks.clear();
    // The groups are few: this thread opens them through the same steps as every load.
    std::vector<std::string> decodedGroups = std::move(values.decodedGroups);
    LoadResult result = openWith(
        std::move(values), [](const std::string&, std::size_t) -> std::optional<Bookmark> { return std::nullopt; },
        [&](const std::string& data, std::size_t i) -> std::optional<std::string> {
            // The decoded form when the listing was decoded ahead (taken, so that it goes once opened).
            std::string raw =
                i < decodedGroups.size() ? std::exchange(decodedGroups[i], {}) : base64Decode(data).value_or("");
            const std::optional<std::string_view> plain = cipher.openInPlace(kGroupValue, raw);
            return plain ? std::optional<std::string>(*plain) : std::nullopt;
        });
    result.bookmarks = std::move(opened[0].bookmarks);
    result.keptBookmarks = std::move(opened[0].kept);
    if (runs > 1) {
        std::size_t total = 0;
        for (const OpenedRun& run : opened) total += run.bookmarks.size();
        result.bookmarks.reserve(total);
        for (std::size_t r = 1; r < runs; ++r) {
            std::move(opened[r].bookmarks.begin(), opened[r].bookmarks.end(), std::back_inserter(result.bookmarks));
            std::move(opened[r].kept.begin(), opened[r].kept.end(), std::back_inserter(result.keptBookmarks));
        }
    }
    return result;
}

void BookmarkStore::decodeStoredValues(StoredValues& values) {
    for (const auto& [listed, decoded] :
         {std::pair{&values.bookmarks, &values.decodedBookmarks}, std::pair{&values.groups, &values.decodedGroups}}) {
        decoded->clear();
        decoded->reserve(listed->size());
        for (const StoredValue& v : *listed) decoded->push_back(base64Decode(v.data).value_or(""));
    }
}

LoadResult BookmarkStore::load(const VaultKey& key) { return openStoredValues(key, readStoredValues()); }

std::optional<CaptureKeyValues> BookmarkStore::readCaptureKey() {
    auto k = reg_.openKey(RootKey::CurrentUser, kCapture, false);
    if (!k) return std::nullopt;
    std::optional<std::string> pub = k->readString(kCapturePublicValue), priv = k->readString(kCapturePrivateValue);
    if (!pub || !priv || pub->empty() || priv->empty()) return std::nullopt;
    return CaptureKeyValues{*pub, *priv};
}

void BookmarkStore::writeCaptureKey(const CaptureKeyValues& pair) { writeCaptureKeyTo(reg_, kCapture, pair); }

std::optional<std::string> BookmarkStore::readLastGroup(const VaultKey& key) {
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    auto value = zov ? zov->readString(kLastGroupValue) : std::nullopt;
    if (!value || value->empty()) return std::nullopt;
    return openValue(key, kLastGroupValue, *value);
}

void BookmarkStore::writeLastGroup(const VaultKey& key, const std::string& group) {
    reg_.openKey(RootKey::CurrentUser, kZovKey, true)
        ->writeString(kLastGroupValue, sealValue(key, kLastGroupValue, group));
}

// The earlier versions scrambled bytes in the system's code page, and the registry gives them back as
// text: turned back into those bytes, they unscramble exactly. The password is typed in UTF-8, so it
// is turned into the same code page, and the plain text read back into UTF-8.
std::optional<char> BookmarkStore::legacyMarker(std::string_view oldVerifier, std::string_view password) {
    const std::string key = utf8ToSystemCodePage(password), verifier = utf8ToSystemCodePage(oldVerifier);
    if (key.empty() || verifier.size() != key.size() + 1) return std::nullopt;
    std::string plain = unscrambleBytes(verifier, key);
    if (std::string_view(plain).substr(1) != key) return std::nullopt;
    return plain[0];
}

namespace {
// An empty result is the old scrambler's only failure signal.
std::optional<std::string> openLegacy(std::string_view data, const std::string& key, char marker) {
    const std::string plain = unscrambletext(utf8ToSystemCodePage(data), key, marker);
    if (plain.empty()) return std::nullopt;
    return systemCodePageToUtf8(plain);
}
} // namespace

LoadResult BookmarkStore::loadLegacy(const std::string& oldVerifier, char marker) {
    const std::string key = utf8ToSystemCodePage(oldVerifier);
    return loadWith(
        [&](const std::string& data, std::size_t) -> std::optional<Bookmark> {
            const std::optional<std::string> plain = openLegacy(data, key, marker);
            return plain ? parseLegacyRecord(*plain) : std::nullopt;
        },
        [&](const std::string& data, std::size_t) { return openLegacy(data, key, marker); });
}

std::optional<std::string> BookmarkStore::readLegacyLastGroup(const std::string& oldVerifier, char marker) {
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    auto value = zov ? zov->readString(kLastGroupValue) : std::nullopt;
    if (!value) return std::nullopt;
    return openLegacy(*value, utf8ToSystemCodePage(oldVerifier), marker);
}

std::optional<std::string> BookmarkStore::setAsideStoredValues() {
    // Every value of a key, read before anything changes: one that is not text could not be copied
    // exactly, so it stops the first run while the store is still whole.
    auto valuesOf = [this](const std::string& path) {
        std::vector<StoredValue> values;
        if (auto k = reg_.openKey(RootKey::CurrentUser, path, false)) listTextValues(*k, path, values);
        return values;
    };
    const std::vector<StoredValue> bookmarks = valuesOf(kBookmarks), groups = valuesOf(kGroups);
    auto zov = reg_.openKey(RootKey::CurrentUser, kZovKey, false);
    const std::optional<std::string> lug = zov ? zov->readString(kLastGroupValue) : std::nullopt;
    if (bookmarks.empty() && groups.empty() && !lug) return std::nullopt;

    int n = 1;
    while (reg_.keyExists(RootKey::CurrentUser, kVault + "\\" + kSetAsidePrefix + std::to_string(n))) ++n;
    const std::string aside = kVault + "\\" + kSetAsidePrefix + std::to_string(n);
    // Copies first, in enumeration order, then the originals go: an interruption leaves the store where
    // it was, and the next first run sets it aside again, whole.
    {
        auto target = reg_.openKey(RootKey::CurrentUser, aside, true);
        auto vault = reg_.openKey(RootKey::CurrentUser, kVault, true);
        target->writeString(kPasswordValue, vault->readString(kPasswordValue).value_or(""));
        if (lug) target->writeString(kLastGroupValue, *lug);
        for (const auto& [live, values] : {std::pair{&kBookmarks, &bookmarks}, std::pair{&kGroups, &groups}}) {
            auto copy = reg_.openKey(RootKey::CurrentUser, aside + "\\" + lastName(*live), true);
            for (const StoredValue& v : *values) copy->writeString(v.name, v.data);
            copy->flush();
        }
    }
    reg_.deleteKey(RootKey::CurrentUser, kBookmarks);
    reg_.deleteKey(RootKey::CurrentUser, kGroups);
    if (lug) zov->deleteValue(kLastGroupValue);
    return lastName(aside);
}

} // namespace ql
