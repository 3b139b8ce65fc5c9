#include "password_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>

namespace ql {
namespace {

constexpr unsigned kAll = KindLower | KindUpper | KindDigits | KindSymbols;

CharacterKind kindOfChar(char c) {
    for (CharacterKind k : kindsOf(kAll))
        if (charactersOf(k).find(c) != std::string_view::npos) return k;
    ADD_FAILURE() << "not a character of any kind: " << static_cast<int>(c);
    return KindLower;
}

// Bytes given by the test, in order.
RandomBytes scripted(std::deque<unsigned char>& bytes) {
    return [&bytes](unsigned char* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (bytes.empty()) throw std::logic_error("the test gave too few random bytes");
            out[i] = bytes.front();
            bytes.pop_front();
        }
    };
}

TEST(PasswordGenerator, TheKindsHoldTheirCharacters) {
    EXPECT_EQ(charactersOf(KindLower).size(), 26u);
    EXPECT_EQ(charactersOf(KindUpper).size(), 26u);
    EXPECT_EQ(charactersOf(KindDigits), "0123456789");
    // The 32 ASCII punctuation characters: every printable ASCII character that is no letter, digit or space.
    std::string punctuation;
    for (char c = '!'; c <= '~'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(c))) punctuation += c;
    EXPECT_EQ(charactersOf(KindSymbols), punctuation);
    EXPECT_EQ(punctuation.size(), 32u);
}

TEST(PasswordGenerator, EveryChosenKindIsPresentAndNoOther) {
    for (unsigned kinds = 1; kinds <= kAll; ++kinds) {
        const std::size_t count = kindsOf(kinds).size();
        for (std::size_t length : {count, std::size_t{8}, std::size_t{20}, kMaxPasswordLength}) {
            for (int draw = 0; draw < 50; ++draw) {
                const GeneratedPassword g = generatePassword({length, kinds});
                ASSERT_EQ(g.refusal, "");
                ASSERT_EQ(g.password.size(), length);
                unsigned seen = 0;
                for (char c : g.password) seen |= kindOfChar(c);
                ASSERT_EQ(seen, kinds) << g.password;
            }
        }
    }
}

TEST(PasswordGenerator, BytesBeyondTheLastWholeMultipleAreThrownAway) {
    // 26 letters: 256 = 9 * 26 + 22, so the bytes 234 to 255 would favour the first 22 letters.
    std::deque<unsigned char> bytes = {234, 255, 240, 233};
    const GeneratedPassword g = generatePassword({1, KindLower}, scripted(bytes));
    EXPECT_EQ(g.password, "z"); // 233 = 8 * 26 + 25
    EXPECT_TRUE(bytes.empty());
}

TEST(PasswordGenerator, APasswordWithoutAChosenKindIsDrawnAgainWhole) {
    // Letters and digits, 36 characters: indexes 0-25 are letters, 26-35 digits.
    std::deque<unsigned char> bytes = {1, 0, 26, 2};
    const GeneratedPassword g = generatePassword({2, KindLower | KindDigits}, scripted(bytes));
    EXPECT_EQ(g.password, "0c"); // "ba" had no digit; nothing of it is kept
    EXPECT_TRUE(bytes.empty());
}

TEST(PasswordGenerator, RulesThatCannotBeMetAreRefusedWithAReason) {
    struct Case {
        PasswordRule rule;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{20, 0}, "at least one kind of character"},
        {{3, kAll}, "A password of 3 characters cannot hold all 4 kinds"},
        {{1, KindLower | KindDigits}, "A password of 1 characters cannot hold all 2 kinds"},
        {{0, KindLower}, "a length from 1 to 128"},
        {{kMaxPasswordLength + 1, KindLower}, "a length from 1 to 128"},
    };
    for (const Case& c : cases) {
        const GeneratedPassword g = generatePassword(
            c.rule, [](unsigned char*, std::size_t) { throw std::logic_error("a refused rule draws nothing"); });
        EXPECT_EQ(g.password, "") << c.says;
        EXPECT_NE(g.refusal.find(c.says), std::string::npos) << g.refusal;
    }
}

TEST(PasswordGenerator, TheRulesDistributionIsExact) {
    // Length 4 with four kinds: each kind exactly once, in a uniformly random order, so a position
    // holds each kind with chance 1/4, spread evenly over its characters.
    for (CharacterKind k : kindsOf(kAll))
        EXPECT_NEAR(positionProbability({4, kAll}, k), 0.25 / static_cast<double>(charactersOf(k).size()), 1e-12);
    // One kind: nothing to redraw.
    EXPECT_NEAR(positionProbability({7, KindDigits}, KindDigits), 0.1, 1e-12);
    // Every rule: a position's chances add up to 1.
    for (unsigned kinds = 1; kinds <= kAll; ++kinds)
        for (std::size_t length = kindsOf(kinds).size(); length <= 24; ++length) {
            double sum = 0;
            for (CharacterKind k : kindsOf(kinds))
                sum += static_cast<double>(charactersOf(k).size()) * positionProbability({length, kinds}, k);
            EXPECT_NEAR(sum, 1.0, 1e-9) << kinds << " " << length;
        }
}

// The chi-square value that a true distribution exceeds with chance 1e-6 (Wilson and Hilferty's
// approximation, good to a few tenths of a per cent at these degrees of freedom).
double chiSquareBound(double degrees) {
    const double z = 4.753; // the normal quantile of 1 - 1e-6
    const double a = 2.0 / (9.0 * degrees);
    return degrees * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

TEST(PasswordGenerator, EachPositionFollowsTheRuleOverTenThousandDraws) {
    constexpr int kDraws = 10000;
    for (const PasswordRule rule :
         {PasswordRule{20, kAll}, PasswordRule{4, kAll}, PasswordRule{6, KindLower | KindDigits},
          PasswordRule{12, KindUpper | KindSymbols}}) {
        std::string alphabet;
        for (CharacterKind k : kindsOf(rule.kinds)) alphabet += charactersOf(k);
        std::vector<std::map<char, int>> counts(rule.length);
        for (int d = 0; d < kDraws; ++d) {
            const std::string p = generatePassword(rule).password;
            ASSERT_EQ(p.size(), rule.length);
            for (std::size_t i = 0; i < p.size(); ++i) ++counts[i][p[i]];
        }
        const double bound = chiSquareBound(static_cast<double>(alphabet.size() - 1));
        for (std::size_t i = 0; i < rule.length; ++i) {
            double chi = 0;
            for (char c : alphabet) {
                const double expected = kDraws * positionProbability(rule, kindOfChar(c));
                const double diff = counts[i][c] - expected;
                chi += diff * diff / expected;
            }
            EXPECT_LT(chi, bound) << "length " << rule.length << ", kinds " << rule.kinds << ", position " << i;
        }
    }
}

} // namespace
} // namespace ql
