#include "password_generator.h"

#include <platform/random.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ql {
namespace {

constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kSymbols = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr std::array<CharacterKind, 4> kAllKinds = {KindLower, KindUpper, KindDigits, KindSymbols};

// Random indexes below n (n at most 256) from the random bytes: a byte at or above the largest
// multiple of n below 256 is thrown away, so that every index is equally likely. The bytes are asked
// for as many at a time as the caller still needs indexes.
class UniformIndexes {
public:
    explicit UniformIndexes(const RandomBytes& random) : random_(random) {}
    std::size_t below(std::size_t n, std::size_t stillNeeded) {
        const std::size_t limit = 256 - 256 % n;
        for (;;) {
            if (next_ == size_) {
                size_ = std::min(buffer_.size(), std::max<std::size_t>(stillNeeded, 1));
                random_(buffer_.data(), size_);
                next_ = 0;
            }
            const std::size_t byte = buffer_[next_++];
            if (byte < limit) return byte % n;
        }
    }

private:
    const RandomBytes& random_;
    std::array<unsigned char, kMaxPasswordLength> buffer_{};
    std::size_t size_ = 0, next_ = 0;
};

} // namespace

std::string_view charactersOf(CharacterKind kind) {
    switch (kind) {
    case KindLower: return kLower;
    case KindUpper: return kUpper;
    case KindDigits: return kDigits;
    case KindSymbols: return kSymbols;
    }
    return {};
}

std::vector<CharacterKind> kindsOf(unsigned kinds) {
    std::vector<CharacterKind> out;
    for (CharacterKind k : kAllKinds)
        if (kinds & k) out.push_back(k);
    return out;
}

GeneratedPassword generatePassword(const PasswordRule& rule, const RandomBytes& random) {
    const std::vector<CharacterKind> kinds = kindsOf(rule.kinds);
    if (kinds.empty()) return {"", "Please choose at least one kind of character for the password."};
    if (rule.length == 0 || rule.length > kMaxPasswordLength)
        return {"", "Please choose a length from 1 to " + std::to_string(kMaxPasswordLength) + " characters."};
    if (rule.length < kinds.size())
        return {"", "A password of " + std::to_string(rule.length) + " characters cannot hold all " +
                        std::to_string(kinds.size()) +
                        " kinds of characters chosen: please choose a length of at least " +
                        std::to_string(kinds.size()) + " or fewer kinds."};
    std::string alphabet;
    for (CharacterKind k : kinds) alphabet += charactersOf(k);

    const RandomBytes& source =
        random ? random : RandomBytes([](unsigned char* b, std::size_t n) { systemRandomBytes(b, n); });
    UniformIndexes indexes(source);
    std::string password(rule.length, '\0');
    for (;;) {
        unsigned seen = 0;
        for (std::size_t i = 0; i < password.size(); ++i) {
            char& c = password[i];
            c = alphabet[indexes.below(alphabet.size(), password.size() - i)];
            for (CharacterKind k : kinds)
                if (charactersOf(k).find(c) != std::string_view::npos) seen |= k;
        }
        if (seen == (rule.kinds & (KindLower | KindUpper | KindDigits | KindSymbols))) return {password, ""};
    }
}

double positionProbability(const PasswordRule& rule, CharacterKind kind) {
    const std::vector<CharacterKind> kinds = kindsOf(rule.kinds);
    double total = 0;
    for (CharacterKind k : kinds) total += static_cast<double>(charactersOf(k).size());
    // The chance that `positions` uniform draws cover every kind of `among`: the sum over the sets S of
    // kinds left out of (-1)^|S| ((total - size(S)) / total)^positions.
    const auto coverAll = [&](const std::vector<CharacterKind>& among, std::size_t positions) {
        double sum = 0;
        for (unsigned s = 0; s < (1U << among.size()); ++s) {
            double missing = 0;
            int count = 0;
            for (std::size_t i = 0; i < among.size(); ++i)
                if (s & (1U << i)) {
                    missing += static_cast<double>(charactersOf(among[i]).size());
                    ++count;
                }
            sum += (count % 2 ? -1.0 : 1.0) * std::pow((total - missing) / total, static_cast<double>(positions));
        }
        return sum;
    };
    std::vector<CharacterKind> others;
    for (CharacterKind k : kinds)
        if (k != kind) others.push_back(k);
    // P(this character here | every kind present) = (1/total) * P(the other positions cover the other
    // kinds) / P(all positions cover every kind).
    return (1.0 / total) * coverAll(others, rule.length - 1) / coverAll(kinds, rule.length);
}

} // namespace ql
