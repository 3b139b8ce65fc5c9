/*
 * Writes a vault's backup as one string of length-prefixed records and reads it back in two
 * stages. writeBackup puts magic, version, time and verifier first, then the store's values
 * without decrypting them, and last an HMAC of everything before it. The SealedBackup constructor
 * parses this layout without a password and fills contents_, which stays unauthenticated until
 * open has derived the key from the verifier and compared the HMAC. With the key, summarize counts
 * the bookmarks and groups that can be read.
 */
#include "backup.h"

#include "bookmark.h"
#include "store_layout.h"

#include <gcrypt.h>

#include <cstdio>

namespace ql {
namespace {

// Fifteen characters of text and the byte 0x1A; the version follows straight after these 16 bytes.
constexpr std::string_view kMagic{"Quillory backup\x1A", 16};
constexpr std::uint16_t kVersion = 1;
// These numbers are part of the file format, so changing one makes existing backups unreadable. An
// unknown kind below 0x80 makes the reader refuse the file; one from 0x80 up is kept in
// laterRecords, which writeBackup writes out unchanged.
constexpr std::uint8_t kCreated = 0x01, kVerifier = 0x02, kBookmarkRecord = 0x03, kGroupRecord = 0x04,
                       kLastGroup = 0x05, kTextSetting = 0x06, kNumberSetting = 0x07, kFirstLaterKind = 0x80,
                       kCapturePublic = 0x80, kCapturePrivate = 0x81, kInboxRecord = 0x82, kCheck = 0xFF;
constexpr std::size_t kMacSize = 32;
// Far above any vault; a larger file is not read into memory.
constexpr std::size_t kLargestFile = 256u << 20;

const char* const kNotABackup = "The file is not a Quillory backup.";
const char* const kDamaged = "The backup is damaged: its contents do not pass the check of their integrity.";
const char* const kLater = "The backup was made by a later version of Quillory, which this one cannot restore.";

// Lowest byte first, whatever the machine's own order: 300 in 4 bytes is 2C 01 00 00.
void putLE(std::string& out, std::uint64_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// The caller makes sure that at + bytes lies within in. The cast keeps a byte such as 0xFF from
// being sign-extended over the higher ones.
std::uint64_t getLE(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t n = 0;
    for (int i = 0; i < bytes; ++i) n |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return n;
}

void putRecord(std::string& out, std::uint8_t kind, std::string_view data) {
    out += static_cast<char>(kind);
    putLE(out, data.size(), 4);
    out += data;
}

// With its length in front a name may hold any byte, as no separator is needed; splitNamed undoes
// this.
std::string named(std::string_view name, std::string_view data) {
    std::string out;
    putLE(out, name.size(), 4);
    out += name;
    out += data;
    return out;
}

// A record's name and the rest; false when the name's length runs past the record.
bool splitNamed(std::string_view record, std::string& name, std::string& rest) {
    if (record.size() < 4) return false;
    const std::uint64_t length = getLE(record, 0, 4);
    // At least 4 bytes are present here, so the subtraction cannot wrap. A length equal to what is
    // left gives an empty rest.
    if (length > record.size() - 4) return false;
    name = record.substr(4, length);
    rest = record.substr(4 + length);
    return true;
}

void hmac(const unsigned char* key, std::size_t keyLength, std::string_view message, unsigned char out[kMacSize]) {
    gcry_mac_hd_t mac = nullptr;
    if (gcry_mac_open(&mac, GCRY_MAC_HMAC_SHA256, GCRY_MAC_FLAG_SECURE, nullptr))
        throw std::runtime_error("HMAC cannot be started");
    gcry_error_t err = gcry_mac_setkey(mac, key, keyLength);
    if (!err) err = gcry_mac_write(mac, message.data(), message.size());
    std::size_t length = kMacSize;
    if (!err) err = gcry_mac_read(mac, out, &length);
    gcry_mac_close(mac);
    if (err) throw std::runtime_error(std::string("HMAC: ") + gcry_strerror(err));
}

// HMAC-SHA256 of message under the backup key, which comes from the store key.
std::string backupMac(const VaultKey& key, std::string_view message) {
    unsigned char backupKey[kMacSize], out[kMacSize];
    // The store key signs only this fixed label. The result is the key for the message, so the
    // store key itself never signs a backup's contents.
    hmac(key.data(), VaultKey::kSize, "Quillory backup", backupKey);
    hmac(backupKey, sizeof backupKey, message, out);
    volatile unsigned char* wipe = backupKey; // the key goes; a plain fill could be left out
    for (std::size_t i = 0; i < kMacSize; ++i) wipe[i] = 0;
    return {reinterpret_cast<const char*>(out), kMacSize};
}

// Constant time: how many leading bytes agree is never told.
bool sameMac(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The key derivation that a file asks for is bounded before it is run: a foreign file must not make
// the vault take gigabytes or hours.
bool acceptableCost(std::string_view verifier) {
    unsigned long m = 0, t = 0, p = 0;
    const std::size_t at = verifier.find("$m=");
    if (at == std::string_view::npos) return false;
    // From "$m=65536,t=3,p=4$" this takes "m=65536,t=3,p=4"; without a second "$" it runs to the
    // end of the text.
    const std::string params(verifier.substr(at + 1, verifier.find('$', at + 1) - at - 1));
    if (std::sscanf(params.c_str(), "m=%lu,t=%lu,p=%lu", &m, &t, &p) != 3) return false;
    return m <= (1ul << 20) && t <= 64 && p <= 64;
}

} // namespace

// key must be the one that the backup's verifier unlocks to: open derives its key from that
// verifier, and a file signed with another is reported as damaged.
std::string writeBackup(const VaultBackup& backup, const VaultKey& key) {
    std::string out(kMagic);
    putLE(out, kVersion, 2);
    std::string created;
    putLE(created, backup.createdUtc, 8);
    putRecord(out, kCreated, created);
    const StoreSnapshot& s = backup.store;
    putRecord(out, kVerifier, s.verifier);
    for (const StoredValue& v : s.bookmarks) putRecord(out, kBookmarkRecord, named(v.name, v.data));
    for (const StoredValue& v : s.groups) putRecord(out, kGroupRecord, named(v.name, v.data));
    // A missing record stands for no last group; the reader refuses an empty one.
    if (!s.lastGroup.empty()) putRecord(out, kLastGroup, s.lastGroup);
    for (const StoredSetting& setting : s.settings) {
        if (setting.text) {
            putRecord(out, kTextSetting, named(setting.name, *setting.text));
        } else {
            std::string number;
            putLE(number, setting.number, 4);
            putRecord(out, kNumberSetting, named(setting.name, number));
        }
    }
    if (s.captureKey) {
        putRecord(out, kCapturePublic, s.captureKey->publicKey);
        putRecord(out, kCapturePrivate, s.captureKey->sealedPrivate);
    }
    for (const StoredValue& v : s.inbox) putRecord(out, kInboxRecord, named(v.name, v.data));
    for (const BackupRecord& r : backup.laterRecords) putRecord(out, r.kind, r.data);
    // Taken before the check record is added, so it covers all bytes so far, magic and version
    // included. A record appended later would make the file unreadable.
    const std::string mac = backupMac(key, out);
    putRecord(out, kCheck, mac);
    return out;
}

SealedBackup::SealedBackup(std::string file) : file_(std::move(file)) {
    const std::string_view f = file_;
    if (f.size() > kLargestFile || f.size() < kMagic.size() + 2 || f.substr(0, kMagic.size()) != kMagic)
        throw BackupError(kNotABackup);
    if (getLE(f, kMagic.size(), 2) != kVersion) throw BackupError(kLater);
    std::size_t at = kMagic.size() + 2;
    bool haveCreated = false, haveVerifier = false, haveLastGroup = false;
    std::optional<std::string> capturePublic, capturePrivate;
    StoreSnapshot& s = contents_.store;
    // Only a check record ends the loop without an error, so a file cut off between two records
    // counts as damaged.
    for (;;) {
        // at never passes the end, because each length is compared with what is left before at
        // moves on; the subtraction cannot wrap.
        if (f.size() - at < 5) throw BackupError(kDamaged);
        const auto kind = static_cast<std::uint8_t>(f[at]);
        const std::uint64_t length = getLE(f, at + 1, 4);
        if (length > f.size() - at - 5) throw BackupError(kDamaged);
        const std::string_view data = f.substr(at + 5, length);
        if (kind == kCheck) {
            // The check must be the last record, because the HMAC does not cover bytes after it.
            // The two halves of the capture key come together or not at all.
            if (length != kMacSize || at + 5 + length != f.size() || !haveVerifier ||
                capturePublic.has_value() != capturePrivate.has_value())
                throw BackupError(kDamaged);
            if (capturePublic) s.captureKey = CaptureKeyValues{*capturePublic, *capturePrivate};
            signedSize_ = at;
            mac_ = data;
            return;
        }
        // The time comes first and the verifier second, so that a file is recognised at once.
        const bool inPlace = !haveCreated    ? kind == kCreated
                             : !haveVerifier ? kind == kVerifier
                                             : kind != kCreated && kind != kVerifier;
        // Past the first two places this also refuses a second time or a second verifier.
        if (!inPlace) throw BackupError(kDamaged);
        std::string name, rest;
        switch (kind) {
        case kCreated:
            if (length != 8) throw BackupError(kDamaged);
            contents_.createdUtc = getLE(data, 0, 8);
            haveCreated = true;
            break;
        case kVerifier:
            s.verifier = data;
            haveVerifier = true;
            break;
        case kBookmarkRecord:
        case kGroupRecord:
            if (!splitNamed(data, name, rest) || name.empty()) throw BackupError(kDamaged);
            (kind == kBookmarkRecord ? s.bookmarks : s.groups).push_back({std::move(name), std::move(rest)});
            break;
        case kLastGroup:
            if (haveLastGroup || data.empty()) throw BackupError(kDamaged);
            s.lastGroup = data;
            haveLastGroup = true;
            break;
        case kTextSetting:
        case kNumberSetting:
            if (!splitNamed(data, name, rest) || name.empty()) throw BackupError(kDamaged);
            if (kind == kTextSetting) {
                s.settings.push_back({std::move(name), std::move(rest), 0});
            } else {
                if (rest.size() != 4) throw BackupError(kDamaged);
                s.settings.push_back({std::move(name), std::nullopt, static_cast<std::uint32_t>(getLE(rest, 0, 4))});
            }
            break;
        case kCapturePublic:
        case kCapturePrivate: {
            // The halves may come in either order, each once and not empty; they are joined when
            // the check record arrives.
            std::optional<std::string>& half = kind == kCapturePublic ? capturePublic : capturePrivate;
            if (half || data.empty()) throw BackupError(kDamaged);
            half = std::string(data);
            break;
        }
        case kInboxRecord:
            if (!splitNamed(data, name, rest) || name.empty()) throw BackupError(kDamaged);
            s.inbox.push_back({std::move(name), std::move(rest)});
            break;
        default:
            if (kind < kFirstLaterKind) throw BackupError(kLater);
            contents_.laterRecords.push_back({kind, std::string(data)});
        }
        at += 5 + length;
    }
}

std::optional<VaultKey> SealedBackup::open(std::string_view password) const {
    const std::string& verifier = contents_.store.verifier;
    // Both tests must come before unlockVerifier, which works from the parameters in the file.
    if (!isWellFormedVerifier(verifier) || !acceptableCost(verifier)) throw BackupError(kDamaged);
    std::optional<VaultKey> key = unlockVerifier(password, verifier);
    if (!key) return std::nullopt;
    // Only now is there a key for the check, so damage that leaves the layout intact shows here
    // and not in the constructor. A password that does not fit gives nullopt instead.
    if (!sameMac(backupMac(*key, std::string_view(file_).substr(0, signedSize_)), mac_)) throw BackupError(kDamaged);
    return key;
}

BackupSummary summarize(const VaultBackup& backup, const VaultKey& key) {
    BackupSummary out;
    ValueCipher cipher(key);
    for (const StoredValue& v : backup.store.bookmarks) {
        // A bookmark has to decrypt and also parse as a record; a group only has to decrypt. Both
        // kinds of failure add to the same unreadable count.
        const std::optional<std::string> plain = cipher.open(kFavoriteValue, v.data);
        if (plain && parseRecord(*plain))
            ++out.bookmarks;
        else
            ++out.unreadable;
    }
    for (const StoredValue& v : backup.store.groups) {
        if (cipher.open(kGroupValue, v.data))
            ++out.groups;
        else
            ++out.unreadable;
    }
    return out;
}

std::string backupTimeText(std::uint64_t createdUtc) {
    // The civil date of a day count since 1970-01-01 (the proleptic Gregorian calendar).
    const auto days = static_cast<std::int64_t>(createdUtc / 86400);
    // Years are counted from 1 March, so a leap day is the last day of its year. Day 11016 gives z
    // 730484, era 4, doe 146096, yoe 399 and doy 365; then mp is 11, day 29 and month 2, and since
    // January and February belong to the next civil year, the year is 399 + 1600 + 1: 2000-02-29.
    const std::int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The seconds are cut off, not rounded: 45296 gives 12:34.
    const std::uint64_t seconds = createdUtc % 86400;
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02llu:%02llu UTC", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<unsigned long long>(seconds / 3600), static_cast<unsigned long long>(seconds / 60 % 60));
    return text;
}

} // namespace ql
