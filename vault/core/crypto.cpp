/*
 * Turns a password into a store key, and seals and opens values with that key. Argon2id stretches
 * the password, and two HMACs of its result give the check text kept in the verifier and the key
 * itself. Values are sealed with AES-256-GCM; pages sealed to a public key first get their own AES
 * key from an X25519 exchange and HKDF, then take the same path. Failed opening gives nullopt,
 * while a failing library call elsewhere mostly throws. cryptoInit() must come before the rest,
 * since keys and intermediate secrets live in libgcrypt's secure memory.
 */
#include "crypto.h"

#include "base64.h"

#include <platform/random.h>

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ql {
namespace {

constexpr std::string_view kPrefix = "QV2$argon2id$";
// A sealed value is nonce, ciphertext and tag in this order, so it is 28 bytes longer than its
// plain text before Base64.
constexpr std::size_t kSaltSize = 16, kNonceSize = 12, kTagSize = 16;

void check(gcry_error_t err, const char* what) {
    if (err) throw std::runtime_error(std::string(what) + ": " + gcry_strerror(err));
}

// Owns a libgcrypt buffer in secure memory and wipes it.
struct SecureBytes {
    explicit SecureBytes(std::size_t n) : size(n), data(static_cast<unsigned char*>(gcry_malloc_secure(n))) {
        // A constructor that throws gets no destructor call, so the wipe never sees a null
        // pointer.
        if (!data) throw std::bad_alloc();
    }
    ~SecureBytes() {
        wipememory(data, size);
        gcry_free(data);
    }
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    static void wipememory(unsigned char* p, std::size_t n) {
        // Writing through a volatile pointer keeps the compiler from dropping the writes as
        // useless just before the memory is freed.
        volatile unsigned char* v = p;
        while (n--) *v++ = 0;
    }
    std::size_t size;
    unsigned char* data;
};

void hmacSha256(const unsigned char* key, std::size_t keyLen, std::string_view message, unsigned char out[32]) {
    gcry_mac_hd_t mac = nullptr;
    check(gcry_mac_open(&mac, GCRY_MAC_HMAC_SHA256, GCRY_MAC_FLAG_SECURE, nullptr), "HMAC");
    // Each step runs only if the one before it worked, and the handle is closed before check() may
    // throw, so a failure does not leak it.
    gcry_error_t err = gcry_mac_setkey(mac, key, keyLen);
    if (!err) err = gcry_mac_write(mac, message.data(), message.size());
    std::size_t len = 32;
    if (!err) err = gcry_mac_read(mac, out, &len);
    gcry_mac_close(mac);
    check(err, "HMAC");
}

bool argon2Raw(std::string_view password, std::string_view salt, const KdfParams& p, unsigned char* out,
               std::size_t outLen, std::string_view secret = {}, std::string_view ad = {}) {
    // libgcrypt reads the Argon2 parameters by position: tag length, passes, memory in KiB, lanes.
    unsigned long param[4] = {static_cast<unsigned long>(outLen), p.passes, p.memoryKiB, p.lanes};
    gcry_kdf_hd_t hd = nullptr;
    if (gcry_kdf_open(&hd, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, param, 4, password.data(), password.size(), salt.data(),
                      salt.size(), secret.empty() ? nullptr : secret.data(), secret.size(),
                      ad.empty() ? nullptr : ad.data(), ad.size()))
        return false;
    // The null argument passes no thread hooks, so the lanes are computed in the calling thread.
    // Their number still changes the result.
    bool ok = !gcry_kdf_compute(hd, nullptr) && !gcry_kdf_final(hd, outLen, out);
    gcry_kdf_close(hd);
    return ok;
}

// From the password and salt: the check text and the store key.
std::optional<std::pair<std::string, VaultKey>> derive(std::string_view password, std::string_view salt,
                                                       const KdfParams& p) {
    // The Argon2id output stays in this function and is wiped at its end. The check text and the
    // key are HMACs of it under different labels, so the check text, which is stored in the
    // verifier, does not reveal the key. Changing either label would make existing verifiers fail
    // or yield another key.
    SecureBytes master(32);
    if (!argon2Raw(password, salt, p, master.data, master.size)) return std::nullopt;
    unsigned char checkBytes[32];
    hmacSha256(master.data, master.size, "Quillory check", checkBytes);
    VaultKey key;
    hmacSha256(master.data, master.size, "Quillory store", key.data());
    return std::make_pair(std::string(reinterpret_cast<char*>(checkBytes), 32), std::move(key));
}

// salt and check hold the decoded bytes, not their Base64 text.
struct ParsedVerifier {
    KdfParams params;
    std::string salt, check;
};

// Reads name, digits and end from the front of text and removes them: "m=65536,t=3" with "m=" and
// ',' gives 65536 and leaves "t=3". On failure text may already have lost the name, so the caller
// must give up on it.
std::optional<unsigned long> number(std::string_view& text, std::string_view name, char end) {
    if (text.substr(0, name.size()) != name) return std::nullopt;
    text.remove_prefix(name.size());
    unsigned long v = 0;
    std::size_t i = 0;
    // At most nine digits are taken, so v stays below 10^9 and cannot overflow; a tenth digit then
    // fails the test for end.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9; ++i) v = v * 10 + (text[i] - '0');
    if (i == 0 || i >= text.size() || text[i] != end) return std::nullopt;
    text.remove_prefix(i + 1);
    return v;
}

std::optional<ParsedVerifier> parseVerifier(std::string_view text) {
    if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    text.remove_prefix(kPrefix.size());
    // The reads run from left to right and each removes its part, so the order m, t, p is fixed.
    auto m = number(text, "m=", ','), t = number(text, "t=", ','), p = number(text, "p=", '$');
    // Bounds keep a damaged value from asking for absurd work.
    if (!m || !t || !p || *p < 1 || *p > 64 || *t < 1 || *t > kMaxPasses || *m < 8 * *p || *m > 4194304)
        return std::nullopt;
    std::size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    auto salt = base64Decode(text.substr(0, dollar));
    auto chk = base64Decode(text.substr(dollar + 1));
    // The check text is one HMAC-SHA256, hence exactly 32 bytes. Salts from 8 bytes up are
    // accepted, though makeVerifier writes 16.
    if (!salt || !chk || salt->size() < 8 || chk->size() != 32) return std::nullopt;
    return ParsedVerifier{KdfParams{*m, *t, *p}, *salt, *chk};
}

// Collects the differences of all bytes before answering, so the time taken does not tell how many
// leading bytes agree. Only a difference in length returns early.
bool equalInConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// libgcrypt wants the version check first, and the secure memory set up before initialization is
// declared finished. done is set last, so after a throw the next call tries again.
void cryptoInit() {
    static bool done = false;
    if (done) return;
    if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt version mismatch");
    gcry_control(GCRYCTL_SUSPEND_SECMEM_WARN);
    // This pool of 65536 bytes serves the SecureBytes buffers, the VaultKeys and the handles
    // opened with a secure flag.
    gcry_control(GCRYCTL_INIT_SECMEM, 65536, 0);
    gcry_control(GCRYCTL_RESUME_SECMEM_WARN);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    done = true;
}

// A new key is all zeros until its owner fills it through data().
VaultKey::VaultKey() : bytes_(static_cast<unsigned char*>(gcry_malloc_secure(kSize))) {
    if (!bytes_) throw std::bad_alloc();
    std::memset(bytes_, 0, kSize);
}

VaultKey::~VaultKey() {
    if (bytes_) {
        SecureBytes::wipememory(bytes_, kSize);
        gcry_free(bytes_);
    }
}

// The source is left with a null pointer, which its destructor accepts; it has no key bytes any
// more.
VaultKey::VaultKey(VaultKey&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}

VaultKey& VaultKey::operator=(VaultKey&& other) noexcept {
    // The old key goes to other and is wiped when other is destroyed, not at the assignment.
    std::swap(bytes_, other.bytes_);
    return *this;
}

// Looks at the first four characters only; a damaged text can pass here and still fail
// isWellFormedVerifier.
bool isCurrentVerifier(std::string_view stored) { return stored.substr(0, 4) == "QV2$"; }

bool isWellFormedVerifier(std::string_view stored) { return parseVerifier(stored).has_value(); }

// The text reads QV2$argon2id$m=..,t=..,p=..$salt$check, the last two in Base64. params must lie
// within the bounds of parseVerifier, or the text could not be unlocked later. A fresh salt gives
// the same password another text and another key each time.
NewVerifier makeVerifier(std::string_view password, const KdfParams& params) {
    unsigned char salt[kSaltSize];
    systemRandomBytes(salt, sizeof salt);
    std::string saltText(reinterpret_cast<char*>(salt), sizeof salt);
    auto derived = derive(password, saltText, params);
    if (!derived) throw std::runtime_error("Argon2id failed");
    std::string text = std::string(kPrefix) + "m=" + std::to_string(params.memoryKiB) +
                       ",t=" + std::to_string(params.passes) + ",p=" + std::to_string(params.lanes) + "$" +
                       base64Encode(saltText) + "$" + base64Encode(derived->first);
    return NewVerifier{std::move(text), std::move(derived->second)};
}

// The cost comes from the verifier itself, so texts made with other parameters still open. A
// malformed text, a failed derivation and a wrong password all give nullopt.
std::optional<VaultKey> unlockVerifier(std::string_view password, std::string_view verifier) {
    auto parsed = parseVerifier(verifier);
    if (!parsed) return std::nullopt;
    auto derived = derive(password, parsed->salt, parsed->params);
    if (!derived || !equalInConstantTime(derived->first, parsed->check)) return std::nullopt;
    return std::move(derived->second);
}

ValueCipher::ValueCipher(const VaultKey& key) {
    gcry_cipher_hd_t c = nullptr;
    check(gcry_cipher_open(&c, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, GCRY_CIPHER_SECURE), "AES-GCM");
    // The handle is closed by hand here, because the destructor does not run for a constructor
    // that throws.
    if (gcry_error_t err = gcry_cipher_setkey(c, key.data(), VaultKey::kSize)) {
        gcry_cipher_close(c);
        check(err, "AES-GCM");
    }
    handle_ = c;
}

ValueCipher::~ValueCipher() { gcry_cipher_close(static_cast<gcry_cipher_hd_t>(handle_)); }

// kind is authenticated but neither encrypted nor stored: a value sealed under one kind does not
// open under another.
std::string ValueCipher::seal(std::string_view kind, std::string_view plain) {
    auto c = static_cast<gcry_cipher_hd_t>(handle_);
    // For 5 plain bytes this is 12 + 5 + 16 = 33 bytes, which become 44 Base64 characters.
    std::string out(kNonceSize + plain.size() + kTagSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    systemRandomBytes(bytes, kNonceSize); // random 96-bit nonces stay safe for 2^32 values under one key
    // The reset drops the state of the last value but keeps the key, so one object can seal and
    // open many. Nonce, then kind, then data, then tag is the order GCM needs.
    gcry_error_t err = gcry_cipher_reset(c);
    if (!err) err = gcry_cipher_setiv(c, bytes, kNonceSize);
    if (!err) err = gcry_cipher_authenticate(c, kind.data(), kind.size());
    if (!err) err = gcry_cipher_encrypt(c, bytes + kNonceSize, plain.size(), plain.data(), plain.size());
    if (!err) err = gcry_cipher_gettag(c, bytes + kNonceSize + plain.size(), kTagSize);
    check(err, "AES-GCM");
    return base64Encode(out);
}

std::optional<std::string> ValueCipher::open(std::string_view kind, std::string_view value) {
    const std::optional<std::string> raw = base64Decode(value);
    if (!raw) return std::nullopt;
    return openDecoded(kind, *raw);
}

std::optional<std::string> ValueCipher::openDecoded(std::string_view kind, std::string_view raw) {
    auto c = static_cast<gcry_cipher_hd_t>(handle_);
    // Without this test a short input would make the subtraction below wrap round to a huge
    // length. Exactly 28 bytes is a sealed empty text.
    if (raw.size() < kNonceSize + kTagSize) return std::nullopt;
    const std::size_t length = raw.size() - kNonceSize - kTagSize;
    std::string plain(length, '\0');
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const bool ok = !gcry_cipher_reset(c) && !gcry_cipher_setiv(c, bytes, kNonceSize) &&
                    !gcry_cipher_authenticate(c, kind.data(), kind.size()) &&
                    !gcry_cipher_decrypt(c, plain.data(), length, bytes + kNonceSize, length) &&
                    !gcry_cipher_checktag(c, bytes + kNonceSize + length, kTagSize);
    // The tag is checked after decryption, so plain must not leave this function before the whole
    // chain has succeeded.
    if (!ok) return std::nullopt;
    return plain;
}

// The result is a view into raw, past the nonce, and holds only while raw lives unchanged. raw is
// overwritten even when the tag turns out wrong, so it cannot be tried again with another key or
// kind.
std::optional<std::string_view> ValueCipher::openInPlace(std::string_view kind, std::string& raw) {
    auto c = static_cast<gcry_cipher_hd_t>(handle_);
    if (raw.size() < kNonceSize + kTagSize) return std::nullopt;
    const std::size_t length = raw.size() - kNonceSize - kTagSize;
    auto* bytes = reinterpret_cast<unsigned char*>(raw.data());
    // No input buffer: libgcrypt decrypts the ciphertext where it lies.
    const bool ok = !gcry_cipher_reset(c) && !gcry_cipher_setiv(c, bytes, kNonceSize) &&
                    !gcry_cipher_authenticate(c, kind.data(), kind.size()) &&
                    !gcry_cipher_decrypt(c, bytes + kNonceSize, length, nullptr, 0) &&
                    !gcry_cipher_checktag(c, bytes + kNonceSize + length, kTagSize);
    if (!ok) return std::nullopt;
    return std::string_view(raw).substr(kNonceSize, length);
}

// Sets up a cipher for this one value; for many values under one key, a single ValueCipher saves
// the repeated key setup.
std::string sealValue(const VaultKey& key, std::string_view kind, std::string_view plain) {
    return ValueCipher(key).seal(kind, plain);
}

std::optional<std::string> openValue(const VaultKey& key, std::string_view kind, std::string_view value) {
    return ValueCipher(key).open(kind, value);
}

KdfParams calibrateKdf(const std::function<std::uint64_t()>& nowMs, unsigned targetMs,
                       const std::function<void(const KdfParams&)>& derive) {
    // Memory and lanes keep their defaults in the result as well. Only the passes are fitted,
    // since the time grows roughly in proportion to them.
    const KdfParams probe{KdfParams{}.memoryKiB, kMinPasses, KdfParams{}.lanes};
    const std::uint64_t start = nowMs();
    // A given derive takes the place of the Argon2id run; only the time that nowMs reports around
    // it counts.
    if (derive) {
        derive(probe);
    } else {
        SecureBytes out(32);
        (void)argon2Raw("Quillory calibration", "calibration salt", probe, out.data, out.size);
    }
    const std::uint64_t elapsed = nowMs() - start;
    // With 3 probe passes in 200 ms and a target of 500 ms, (2 * 3 * 500 + 200) / 400 gives 8,
    // which is 7.5 rounded.
    KdfParams chosen = probe;
    // passes = 3 * target / elapsed, rounded; a clock that did not move gives the most.
    chosen.passes =
        elapsed == 0 ? kMaxPasses : static_cast<unsigned long>((2 * kMinPasses * targetMs + elapsed) / (2 * elapsed));
    // A slow probe, say 3000 ms for the same target, computes to 1 and is raised to kMinPasses.
    chosen.passes = std::clamp(chosen.passes, kMinPasses, kMaxPasses);
    return chosen;
}

namespace {

// Part of the input for each page key, so changing it would make pages sealed before unreadable.
constexpr std::string_view kInboxInfo = "Quillory inbox";

// out = scalar * u on Curve25519 (all three 32 bytes); false for an all-zero result.
bool x25519Raw(const unsigned char* scalar, const unsigned char* u, unsigned char* out) {
    SecureBytes k(kX25519Size);
    std::memcpy(k.data, scalar, kX25519Size);
    k.data[0] &= 248; // RFC 7748's clamping, whatever the library does: it changes nothing twice
    k.data[31] &= 127;
    k.data[31] |= 64;
    unsigned char point[kX25519Size];
    std::memcpy(point, u, kX25519Size);
    point[31] &= 127; // the high bit of u is ignored
    check(gcry_ecc_mul_point(GCRY_ECC_CURVE25519, out, k.data, point), "X25519");
    // A point of small order gives zero whatever the scalar, so the result would be no secret. The
    // bytes are ORed together without an early exit.
    unsigned char any = 0;
    for (std::size_t i = 0; i < kX25519Size; ++i) any |= out[i];
    return any != 0;
}

void hkdfInto(std::string_view ikm, std::string_view salt, std::string_view info, unsigned char* out,
              std::size_t length) {
    // The round counter is a single byte that starts at 1, which allows 255 blocks of 32 bytes.
    if (length > std::size_t{255} * 32) throw std::invalid_argument("HKDF: output too long");
    SecureBytes prk(32);
    const std::string zeros(32, '\0'); // an absent salt is a block of zeros
    const std::string_view s = salt.empty() ? std::string_view(zeros) : salt;
    hmacSha256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), ikm, prk.data);
    unsigned char block[32];
    std::string message;
    // Each round hashes the block before it (none in the first), info and the counter. 48 bytes
    // take two rounds, the second of which gives only its first 16 bytes.
    for (std::size_t done = 0, n = 1; done < length; ++n) {
        message.assign(done == 0 ? std::string_view() : std::string_view(reinterpret_cast<char*>(block), 32));
        message += info;
        message += static_cast<char>(n);
        hmacSha256(prk.data, prk.size, message, block);
        const std::size_t take = std::min<std::size_t>(32, length - done);
        std::memcpy(out + done, block, take);
        done += take;
    }
    SecureBytes::wipememory(block, sizeof block);
}

// The AES key of one sealed page.
VaultKey pageKey(const unsigned char* shared, std::string_view ephemeralPublic, std::string_view recipientPublic) {
    // Both public keys go into the key, so sealing and opening must pass the same two in the same
    // order.
    std::string info(kInboxInfo);
    info += ephemeralPublic;
    info += recipientPublic;
    VaultKey key;
    hkdfInto(std::string_view(reinterpret_cast<const char*>(shared), kX25519Size), {}, info, key.data(),
             VaultKey::kSize);
    return key;
}

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

} // namespace

std::optional<std::string> x25519(std::string_view scalar, std::string_view u) {
    // x25519Raw reads a fixed number of bytes from each pointer, so the sizes must be checked
    // here.
    if (scalar.size() != kX25519Size || u.size() != kX25519Size) return std::nullopt;
    std::string out(kX25519Size, '\0');
    if (!x25519Raw(bytesOf(scalar), bytesOf(u), reinterpret_cast<unsigned char*>(out.data()))) return std::nullopt;
    return out;
}

std::string hkdfSha256(std::string_view ikm, std::string_view salt, std::string_view info, std::size_t length) {
    std::string out(length, '\0');
    hkdfInto(ikm, salt, info, reinterpret_cast<unsigned char*>(out.data()), length);
    return out;
}

std::optional<std::string> capturePublicKey(const VaultKey& privateKey) {
    // Curve25519's base point has u = 9, stored with the lowest byte first; the other bytes are
    // zero.
    static const unsigned char base[kX25519Size] = {9};
    std::string out(kX25519Size, '\0');
    if (!x25519Raw(privateKey.data(), base, reinterpret_cast<unsigned char*>(out.data()))) return std::nullopt;
    return out;
}

CaptureKeyPair makeCaptureKeyPair() {
    for (;;) {
        CaptureKeyPair pair;
        systemRandomBytes(pair.privateKey.data(), VaultKey::kSize);
        // The private key is stored already clamped; the clamping in x25519Raw then changes
        // nothing.
        pair.privateKey.data()[0] &= 248;
        pair.privateKey.data()[31] &= 127;
        pair.privateKey.data()[31] |= 64;
        if (std::optional<std::string> pub = capturePublicKey(pair.privateKey)) {
            pair.publicKey = std::move(*pub);
            return pair;
        }
    }
}

std::string sealToPublic(std::string_view recipientPublic, std::string_view kind, std::string_view plain) {
    if (recipientPublic.size() != kX25519Size) throw std::invalid_argument("X25519: not a public key");
    // A new key pair for each call. Its private half is wiped on return and only the public half
    // travels with the value, so opening needs the recipient's private key.
    const CaptureKeyPair ephemeral = makeCaptureKeyPair();
    SecureBytes shared(kX25519Size);
    if (!x25519Raw(ephemeral.privateKey.data(), bytesOf(recipientPublic), shared.data))
        throw std::invalid_argument("X25519: not a public key");
    const VaultKey key = pageKey(shared.data, ephemeral.publicKey, recipientPublic);
    // sealValue returns Base64; it is decoded so that the public key and the sealed bytes are
    // encoded once, as a whole.
    std::optional<std::string> sealed = base64Decode(sealValue(key, kind, plain));
    return base64Encode(ephemeral.publicKey + *sealed);
}

std::optional<std::string> openSealed(const VaultKey& privateKey, std::string_view recipientPublic,
                                      std::string_view kind, std::string_view value) {
    std::optional<std::string> raw = base64Decode(value);
    // The least length is 32 + 12 + 16 = 60 bytes: the ephemeral public key and a sealed empty
    // text.
    if (!raw || raw->size() < kX25519Size + kNonceSize + kTagSize || recipientPublic.size() != kX25519Size)
        return std::nullopt;
    const std::string_view ephemeralPublic = std::string_view(*raw).substr(0, kX25519Size);
    SecureBytes shared(kX25519Size);
    if (!x25519Raw(privateKey.data(), bytesOf(ephemeralPublic), shared.data)) return std::nullopt;
    // Both sides reach the same shared secret, each from its own private and the other's public
    // key. A recipientPublic that differs from the one used for sealing gives another key, and the
    // tag check then fails.
    const VaultKey key = pageKey(shared.data, ephemeralPublic, recipientPublic);
    return openValue(key, kind, base64Encode(std::string_view(*raw).substr(kX25519Size)));
}

// Gives the bare Argon2id tag, with the secret and associated data that derive() leaves empty.
std::optional<std::string> argon2id(std::string_view password, std::string_view salt, const KdfParams& params,
                                    std::size_t tagLength, std::string_view secret, std::string_view ad) {
    std::string out(tagLength, '\0');
    if (!argon2Raw(password, salt, params, reinterpret_cast<unsigned char*>(out.data()), tagLength, secret, ad))
        return std::nullopt;
    return out;
}

} // namespace ql
