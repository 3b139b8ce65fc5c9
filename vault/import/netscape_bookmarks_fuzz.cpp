// libFuzzer target: reads arbitrary bytes as a bookmark file, exports bookmarks into it, takes links
// out of it, and checks the round trip (netscape_round_trip.h): every bookmark written reads back in
// its folder, and every other link keeps its folder, address and text. A fault aborts.
//
// Input: the file's bytes, then optionally the byte 0xFE and the bookmarks to export as fields split
// by 0x1F, three to a bookmark (address, description, group), made valid UTF-8 as text inside the
// program is. The input's last byte picks the links taken out.
#include <vault/export/netscape_round_trip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Bytes that are not UTF-8 become '?'.
std::string asUtf8(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t n = lead < 0x80                    ? 1
                              : lead >= 0xC2 && lead <= 0xDF ? 2
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                             : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) { // no overlong form, no surrogate
            const auto second = static_cast<unsigned char>(s[i + 1]);
            ok = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0);
        }
        if (ok && n == 4) {
            const auto second = static_cast<unsigned char>(s[i + 1]);
            ok = !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find('\xFE');
    const std::string file(input.substr(0, mark));
    std::vector<ql::Bookmark> exported;
    if (mark != std::string_view::npos) {
        std::vector<std::string> fields;
        std::string_view rest = input.substr(mark + 1);
        for (std::size_t cut; fields.size() < 48; rest.remove_prefix(cut + 1)) {
            cut = std::min(rest.find('\x1F'), rest.size());
            fields.push_back(asUtf8(rest.substr(0, cut)));
            if (cut == rest.size()) break;
        }
        for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
            exported.push_back({fields[i], fields[i + 1], "", "", fields[i + 2]});
    }
    const unsigned pick = size ? data[size - 1] : 0;
    const std::string fault =
        ql::netscapeRoundTripFault(file, exported, [pick](std::size_t k) { return (pick >> (k % 8)) & 1u; });
    if (!fault.empty()) {
        std::fprintf(stderr, "round trip: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
