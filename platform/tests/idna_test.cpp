// Host names in ASCII form: RFC 3492's sample strings for the Punycode, labels as IDNA gives them,
// and under Wine the portable twin beside the system's IdnToAscii.
#include <platform/idna.h>

#include <gtest/gtest.h>

#include <string>

namespace ql {
namespace {

TEST(Idna, PunycodeOfTheRfcSamples) {
    const struct {
        const char* what;
        std::u32string label;
        const char* punycode;
    } cases[] = {
        {"(A) Arabic (Egyptian)",
         U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
         "egbpdaj6bu4bxfgehfvwxn"},
        {"(B) Chinese (simplified)", U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
         "ihqwcrb4cv8a8dqg056pqjye"},
        {"(C) Chinese (traditional)", U"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587",
         "ihqwctvzc91f659drss3x8bo0yb"},
        {"(L) 3<nen>B<gumi><kinpachi><sensei>", U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
        {"(P) Maji<de>Koi<suru>5<byou><mae>", U"Maji\u3067Koi\u3059\u308B5\u79D2\u524D", "MajiKoi5-783gue6qz075azm5e"},
        {"(R) <sono><supiido><de>", U"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", "d9juau41awczczp"},
        {"(S) -> $1.00 <-", U"-> $1.00 <-", "-> $1.00 <--"},
        {"an astral character", U"\U0001F600", "e28h"},
    };
    for (const auto& c : cases) EXPECT_EQ(portable_idna::punycode(c.label), c.punycode) << c.what;
}

// Hosts with the ASCII form that IdnToAscii gives them (Python's "idna" codec, name preparation
// included, gives the same, but keeps the letter case of ASCII labels).
const struct HostCase {
    const char *host, *ascii;
} kHosts[] = {
    {"www.example.com", "www.example.com"},
    {"WWW.Example.COM", "WWW.Example.COM"},
    {"b\xC3\xBC"
     "cher.example",
     "xn--bcher-kva.example"},
    {"www.m\xC3\xBCnchen.de", "www.xn--mnchen-3ya.de"},
    // Name preparation maps every label of a host that needs it, ASCII ones too; an ASCII host is
    // left as it is.
    {"WWW.M\xC3\xBCnchen.DE", "www.xn--mnchen-3ya.de"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.jp", "xn--wgv71a119e.jp"},
    {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", "xn--e1afmkfd.xn--p1ai"},
    {"\xCE\xB4\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE.example", "xn--jxalpdlp.example"},
    {"espa\xC3\xB1ol.example", "xn--espaol-zwa.example"},
    {"k\xC3\xB6ln-\xC3\xBC.example", "xn--kln--5qa3b.example"},
    {"\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA.example", "xn--5dbqzzl.example"},
    {"\xED\x85\x8C\xEC\x8A\xA4\xED\x8A\xB8.example", "xn--9t4b11yi5a.example"},
    // Capitals are mapped to small letters before the encoding, "ß" to "ss".
    {"B\xC3\x9C"
     "CHER.example",
     "xn--bcher-kva.example"},
    {"\xCE\x95\xCE\x9B\xCE\x9B\xCE\x97\xCE\x9D\xCE\x99\xCE\x9A\xCE\x86.example", "xn--hxargifdar.example"},
    {"\xC3\x84\xC3\x96\xC3\x9C.example", "xn--4ca0bs.example"},
    {"\xC3\x86\xC3\x98\xC3\x85.no", "xn--5cab8c.no"},
    {"\xC5\x81\xC3\x93\x44\xC5\xB9.pl", "xn--d-uga0v4h.pl"},
    {"\xC5\xB8.example", "xn--wda.example"},
    {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x9C\xD0\x95\xD0\xA0.\xD0\xA0\xD0\xA4", "xn--e1afmkfd.xn--p1ai"},
    {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3.gr", "xn--0xaakcn.gr"},
    {"stra\xC3\x9F"
     "e.example",
     "strasse.example"},
    // The ideographic full stop separates labels like a dot.
    {"\xE4\xB8\xAD\xE5\x9B\xBD\xE3\x80\x82\xE4\xB8\xAD\xE6\x96\x87", "xn--fiqs8s.xn--fiq228c"},
    {"b\xC3\xBC"
     "cher.example.",
     "xn--bcher-kva.example."},
};

TEST(Idna, HostsInAsciiForm) {
    for (const auto& c : kHosts) {
        EXPECT_EQ(portable_idna::hostToAscii(c.host), c.ascii) << c.host;
        EXPECT_EQ(hostToAscii(c.host), c.ascii) << "the system's: " << c.host;
    }
}

TEST(Idna, LabelsTooLongAreRefused) {
    const std::string label = std::string(56, 'a') + "\xC3\xA9"; // 57 characters, 64 in ASCII form
    EXPECT_EQ(portable_idna::hostToAscii(label + ".example"), std::nullopt);
    EXPECT_EQ(hostToAscii(label + ".example"), std::nullopt);
    // An ASCII host needs no form and is left as it is, whatever its length.
    const std::string ascii(70, 'a');
    EXPECT_EQ(hostToAscii(ascii + ".example"), ascii + ".example");
}

} // namespace
} // namespace ql
