#include "crypto.h"

#include "base64.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ql {
namespace {

// Small parameters keep the tests fast; the parameters are read back from the verifier text.
const KdfParams kFast{64, 1, 1};

class Crypto : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cryptoInit(); }
};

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
    auto tag = argon2id(std::string(32, '\x01'), std::string(16, '\x02'), KdfParams{32, 3, 4}, 32,
                        std::string(8, '\x03'), std::string(12, '\x04'));
    ASSERT_TRUE(tag);
    EXPECT_EQ(hex(*tag), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST_F(Crypto, VerifierAcceptsOnlyItsPassword) {
    NewVerifier v = makeVerifier("correct horse", kFast);
    EXPECT_TRUE(isCurrentVerifier(v.text));
    EXPECT_EQ(v.text.rfind("QV2$argon2id$m=64,t=1,p=1$", 0), 0u) << v.text;
    auto key = unlockVerifier("correct horse", v.text);
    ASSERT_TRUE(key);
    EXPECT_EQ(std::memcmp(key->data(), v.key.data(), VaultKey::kSize), 0);
    EXPECT_FALSE(unlockVerifier("correct horsE", v.text));
    EXPECT_FALSE(unlockVerifier("", v.text));
    EXPECT_NE(makeVerifier("correct horse", kFast).text, v.text) << "a fresh salt every time";
}

TEST_F(Crypto, MalformedVerifiersNeverUnlock) {
    NewVerifier v = makeVerifier("pw123", kFast);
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
    const std::size_t cut = v.text.rfind('$') + 1;
    const std::string check = *base64Decode(v.text.substr(cut));
    ASSERT_EQ(check.size(), 32u);
    for (std::size_t i : {std::size_t{0}, std::size_t{15}, check.size() - 1}) {
        std::string changed = check;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        const std::string verifier = v.text.substr(0, cut) + base64Encode(changed);
        EXPECT_TRUE(isWellFormedVerifier(verifier));
        EXPECT_FALSE(unlockVerifier("pw123", verifier)) << "byte " << i;
    }
    EXPECT_TRUE(unlockVerifier("pw123", v.text.substr(0, cut) + base64Encode(check)));
}

TEST_F(Crypto, SealedValuesOpenOnlyWithTheirKeyAndKind) {
    NewVerifier a = makeVerifier("first", kFast), b = makeVerifier("second", kFast);
    std::string plain("site|||desc\0with zero\xff", 22);
    std::string sealed = sealValue(a.key, "Favorite", plain);
    EXPECT_EQ(sealed.find('\0'), std::string::npos);
    EXPECT_TRUE(base64Decode(sealed));
    EXPECT_EQ(openValue(a.key, "Favorite", sealed), plain);
    EXPECT_NE(sealValue(a.key, "Favorite", plain), sealed) << "a fresh nonce every time";
    EXPECT_FALSE(openValue(b.key, "Favorite", sealed));
    EXPECT_FALSE(openValue(a.key, "Group", sealed)) << "the kind is authenticated";
    std::string tampered = sealed;
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(openValue(a.key, "Favorite", tampered));
    EXPECT_FALSE(openValue(a.key, "Favorite", "not base64!"));
    EXPECT_FALSE(openValue(a.key, "Favorite", ""));
    EXPECT_EQ(openValue(a.key, "Lug", sealValue(a.key, "Lug", "")), "");
}

TEST_F(Crypto, OneCipherServesManyValuesAndSurvivesAFailure) {
    NewVerifier v = makeVerifier("many", kFast);
    ValueCipher cipher(v.key);
    std::vector<std::string> sealed;
    for (int i = 0; i < 20; ++i) sealed.push_back(cipher.seal("Favorite", "value " + std::to_string(i)));
    std::string tampered = sealed[3];
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(cipher.open("Favorite", tampered));
    EXPECT_FALSE(cipher.open("Group", sealed[4]));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(cipher.open("Favorite", sealed[i]), "value " + std::to_string(i)) << i;
    EXPECT_EQ(openValue(v.key, "Favorite", sealed[7]), "value 7") << "the one-value form reads the same";
}

TEST(Base64, RoundTripsAndRejectsBadText) {
    for (std::string s : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"), std::string("foob"),
                          std::string("\0\xff\x80", 3)})
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
    EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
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
        ASSERT_EQ(clock.runs.size(), 1u);
        EXPECT_EQ(clock.runs[0].passes, kMinPasses) << "the probe runs at the least cost";
        EXPECT_EQ(clock.runs[0].memoryKiB, 65536u);
    }
}

TEST(KdfCalibration, TheCostChosenIsWrittenInTheVerifierAndReadBack) {
    cryptoInit();
    // The most passes a calibration can give still make a verifier that opens (with little memory here).
    for (unsigned long passes : {kMinPasses, kMaxPasses}) {
        const KdfParams p{64, passes, 1};
        const NewVerifier v = makeVerifier("pw", p);
        EXPECT_NE(v.text.find(",t=" + std::to_string(passes) + ","), std::string::npos) << v.text;
        EXPECT_TRUE(isWellFormedVerifier(v.text));
        EXPECT_TRUE(unlockVerifier("pw", v.text).has_value());
    }
}

} // namespace
} // namespace ql
