// The case-blind rules and the code-page conversion: the system's (under Wine) and the portable twin
// (in every build) must agree on these cases.
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ql {
namespace {

struct Rules {
    const char* name;
    bool (*equal)(std::string_view, std::string_view);
    int (*compare)(std::string_view, std::string_view);
    std::string (*sortKey)(std::string_view);
};
const Rules kRules[] = {{"system", &equalIgnoringCase, &compareIgnoringCase, &sortKeyIgnoringCase},
                        {"portable", &portable_text::equalIgnoringCase, &portable_text::compareIgnoringCase,
                         &portable_text::sortKeyIgnoringCase}};

int sign(int n) { return (n > 0) - (n < 0); }

TEST(Text, EqualityIgnoresCaseBeyondAscii) {
    struct Case {
        const char *a, *b;
        bool equal;
    };
    const Case cases[] = {
        {"été", "ÉTÉ", true},
        {"Grüße", "GRÜßE", true},
        {"Ελληνικά", "ΕΛΛΗΝΙΚΆ", true},
        {"ελληνικα", "ΕΛΛΗΝΙΚΑ", true},
        {"Łódź", "ŁÓDŹ", true},
        {"Œuvre", "œUVRE", true},
        {"中文", "中文", true},
        {"😀", "😀", true},
        {"cafe", "café", false},
        {"Work", "work ", false},
        {"", "", true},
        {"straße", "STRASSE", false},
        {"ÿ", "Ÿ", true},
        {"ό", "Ό", true},
        {"abc", "abd", false},
    };
    for (const Rules& r : kRules)
        for (const Case& c : cases) EXPECT_EQ(r.equal(c.a, c.b), c.equal) << r.name << ": " << c.a << " / " << c.b;
}

TEST(Text, SortPutsAccentedLettersBesideTheirBase) {
    for (const Rules& r : kRules) {
        std::vector<std::string> names = {"Zoo", "Über", "apple", "Uhr", "ábc", "Banana", "über"};
        std::stable_sort(names.begin(), names.end(),
                         [&](const std::string& a, const std::string& b) { return r.compare(a, b) < 0; });
        EXPECT_EQ(names, (std::vector<std::string>{"ábc", "apple", "Banana", "Über", "über", "Uhr", "Zoo"}))
            << r.name << " sort, where ábc before apple is the accent-blind order of a, then b vs p";
        EXPECT_EQ(r.compare("WORK", "work"), 0) << r.name;
        EXPECT_LT(r.compare("work", "works"), 0) << r.name;
    }
}

TEST(Text, SortKeysOrderAsTheComparison) {
    const std::vector<std::string> texts = {"",     "a",   "A",     "ab",   "Zoo", "Über", "über",
                                            "Uhr",  "ábc", "apple", "été",  "ÉTÉ", "ete",  "Ελληνικά",
                                            "中文", "😀",   "Café",  "cafe", "work"};
    for (const Rules& r : kRules)
        for (const std::string& a : texts)
            for (const std::string& b : texts)
                EXPECT_EQ(sign(r.sortKey(a).compare(r.sortKey(b))), sign(r.compare(a, b)))
                    << r.name << ": " << a << " / " << b;
    // The portable keys' own edges: each length of a code point's key, invalid bytes, a NUL.
    std::vector<std::string> edges = texts;
    for (std::string edge : {"~", "a\xc3", "\xff\xfe", "\x7f", "a\x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80",
                             "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"})
        edges.push_back(edge);
    edges.emplace_back("a\0b", 3);
    for (const std::string& a : edges)
        for (const std::string& b : edges)
            EXPECT_EQ(sign(portable_text::sortKeyIgnoringCase(a).compare(portable_text::sortKeyIgnoringCase(b))),
                      sign(portable_text::compareIgnoringCase(a, b)))
                << a << " / " << b;
    // Keys are made into one buffer, each after the one before.
    std::string keys = portable_text::sortKeyIgnoringCase("Zoo");
    portable_text::appendSortKeyIgnoringCase(keys, "Über a");
    EXPECT_EQ(keys, portable_text::sortKeyIgnoringCase("Zoo") + portable_text::sortKeyIgnoringCase("Über a"));
}

TEST(Text, StartsWithIgnoresCase) {
    EXPECT_TRUE(startsWithIgnoringCase("HTTPS://x", "https:"));
    EXPECT_TRUE(startsWithIgnoringCase("Éte", "é"));
    EXPECT_FALSE(startsWithIgnoringCase("ht", "https:"));
    EXPECT_TRUE(startsWithIgnoringCase("x", ""));
}

TEST(Text, Windows1252RoundTripsEveryByte) {
    EXPECT_EQ(portable_text::windows1252ToUtf8("Caf\xe9 \x80"), "Café €");
    EXPECT_EQ(portable_text::utf8ToWindows1252("Café € 中"), "Caf\xe9 \x80 ?");
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(portable_text::utf8ToWindows1252(portable_text::windows1252ToUtf8(all)), all);
    // The system's code page under Wine with LANG=C.UTF-8 is 1252 too.
    EXPECT_EQ(systemCodePageToUtf8("Caf\xe9"), "Café");
    EXPECT_EQ(utf8ToSystemCodePage("Café"), "Caf\xe9");
}

TEST(Text, InvalidUtf8ReadsAsLatin1) {
    std::string bad = "a\xff\xc3";
    std::size_t pos = 0;
    std::vector<char32_t> cps;
    while (pos < bad.size()) cps.push_back(portable_text::nextCodePoint(bad, pos));
    EXPECT_EQ(cps, (std::vector<char32_t>{'a', 0xFF, 0xC3}));
}

// What the decoder takes for one character and what it reads byte by byte, as the system's reader does:
// a character written in more bytes than it needs, a surrogate and a code point past U+10FFFF are no
// characters.
TEST(Text, OnlyTheShortestFormIsACharacter) {
    const struct {
        const char* bytes;
        std::vector<char32_t> read;
    } cases[] = {
        {"\xc2\x80", {0x80}},
        {"\xdf\xbf", {0x7FF}},
        {"\xe0\xa0\x80", {0x800}},
        {"\xed\x9f\xbf", {0xD7FF}},
        {"\xee\x80\x80", {0xE000}},
        {"\xf0\x90\x80\x80", {0x10000}},
        {"\xf4\x8f\xbf\xbf", {0x10FFFF}},
        {"\xc1\x81", {0xC1, 0x81}},                     // "A" in two bytes
        {"\xe0\x81\x81", {0xE0, 0x81, 0x81}},           // "A" in three
        {"\xe0\x9f\xbf", {0xE0, 0x9F, 0xBF}},           // U+07FF in three
        {"\xf0\x80\x81\x81", {0xF0, 0x80, 0x81, 0x81}}, // "A" in four
        {"\xf0\x8f\xbf\xbf", {0xF0, 0x8F, 0xBF, 0xBF}}, // U+FFFF in four
        {"\xed\xa0\x80", {0xED, 0xA0, 0x80}},           // a surrogate
        {"\xf4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}}, // past U+10FFFF
        {"\xe0\x84\xb1x", {0xE0, 0x84, 0xB1, 'x'}},     // the dotless i in three bytes
    };
    for (const auto& c : cases) {
        const std::string_view bytes = c.bytes;
        std::vector<char32_t> read;
        for (std::size_t pos = 0; pos < bytes.size();) read.push_back(portable_text::nextCodePoint(bytes, pos));
        EXPECT_EQ(read, c.read) << bytes;
    }
    // So a longer form of a letter is not that letter, for either rule.
    for (const Rules& r : kRules) {
        EXPECT_FALSE(r.equal("\xe0\x81\x81", "a")) << r.name;
        EXPECT_FALSE(r.equal("\xe0\x84\xb1", "\xc4\xb1")) << r.name;
        EXPECT_TRUE(r.equal("\xe0\x81\x81", "\xe0\x81\x81")) << r.name;
    }
}

// A search folds both sides once and compares bytes: texts that differ only in case or in the accents
// of Latin letters fold alike, others do not.
TEST(Text, SearchFoldIgnoresCaseAndAccents) {
    struct Case {
        const char *a, *b;
        bool same;
    };
    const Case cases[] = {
        {"Café", "CAFE", true},
        {"crème brûlée", "CREME BRULEE", true},
        {"Ångström", "angstrom", true},
        {"Čeština", "cestina", true},
        {"Łódź", "łódź", true},
        {"naïve", "NAIVE", true},
        {"Ελληνικά", "ΕΛΛΗΝΙΚΆ", true},
        {"москва", "МОСКВА", true},
        {"http://www.Example.com/", "HTTP://WWW.EXAMPLE.COM/", true},
        {"中文", "中文", true},
        {"cafe", "cafd", false},
        {"bank", "bunk", false},
        {"", "", true},
    };
    using Fold = std::string (*)(std::string_view);
    const std::pair<const char*, Fold> folds[] = {{"system", &foldForSearch},
                                                  {"portable", &portable_text::foldedForSearch}};
    for (const auto& [name, fold] : folds)
        for (const Case& c : cases) EXPECT_EQ(fold(c.a) == fold(c.b), c.same) << name << ": " << c.a << " / " << c.b;
    // A folded word is found inside a folded text, as the search looks for it.
    for (const auto& [name, fold] : folds)
        EXPECT_NE(fold("Le Café de Flore, Paris").find(fold("cafe de")), std::string::npos) << name;
}

} // namespace
} // namespace ql
