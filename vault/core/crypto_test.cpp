/*
 * Checks the vault's cryptography in two ways: against published vectors for Argon2id, X25519 and
 * HKDF, and by round trips that must fail once the password, key, kind or a stored byte differs.
 * Many refusal cases start from a value just made and change one part of it, so the refusal can be
 * put down to that part. libgcrypt has to be started first: the Crypto fixture does so for its
 * suite, and the calibration test that derives real keys does so itself. The choice of passes is
 * tested with a simulated clock, so its results do not depend on the speed of the machine.
 */
#include "crypto.h"

#include "base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace ql {
namespace {

// Small parameters keep the tests fast; the parameters are read back from the verifier text.
const KdfParams kFast{64, 1, 1};

class Crypto : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite, and not before each test; a
    // test that moves out of this fixture loses the start of libgcrypt with it.
    static void SetUpTestSuite() { cryptoInit(); }
};

// Takes the high four bits of each byte first, then the low four: 0xe6 gives digits[14] and
// digits[6], "e6". The loop variable must be unsigned, since a signed char of 0x80 or more would
// shift to a negative index.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST_F(Crypto, Argon2idMatchesTheRfc9106Vector) {
    // KdfParams is filled by position as memory, passes, lanes: 32 KiB, 3 passes, 4 lanes. 32 KiB
    // is the least Argon2 allows for 4 lanes, which need 8 KiB each. The last two arguments are
    // the secret and the associated data, which the verifier format does not carry but the vector
    // needs.
    auto tag = argon2id(std::string(32, '\x01'), std::string(16, '\x02'), KdfParams{32, 3, 4}, 32,
                        std::string(8, '\x03'), std::string(12, '\x04'));
    ASSERT_TRUE(tag);
    EXPECT_EQ(hex(*tag), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST_F(Crypto, VerifierAcceptsOnlyItsPassword) {
    NewVerifier v = makeVerifier("correct horse", kFast);
    EXPECT_TRUE(isCurrentVerifier(v.text));
    // rfind with position 0 can match only at the very start, so this is a prefix test: the kFast
    // parameters must appear in the text in this order.
    EXPECT_EQ(v.text.rfind("QV2$argon2id$m=64,t=1,p=1$", 0), 0u) << v.text;
    auto key = unlockVerifier("correct horse", v.text);
    ASSERT_TRUE(key);
    // VaultKey has no comparison of its own, so the 32 bytes are compared directly: unlocking must
    // derive the same store key that was handed out with the new verifier, or values sealed
    // earlier could not be opened.
    EXPECT_EQ(std::memcmp(key->data(), v.key.data(), VaultKey::kSize), 0);
    EXPECT_FALSE(unlockVerifier("correct horsE", v.text));
    EXPECT_FALSE(unlockVerifier("", v.text));
    EXPECT_NE(makeVerifier("correct horse", kFast).text, v.text) << "a fresh salt every time";
}

TEST_F(Crypto, MalformedVerifiersNeverUnlock) {
    NewVerifier v = makeVerifier("pw123", kFast);
    // In order: the lanes are absent; salt and check are absent; the memory is about 95 GiB while
    // salt and check stay valid, so only the parameter can cause the refusal; the last base64
    // group is cut off; and the text has no verifier form at all. The cut one is still valid
    // base64, but its 40 characters decode to 30 bytes instead of 32, so the length has to be
    // checked too.
    for (std::string bad : {std::string("QV2$argon2id$m=64,t=1$AAAA$AAAA"), std::string("QV2$argon2id$m=64,t=1,p=1$"),
                            std::string("QV2$argon2id$m=99999999,t=1,p=1$") + v.text.substr(v.text.find("p=1$") + 4),
                            v.text.substr(0, v.text.size() - 4), std::string("plain old text")}) {
        EXPECT_FALSE(unlockVerifier("pw123", bad)) << bad;
        EXPECT_FALSE(isWellFormedVerifier(bad)) << bad;
    }
    EXPECT_TRUE(isWellFormedVerifier(v.text));
}

// The check is compared over every byte: one that differs in any place, the last included, is refused.
TEST_F(Crypto, AVerifierDifferingInAnyByteOfItsCheckRefusesThePassword) {
    NewVerifier v = makeVerifier("pw123", kFast);
    // The base64 alphabet has no '$', so the last one in the text is the separator just before the
    // check.
    const std::size_t cut = v.text.rfind('$') + 1;
    const std::string check = *base64Decode(v.text.substr(cut));
    ASSERT_EQ(check.size(), 32u);
    for (std::size_t i : {std::size_t{0}, std::size_t{15}, check.size() - 1}) {
        std::string changed = check;
        // Flipping one bit is certain to change the byte and keeps the length at 32, so the
        // verifier stays well formed and only the comparison can refuse it.
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        const std::string verifier = v.text.substr(0, cut) + base64Encode(changed);
        EXPECT_TRUE(isWellFormedVerifier(verifier));
        EXPECT_FALSE(unlockVerifier("pw123", verifier)) << "byte " << i;
    }
    // The control case: the unchanged check, decoded and encoded again, still unlocks, so the
    // refusals above do not come from rebuilding the text.
    EXPECT_TRUE(unlockVerifier("pw123", v.text.substr(0, cut) + base64Encode(check)));
}

TEST_F(Crypto, SealedValuesOpenOnlyWithTheirKeyAndKind) {
    NewVerifier a = makeVerifier("first", kFast), b = makeVerifier("second", kFast);
    // The length is given because the text holds a zero byte; without it the string would end
    // after "desc". The 0xff also makes it invalid UTF-8, so values must be handled as plain
    // bytes.
    std::string plain("site|||desc\0with zero\xff", 22);
    std::string sealed = sealValue(a.key, "Favorite", plain);
    EXPECT_EQ(sealed.find('\0'), std::string::npos);
    EXPECT_TRUE(base64Decode(sealed));
    EXPECT_EQ(openValue(a.key, "Favorite", sealed), plain);
    EXPECT_NE(sealValue(a.key, "Favorite", plain), sealed) << "a fresh nonce every time";
    EXPECT_FALSE(openValue(b.key, "Favorite", sealed));
    EXPECT_FALSE(openValue(a.key, "Group", sealed)) << "the kind is authenticated";
    std::string tampered = sealed;
    // Picks a letter that differs from the present one yet is still valid base64, so the refusal
    // comes from authentication and not from decoding. Character 20 starts the sixth group and
    // holds the top bits of byte 15, which lies in the ciphertext after the 12-byte nonce.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(openValue(a.key, "Favorite", tampered));
    EXPECT_FALSE(openValue(a.key, "Favorite", "not base64!"));
    // An empty value has no room for the 12-byte nonce and 16-byte tag, so it is refused, unlike
    // the sealed empty text below, which opens to an empty string and not to nullopt.
    EXPECT_FALSE(openValue(a.key, "Favorite", ""));
    EXPECT_EQ(openValue(a.key, "Lug", sealValue(a.key, "Lug", "")), "");
}

// Reads two digits at a time, so "e6" becomes 230 and then the byte 0xe6. An odd digit at the end
// is dropped, and std::stoi throws when a pair does not start with a hex digit.
std::string unhex(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return out;
}

// Gives count consecutive byte values starting at first: bytesFrom(0xb0, 80) runs from 0xb0 to
// 0xff, the last value that fits a byte.
std::string bytesFrom(int first, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(first + i);
    return out;
}

// RFC 7748, 5.2 and 6.1. The second vector's u has its high bit set, which must be ignored.
TEST_F(Crypto, X25519MatchesTheRfc7748Vectors) {
    const struct {
        const char *scalar, *u, *out;
    } vectors[] = {
        {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
         "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
         "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
         "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
         "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
        // Alice's and Bob's public keys, then their shared secret from both sides.
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "0900000000000000000000000000000000000000000000000000000000000000",
         "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"},
        {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
         "0900000000000000000000000000000000000000000000000000000000000000",
         "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"},
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f",
         "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
        {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
         "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a",
         "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
    };
    for (const auto& v : vectors) {
        std::optional<std::string> out = x25519(unhex(v.scalar), unhex(v.u));
        ASSERT_TRUE(out) << v.scalar;
        EXPECT_EQ(hex(*out), v.out) << v.scalar;
    }
    // k, u = X25519(k, u), k from k = u = 9: after 1 and after 1000 rounds.
    std::string k = unhex("0900000000000000000000000000000000000000000000000000000000000000"), u = k;
    for (int round = 1; round <= 1000; ++round) {
        // The result is computed before either string changes. The exchange then stores it in k
        // and passes the old k to u, so after round 1 k holds X25519(9, 9) and u is 9; overwriting
        // k first would lose the value u needs.
        std::string next = *x25519(k, u);
        u = std::exchange(k, next);
        if (round == 1) {
            EXPECT_EQ(hex(k), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
        }
    }
    EXPECT_EQ(hex(k), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
    // A point of small order gives the all-zero secret, which is refused; so are keys of the wrong size.
    EXPECT_FALSE(x25519(unhex(vectors[0].scalar), std::string(32, '\0')));
    EXPECT_FALSE(x25519(std::string(31, 'a'), unhex(vectors[0].u)));
    EXPECT_FALSE(x25519(unhex(vectors[0].scalar), std::string(33, 'a')));
}

// RFC 5869, appendix A, the three SHA-256 cases (the third with no salt and no info).
TEST(Hkdf, MatchesTheRfc5869Vectors) {
    // 42 bytes need two 32-byte HMAC blocks with the second cut to 10; the next case, 82 bytes,
    // needs three. Together they cover the chaining of blocks and the cut at the end.
    EXPECT_EQ(hex(hkdfSha256(std::string(22, '\x0b'), bytesFrom(0, 13), bytesFrom(0xf0, 10), 42)),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    EXPECT_EQ(
        hex(hkdfSha256(bytesFrom(0, 80), bytesFrom(0x60, 80), bytesFrom(0xb0, 80), 82)),
        "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600"
        "c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87");
    EXPECT_EQ(hex(hkdfSha256(std::string(22, '\x0b'), {}, {}, 42)),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    // HKDF numbers its blocks with a single byte starting at 1, so 255 blocks of 32 bytes, 8160 in
    // all, is the limit; this asks for one byte more.
    EXPECT_THROW((void)hkdfSha256("ikm", {}, {}, 255 * 32 + 1), std::invalid_argument);
}

TEST_F(Crypto, APageSealedToThePublicHalfOpensOnlyWithItsPrivateHalf) {
    const CaptureKeyPair pair = makeCaptureKeyPair(), other = makeCaptureKeyPair();
    ASSERT_EQ(pair.publicKey.size(), kX25519Size);
    EXPECT_EQ(capturePublicKey(pair.privateKey), pair.publicKey);
    EXPECT_NE(other.publicKey, pair.publicKey);
    // The 33 bytes include the zero before the "x" and the literal's own terminating zero, so the
    // page must come back by length and not as a C string.
    const std::string plain("http://example.com/|||Title \xc3\xa9\0x", 33);
    const std::string sealed = sealToPublic(pair.publicKey, "Inbox", plain);
    EXPECT_EQ(openSealed(pair.privateKey, pair.publicKey, "Inbox", sealed), plain);
    EXPECT_NE(sealToPublic(pair.publicKey, "Inbox", plain), sealed) << "a fresh ephemeral key every time";
    EXPECT_EQ(sealed.find("example"), std::string::npos);
    EXPECT_FALSE(openSealed(other.privateKey, other.publicKey, "Inbox", sealed));
    EXPECT_FALSE(openSealed(pair.privateKey, other.publicKey, "Inbox", sealed)) << "both public keys are in the key";
    EXPECT_FALSE(openSealed(pair.privateKey, pair.publicKey, "Favorite", sealed)) << "the kind is authenticated";
    // Every byte counts: the ephemeral key, the nonce, the ciphertext and the tag.
    const std::string raw = *base64Decode(sealed);
    // The sealed page is 32 + 12 + 33 + 16 = 93 bytes: 0 and 31 are the ends of the ephemeral key,
    // 32 starts the nonce, 44 the ciphertext, and 92 ends the tag. In byte 31 the low bit is
    // flipped, not the high bit that X25519 ignores.
    for (std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{44}, raw.size() - 1}) {
        std::string changed = raw;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_FALSE(openSealed(pair.privateKey, pair.publicKey, "Inbox", base64Encode(changed))) << at;
    }
    // 59 bytes is one short of the least a sealed page can have, 32 + 12 + 16 = 60 with an empty
    // ciphertext.
    EXPECT_FALSE(openSealed(pair.privateKey, pair.publicKey, "Inbox", base64Encode(raw.substr(0, 59))));
    EXPECT_FALSE(openSealed(pair.privateKey, pair.publicKey, "Inbox", "not base64!"));
    // An all-zero public key has the right size but is a point of small order, for which x25519
    // gives no shared secret, so sealing must throw instead of using a predictable key.
    EXPECT_THROW((void)sealToPublic(std::string(32, '\0'), "Inbox", plain), std::invalid_argument);
    EXPECT_THROW((void)sealToPublic("short", "Inbox", plain), std::invalid_argument);
}

TEST_F(Crypto, OneCipherServesManyValuesAndSurvivesAFailure) {
    NewVerifier v = makeVerifier("many", kFast);
    ValueCipher cipher(v.key);
    std::vector<std::string> sealed;
    for (int i = 0; i < 20; ++i) sealed.push_back(cipher.seal("Favorite", "value " + std::to_string(i)));
    std::string tampered = sealed[3];
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    // Both failures, a damaged value and a wrong kind, come before the loop that opens all 20
    // values with the same handle, so state left behind by a failed open would show up there.
    EXPECT_FALSE(cipher.open("Favorite", tampered));
    EXPECT_FALSE(cipher.open("Group", sealed[4]));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(cipher.open("Favorite", sealed[i]), "value " + std::to_string(i)) << i;
    EXPECT_EQ(openValue(v.key, "Favorite", sealed[7]), "value 7") << "the one-value form reads the same";
}

TEST(Base64, RoundTripsAndRejectsBadText) {
    // Lengths 0 to 4 cover each padding case: none, two signs and one sign. The last string holds
    // a zero byte and bytes above 0x7f.
    for (std::string s : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"), std::string("foob"),
                          std::string("\0\xff\x80", 3)})
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
    EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    // In order: padding left out, data after padding, a lone character whose 6 bits cannot make a
    // byte, a character outside the alphabet, and padding at the front.
    for (const char* bad : {"Zm8", "Zm=8", "Z===", "Zm9v!mFy", "=Zm8"}) EXPECT_FALSE(base64Decode(bad)) << bad;
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A clock that only the derivation moves: each pass takes msPerPass.
struct FakeKdfClock {
    std::uint64_t now = 1000;
    double msPerPass;
    std::vector<KdfParams> runs;
    // Runs the real calibration with both hooks tied to this object: derive records the parameters
    // and moves the clock, and no key is derived. At 100 ms a pass, the probe's 3 passes move now
    // from 1000 to 1300. The cast drops any fraction of a millisecond.
    KdfParams calibrate() {
        return calibrateKdf([this] { return now; }, 500,
                            [this](const KdfParams& p) {
                                runs.push_back(p);
                                now += static_cast<std::uint64_t>(msPerPass * static_cast<double>(p.passes));
                            });
    }
};

TEST(KdfCalibration, ThePassesTakeAboutHalfASecondAtSixtyFourMebibytes) {
    struct Case {
        double msPerPass;
        unsigned long passes;
    };
    const std::vector<Case> cases = {
        {100, 5}, // 300 ms for the probe's 3 passes: 5 make 500 ms
        {60, 8},  // 8.33 rounds to 8
        {50, 10}, // exactly 10
        {167, 3}, // 2.99: never fewer than 3
        {400, 3}, // a slow machine keeps 3, at 1.2 s
        {9, 56},  // 55.6 rounds up
        {1, 64},  // the most a verifier may name
        {0, 64},  // a clock that did not move
    };
    for (const Case& c : cases) {
        FakeKdfClock clock{1000, c.msPerPass, {}};
        const KdfParams p = clock.calibrate();
        EXPECT_EQ(p.passes, c.passes) << c.msPerPass;
        EXPECT_EQ(p.memoryKiB, 65536u);
        EXPECT_EQ(p.lanes, 4u);
        // Calibration may run only one derivation, as each one costs real time on a user's
        // machine. ASSERT stops the test here, so runs[0] below is not read from an empty vector.
        ASSERT_EQ(clock.runs.size(), 1u);
        EXPECT_EQ(clock.runs[0].passes, kMinPasses) << "the probe runs at the least cost";
        EXPECT_EQ(clock.runs[0].memoryKiB, 65536u);
    }
}

TEST(KdfCalibration, TheCostChosenIsWrittenInTheVerifierAndReadBack) {
    // This suite has no fixture, so when it is run alone through a test filter nothing else would
    // have started libgcrypt.
    cryptoInit();
    // The most passes a calibration can give still make a verifier that opens (with little memory here).
    for (unsigned long passes : {kMinPasses, kMaxPasses}) {
        const KdfParams p{64, passes, 1};
        const NewVerifier v = makeVerifier("pw", p);
        // The commas on both sides make the match exact: ",t=3," is not found in a text that says
        // t=30.
        EXPECT_NE(v.text.find(",t=" + std::to_string(passes) + ","), std::string::npos) << v.text;
        EXPECT_TRUE(isWellFormedVerifier(v.text));
        EXPECT_TRUE(unlockVerifier("pw", v.text).has_value());
    }
}

} // namespace
} // namespace ql
