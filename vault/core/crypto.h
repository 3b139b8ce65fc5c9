// The vault's cryptography through libgcrypt: Argon2id for the password, HMAC-SHA256 to split the
// derived bytes into a check and a store key, AES-256-GCM for every stored value. Salts and nonces
// come from the system's random generator.
//
// "Password" holds the verifier  QV2$argon2id$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<check>
// (standard base64 with padding). With M = Argon2id(password, salt), 32 bytes:
//   check = HMAC-SHA256(M, "Quillory check")   stored, compared in constant time at login
//   key   = HMAC-SHA256(M, "Quillory store")   never stored; kept in secure memory
// A stored value is base64(nonce[12] | ciphertext | tag[16]), its kind ("Favorite", "Group", "Lug")
// authenticated as associated data, so a value cannot be moved to another kind unnoticed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ql {

struct KdfParams {
    unsigned long memoryKiB = 65536;
    unsigned long passes = 3;
    unsigned long lanes = 4;
};

// The cost of a new verifier on this machine: Argon2id at 64 MiB and 4 lanes with as many passes (at
// least 3, at most 64, the most a verifier may name) as take about targetMs. One derivation at 3
// passes is timed with nowMs (milliseconds, monotonic) and the passes scaled from it: a pass costs
// the same each time, since each one walks the whole memory. derive runs one derivation (a test gives
// one that only moves its clock).
inline constexpr unsigned long kMinPasses = 3, kMaxPasses = 64;
[[nodiscard]] KdfParams calibrateKdf(const std::function<std::uint64_t()>& nowMs, unsigned targetMs = 500,
                                     const std::function<void(const KdfParams&)>& derive = {});

// Starts libgcrypt with its secure memory; call once before any other function here.
void cryptoInit();

// 32 bytes of key in libgcrypt's secure memory, wiped when destroyed. Move-only.
class VaultKey {
public:
    static constexpr std::size_t kSize = 32;
    VaultKey();
    ~VaultKey();
    VaultKey(VaultKey&& other) noexcept;
    VaultKey& operator=(VaultKey&& other) noexcept;
    VaultKey(const VaultKey&) = delete;
    VaultKey& operator=(const VaultKey&) = delete;
    [[nodiscard]] unsigned char* data() { return bytes_; }
    [[nodiscard]] const unsigned char* data() const { return bytes_; }

private:
    unsigned char* bytes_;
};

struct NewVerifier {
    std::string text;
    VaultKey key;
};

[[nodiscard]] bool isCurrentVerifier(std::string_view stored);
// A current verifier whose parameters, salt and check can be read; one that cannot checks no password.
[[nodiscard]] bool isWellFormedVerifier(std::string_view stored);
// A fresh salt, the verifier text of password and its store key.
[[nodiscard]] NewVerifier makeVerifier(std::string_view password, const KdfParams& params = {});
// The store key when password matches the verifier; nullopt for a wrong password or a malformed verifier.
[[nodiscard]] std::optional<VaultKey> unlockVerifier(std::string_view password, std::string_view verifier);

// Seals and opens many values under one key with one cipher handle: opening a handle costs more
// than the cipher itself (libgcrypt polls for entropy on every open once its generator has run).
class ValueCipher {
public:
    explicit ValueCipher(const VaultKey& key);
    ~ValueCipher();
    ValueCipher(const ValueCipher&) = delete;
    ValueCipher& operator=(const ValueCipher&) = delete;
    [[nodiscard]] std::string seal(std::string_view kind, std::string_view plain);
    // nullopt when the value does not decrypt under the key for that kind.
    [[nodiscard]] std::optional<std::string> open(std::string_view kind, std::string_view value);
    // As open, for a value whose base64 is already decoded (nonce, ciphertext and tag): the decoding
    // needs no key, so it can be done before the key is there.
    [[nodiscard]] std::optional<std::string> openDecoded(std::string_view kind, std::string_view raw);
    // As openDecoded, decrypting inside raw: the plain text is the view returned, valid while raw lives
    // unchanged; raw is left holding nothing of use when the value does not decrypt. Spares a load an
    // allocation and a copy for each value.
    [[nodiscard]] std::optional<std::string_view> openInPlace(std::string_view kind, std::string& raw);

private:
    void* handle_ = nullptr; // gcry_cipher_hd_t, wiped when closed
};

// One value, with a cipher of its own.
[[nodiscard]] std::string sealValue(const VaultKey& key, std::string_view kind, std::string_view plain);
[[nodiscard]] std::optional<std::string> openValue(const VaultKey& key, std::string_view kind, std::string_view value);

// The capture key pair: X25519 (RFC 7748) through libgcrypt's Curve25519. A page captured while the
// vault is locked is sealed to the public half and opened at the next unlock with the private half,
// which is stored sealed under the store key.
//
// A sealed page is base64(ephemeral public[32] | nonce[12] | AES-256-GCM ciphertext | tag[16]), its
// kind authenticated as associated data; the AES key is
//   HKDF-SHA-256(ikm = X25519(ephemeral private, recipient public), salt = none,
//                info = "Quillory inbox" | ephemeral public | recipient public), 32 bytes.
inline constexpr std::size_t kX25519Size = 32;

// scalar * u, both 32 bytes little-endian; the scalar is clamped and the high bit of u ignored, as
// RFC 7748 says. nullopt for inputs of another size and for the all-zero result of a small-order point.
[[nodiscard]] std::optional<std::string> x25519(std::string_view scalar, std::string_view u);

// HKDF-SHA-256 (RFC 5869) over libgcrypt's HMAC: 1.10 has no HKDF of its own. length <= 8160.
[[nodiscard]] std::string hkdfSha256(std::string_view ikm, std::string_view salt, std::string_view info,
                                     std::size_t length);

struct CaptureKeyPair {
    VaultKey privateKey;   // the clamped scalar
    std::string publicKey; // 32 bytes
};
[[nodiscard]] CaptureKeyPair makeCaptureKeyPair();
// The public half of a private one (nullopt when it gives none).
[[nodiscard]] std::optional<std::string> capturePublicKey(const VaultKey& privateKey);

// Seals plain to recipientPublic with a fresh ephemeral key; throws for a public key that is not one.
[[nodiscard]] std::string sealToPublic(std::string_view recipientPublic, std::string_view kind, std::string_view plain);
// nullopt when value was not sealed to this pair for that kind, or was changed since.
[[nodiscard]] std::optional<std::string> openSealed(const VaultKey& privateKey, std::string_view recipientPublic,
                                                    std::string_view kind, std::string_view value);

// Argon2id itself, for the test vectors: tag of tagLength bytes.
[[nodiscard]] std::optional<std::string> argon2id(std::string_view password, std::string_view salt,
                                                  const KdfParams& params, std::size_t tagLength,
                                                  std::string_view secret = {}, std::string_view ad = {});

} // namespace ql
