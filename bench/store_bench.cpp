// Times what a user waits for: deriving the key from the password, and saving and loading the whole
// store once the key is in hand. Natively the store lies in the in-memory registry; on Windows (or
// Wine) in the real one, where the bare registry calls that such a load and save cannot do without
// are timed too, so that the store's own overhead shows as a ratio.
//
// Every figure is the median of several runs. The program reports misses of the targets but fails
// only on a real error (a step that throws, or a store that does not read back as it was written).

#include "bench_util.h"
#include <vault/core/base64.h>
#include <vault/core/bookmark.h>
#include <vault/core/crypto.h>
#include <vault/core/store.h>

#include <gcrypt.h>
#include <platform/random.h>

#ifdef _WIN32
#include <platform/win32/win32_platform.h>
#include <windows.h>
#else
#include <platform/memory/memory_registry.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace ql;
using namespace ql::bench;

int gRuns = 5;                                              // runs of each store measurement
int gKdfRuns = 5;                                           // runs of each key derivation
const char* const kScratchKey = "Software\\Quillory Bench"; // under HKEY_CURRENT_USER

void describe(const StoreContents& c, const VaultKey& key) {
    double site = 0, description = 0, user = 0, password = 0, sealed = 0;
    ValueCipher cipher(key);
    for (const Bookmark& b : c.bookmarks) {
        site += b.site.size();
        description += b.description.size();
        user += b.userName.size();
        password += b.password.size();
        sealed += cipher.seal("Favorite", recordText(b)).size();
    }
    double n = static_cast<double>(c.bookmarks.size());
    std::printf("  average lengths: address %.0f, description %.0f, user name %.0f, password %.0f; "
                "sealed value %.0f bytes; %zu groups\n",
                site / n, description / n, user / n, password / n, sealed / n, std::size(kGroups));
}

void checkLoad(const LoadResult& r, const StoreContents& c) {
    if (r.failure) fail("load did not see every value: " + *r.failure);
    if (!r.keptBookmarks.empty() || !r.keptGroups.empty()) fail("load met values that did not decrypt");
    if (r.bookmarks != c.bookmarks)
        fail("load read " + std::to_string(r.bookmarks.size()) + " bookmarks that differ from the " +
             std::to_string(c.bookmarks.size()) + " saved");
    std::vector<std::string> groups = r.groups, expected(std::begin(kGroups), std::end(kGroups));
    std::sort(groups.begin(), groups.end());
    std::sort(expected.begin(), expected.end());
    if (groups != expected) fail("load read other groups than were saved");
}

// ---- The measurements ----

void benchKeyDerivation() {
    const KdfParams p{};
    std::printf("Key derivation (Argon2id m=%lu KiB, t=%lu, p=%lu; median of %d)\n", p.memoryKiB, p.passes, p.lanes,
                gKdfRuns);
    std::string verifier;
    double make = medianOf(gKdfRuns, [&] { verifier = makeVerifier("correct horse battery", p).text; });
    bool unlocked = true;
    double unlock =
        medianOf(gKdfRuns, [&] { unlocked = unlocked && unlockVerifier("correct horse battery", verifier); });
    if (!unlocked) fail("unlockVerifier refused the password its verifier was made from");
    if (unlockVerifier("wrong password", verifier)) fail("unlockVerifier accepted a wrong password");
    line("makeVerifier", ms(make), "200-1000 ms", make >= 200 && make <= 1000);
    line("unlockVerifier", ms(unlock), "200-1000 ms", unlock >= 200 && unlock <= 1000);
}

#ifndef _WIN32
struct StoreTimes {
    double save, load;
};

// A save replaces a store of the same size, as when the user saves after an edit; each load reads
// back the store just saved and is checked against it.
StoreTimes timeStore(Registry& reg, const VaultKey& key, const StoreContents& c) {
    BookmarkStore store(reg);
    store.save(key, c);
    std::vector<double> saves, loads;
    for (int i = 0; i < gRuns; ++i) {
        saves.push_back(millisecondsOf([&] { store.save(key, c); }));
        LoadResult r;
        loads.push_back(millisecondsOf([&] { r = store.load(key); }));
        checkLoad(r, c);
    }
    return {median(saves), median(loads)};
}
#endif

// The values of a store as the registry holds them, for timing the parts of a save and a load alone.
struct Values {
    std::vector<std::string> names, records, sealed, raw; // raw: the sealed bytes before base64
};

Values valuesOf(const VaultKey& key, const StoreContents& c) {
    Values v;
    ValueCipher cipher(key);
    for (std::size_t i = 0; i < c.bookmarks.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Favorite%05zu", i);
        v.names.push_back(buf);
        v.records.push_back(recordText(c.bookmarks[i]));
        v.sealed.push_back(cipher.seal("Favorite", v.records.back()));
        v.raw.push_back(*base64Decode(v.sealed.back()));
    }
    return v;
}

// Results of timed work go here, so that the compiler cannot drop the work.
volatile std::size_t gSink = 0;
void keep(std::size_t x) { gSink = gSink + x; }

// The text and cryptography of a save and a load, value by value, without any registry: the cost of
// one value, timed over the first thousand.
void valueParts(const Bookmark* bookmarks, const VaultKey& key, const Values& v) {
    const std::size_t n = std::min<std::size_t>(v.names.size(), 1000);
    auto each = [n](const std::function<void(std::size_t)>& work) {
        double total = medianOf(gRuns, [&] {
            for (std::size_t i = 0; i < n; ++i) work(i);
        });
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f us", total * 1000 / static_cast<double>(n));
        return std::string(buf);
    };
    std::printf("  where the time goes, per value, no registry (over %s values, median of %d):\n", count(n).c_str(),
                gRuns);
    line("  recordText", each([&](std::size_t i) { keep(recordText(bookmarks[i]).size()); }));
    // A save or a load seals or opens every value through one ValueCipher, made once.
    ValueCipher cipher(key);
    line("  ValueCipher::seal (nonce, AES-GCM, base64)",
         each([&](std::size_t i) { keep(cipher.seal("Favorite", v.records[i]).size()); }));
    line("    of which base64Encode", each([&](std::size_t i) { keep(base64Encode(v.raw[i]).size()); }));
    line("  ValueCipher::open (base64, AES-GCM)",
         each([&](std::size_t i) { keep(cipher.open("Favorite", v.sealed[i])->size()); }));
    line("    of which base64Decode", each([&](std::size_t i) { keep(base64Decode(v.sealed[i])->size()); }));
    line("  parseRecord", each([&](std::size_t i) { keep(parseRecord(v.records[i])->site.size()); }));
    line("  systemRandomBytes, 12 bytes (the nonce)", each([&](std::size_t) {
             unsigned char nonce[12];
             systemRandomBytes(nonce, sizeof nonce);
             keep(nonce[0]);
         }));
    // A save or a load opens one cipher handle, a one-value sealValue or openValue one each.
    auto openAndClose = [](std::size_t) {
        gcry_cipher_hd_t c = nullptr;
        if (gcry_cipher_open(&c, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, GCRY_CIPHER_SECURE))
            fail("gcry_cipher_open failed");
        gcry_cipher_close(c);
    };
    line("  gcry_cipher_open + close (once per save/load)", each(openAndClose));
}

// Opening the listed values of a whole store once the key is there, which a log-in waits for.
void opening(const VaultKey& key, const Values& v) {
    const std::size_t n = v.names.size();
    StoredValues listed;
    for (std::size_t i = 0; i < n; ++i) listed.bookmarks.push_back({v.names[i], v.sealed[i]});
    std::vector<double> times;
    for (int run = 0; run < gRuns; ++run) {
        StoredValues copy = listed; // outside the time: the load hands its listing over
        LoadResult r;
        times.push_back(millisecondsOf([&] { r = BookmarkStore::openStoredValues(key, std::move(copy)); }));
        if (r.bookmarks.size() != n) fail("openStoredValues opened " + std::to_string(r.bookmarks.size()));
    }
    line("  openStoredValues of " + count(n) + " listed values", ms(median(times)));
}

// The registry calls of a save and a load through the Registry interface, once each, over the first
// n values in keys under scratch: writing them into a fresh key, enumerating them, deleting the key
// that holds them, renaming such a key.
struct RegistryRound {
    double write, enumerate, remove, rename;
};

RegistryRound registryRound(Registry& reg, const Values& v, std::size_t n, const std::string& scratch) {
    auto fill = [&](const std::string& path) {
        auto k = reg.openKey(RootKey::CurrentUser, path, true);
        for (std::size_t i = 0; i < n; ++i) k->writeString(v.names[i], v.sealed[i]);
    };
    const std::string a = scratch + "\\A", b = scratch + "\\B";
    RegistryRound r{};
    reg.deleteKey(RootKey::CurrentUser, scratch);
    r.write = millisecondsOf([&] { fill(a); });
    std::size_t seen = 0;
    r.enumerate = millisecondsOf([&] {
        reg.openKey(RootKey::CurrentUser, a, false)
            ->forEachValue(
                [&](const std::string&, const std::optional<std::string>& data) { seen += data.has_value(); });
    });
    if (seen != n) fail("forEachValue saw " + std::to_string(seen) + " of " + std::to_string(n) + " values");
    r.remove = millisecondsOf([&] { reg.deleteKey(RootKey::CurrentUser, a); });
    if (reg.keyExists(RootKey::CurrentUser, a)) fail("deleteKey left the key");
    fill(a);
    r.rename = millisecondsOf([&] { reg.renameKey(RootKey::CurrentUser, a, "B"); });
    if (!reg.keyExists(RootKey::CurrentUser, b)) fail("renameKey left no key of the new name");
    reg.deleteKey(RootKey::CurrentUser, scratch);
    return r;
}

struct RegistryMedians {
    std::vector<double> write, enumerate, remove, rename;
    void add(const RegistryRound& r) {
        write.push_back(r.write);
        enumerate.push_back(r.enumerate);
        remove.push_back(r.remove);
        rename.push_back(r.rename);
    }
    void print(std::size_t n) const {
        line("  writeString x " + count(n) + " (one openKey)", ms(median(write)));
        line("  forEachValue x " + count(n) + " (one openKey)", ms(median(enumerate)));
        line("  deleteKey of a key of " + count(n) + " values", ms(median(remove)));
        line("  renameKey of a key of " + count(n) + " values", ms(median(rename)));
    }
};

#ifdef _WIN32
// ---- The bare Win32 calls, for comparison ----

const std::string kBareKey = std::string(kScratchKey) + "\\Bare";

double bareWrite(const Values& v, std::size_t n) { return bench::bareWrite(kBareKey, v.names, v.sealed, n); }

double bareEnumerate(std::size_t expected) { return bench::bareEnumerate(kBareKey, expected); }

// The store's save and load beside the bare calls for values of the same names and sizes (v holds
// c's values, and maybe more), run in turns so that drift in the machine's speed touches both alike.
void benchAgainstBare(Registry& reg, const VaultKey& key, const StoreContents& c, const Values& v) {
    const std::size_t n = c.bookmarks.size();
    BookmarkStore store(reg);
    store.save(key, c);
    std::vector<double> writes, enums, saves, loads;
    RegistryMedians parts;
    for (int i = 0; i < gRuns; ++i) {
        writes.push_back(bareWrite(v, n));
        enums.push_back(bareEnumerate(n));
        parts.add(registryRound(reg, v, n, std::string(kScratchKey) + "\\Parts"));
        saves.push_back(millisecondsOf([&] { store.save(key, c); }));
        LoadResult r;
        loads.push_back(millisecondsOf([&] { r = store.load(key); }));
        checkLoad(r, c);
    }
    deleteTree(kScratchKey);
    double save = median(saves), load = median(loads), write = median(writes), enumerate = median(enums);
    std::string of = count(n) + " bookmarks";
    line("save " + of, ms(save));
    line("load " + of, ms(load));
    line("bare RegSetValueExA x " + count(n), ms(write));
    line("bare RegEnumValueA x " + count(n), ms(enumerate));
    // The values are sealed on a second thread while the first writes them.
    line("save / bare write", ratio(save / write), "<= 1.1 x", save / write <= 1.1);
    line("load / bare enumerate", ratio(load / enumerate), "<= 1.25 x", load / enumerate <= 1.25);
    std::printf("  the registry calls alone, through Win32Registry:\n");
    parts.print(n);
    line("  writeString / bare write", ratio(median(parts.write) / write));
    line("  forEachValue / bare enumerate", ratio(median(parts.enumerate) / enumerate));
}
#endif

int run(bool overwriteVault) {
#ifdef _WIN32
    // The store's keys are fixed, so this runs only in a registry that may be overwritten.
    if (keyExists(kVaultKey) && !overwriteVault)
        fail("a vault exists in this registry; run in a scratch Wine prefix (scripts/bench.sh does) "
             "with --overwrite-vault");
#else
    (void)overwriteVault;
#endif
    cryptoInit();
    benchKeyDerivation();
    NewVerifier v = makeVerifier("correct horse battery", KdfParams{});
    const std::size_t sizes[] = {1000, 10000};
    // Every smaller store is the start of the largest one.
    const StoreContents large = makeContents(10000);
    const Values values = valuesOf(v.key, large);

#ifdef _WIN32
    // On Windows the store is measured in the real registry, beside the bare calls; the parts
    // without a registry show what the store adds.
    std::printf("\nStore over the Win32 registry, key in hand, against the bare calls (median of %d)\n", gRuns);
    describe(makeContents(1000), v.key);
    Win32Registry win32;
    for (std::size_t n : sizes) benchAgainstBare(win32, v.key, makeContents(n), values);
    valueParts(large.bookmarks.data(), v.key, values);
    opening(v.key, values);
    deleteTree(kVaultKey);
#else
    MemoryRegistry memory;
    std::printf("\nStore over the in-memory registry, key in hand (median of %d)\n", gRuns);
    describe(makeContents(1000), v.key);
    for (std::size_t n : sizes) {
        StoreTimes t = timeStore(memory, v.key, makeContents(n));
        const bool targeted = n == 10000;
        line("save " + count(n) + " bookmarks", ms(t.save), targeted ? "< 50 ms" : "", targeted ? t.save < 50 : -1);
        line("load " + count(n) + " bookmarks", ms(t.load), targeted ? "< 50 ms" : "", targeted ? t.load < 50 : -1);
    }
    valueParts(large.bookmarks.data(), v.key, values);
    opening(v.key, values);
    RegistryMedians parts;
    for (int i = 0; i < gRuns; ++i) parts.add(registryRound(memory, values, values.names.size(), kScratchKey));
    std::printf("  the registry calls alone (median of %d):\n", gRuns);
    parts.print(values.names.size());
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool overwriteVault = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--overwrite-vault") == 0) {
            overwriteVault = true;
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            gRuns = gKdfRuns = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: store_bench [--runs N] [--overwrite-vault]\n");
            return 2;
        }
    }
    return reportingErrors("store_bench", [&] { return run(overwriteVault); });
}
