// A backup of the vault: one file that holds the store exactly as it is stored (the sealed values,
// the verifier, the last group on display) and the settings, under a check of its integrity that
// only the vault's password of its time opens.
//
// Byte layout (integers little-endian):
//   0   16  magic "Quillory backup" followed by 0x1A
//   16   2  format version, 1
//   18      records, each: kind (1 byte), length (4 bytes), that many bytes of data
//           ends with the record of kind 0xFF and length 32: HMAC-SHA256 under the backup key of every
//           byte before that record; nothing may follow it.
// Kinds of version 1 (a "name" is a 4-byte length and that many bytes, the rest of the record its data):
//   0x01  the time it was made, 8 bytes: seconds since 1970-01-01 UTC     (exactly one, first)
//   0x02  the verifier, text                                              (exactly one, second)
//   0x03  a bookmark value: name, then the sealed data as stored          (any number, in store order)
//   0x04  a group value: name, then the sealed data                       (any number, in store order)
//   0x05  the last group on display, sealed as stored                     (at most one)
//   0x06  a setting of text: name, then the text
//   0x07  a setting of number: name, then 4 bytes
//   0x08 to 0x7F: kinds of a later version that a restore cannot leave out: such a file is refused.
//   0x80 to 0xFE: kinds that a restore may leave out (a version that does not know one reads and keeps
//           it, and restores without it). This version knows:
//   0x80  the capture key pair's public half, as stored                   (at most one, with 0x81)
//   0x81  its private half, sealed under K as stored                      (at most one, with 0x80)
//   0x82  a page of the inbox: name, then the sealed data as stored       (any number, in store order)
//   0x83 to 0xFE: read and kept, not restored.
// The backup key is HMAC-SHA256(K, "Quillory backup"), K the store key that the password and the
// backup's verifier give (crypto.h). The sealed values need no more: each is authenticated under K.
#pragma once

#include "crypto.h"
#include "store.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// A file refused: not a backup, damaged, or of a later version. The message is the user's.
class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BackupRecord {
    std::uint8_t kind = 0;
    std::string data;
    bool operator==(const BackupRecord&) const = default;
};

struct VaultBackup {
    std::uint64_t createdUtc = 0; // seconds since 1970-01-01 UTC
    StoreSnapshot store;
    std::vector<BackupRecord> laterRecords; // kinds 0x80 to 0xFE, as read
    bool operator==(const VaultBackup&) const = default;
};

// The file's bytes; key is the store key of backup.store.verifier.
[[nodiscard]] std::string writeBackup(const VaultBackup& backup, const VaultKey& key);

// A backup read but not yet opened: its contents are not to be trusted before openBackup.
class SealedBackup {
public:
    // Throws BackupError for a file that is not a backup of a version this one reads, or is cut short
    // or malformed.
    explicit SealedBackup(std::string file);
    // The store key when password is the backup's; nullopt for another password. Throws BackupError
    // when the password is right but the check of the file fails (a damaged file).
    [[nodiscard]] std::optional<VaultKey> open(std::string_view password) const;
    [[nodiscard]] const VaultBackup& contents() const { return contents_; }

private:
    std::string file_;
    std::size_t signedSize_ = 0; // the bytes the check covers
    std::string mac_;
    VaultBackup contents_;
};

// How many of the bookmark and group values open under key: what the restore dialog shows.
struct BackupSummary {
    std::size_t bookmarks = 0, groups = 0, unreadable = 0;
};
[[nodiscard]] BackupSummary summarize(const VaultBackup& backup, const VaultKey& key);

// "2026-12-25 23:55 UTC".
[[nodiscard]] std::string backupTimeText(std::uint64_t createdUtc);

} // namespace ql
