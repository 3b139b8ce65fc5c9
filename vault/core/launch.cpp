#include "launch.h"

#include <algorithm>
#include <cctype>

namespace ql {

bool isWebAddress(std::string_view address) {
    auto startsWith = [address](std::string_view prefix) {
        return address.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), address.begin(),
                          [](char p, char a) { return p == std::tolower(static_cast<unsigned char>(a)); });
    };
    for (std::string_view prefix : {"http:", "https:", "ftp:", "aol:", "www."})
        if (startsWith(prefix)) return true;
    return false;
}

std::string quoteArgument(std::string_view argument) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\'); // before the closing quote
    return out + "\"";
}

} // namespace ql
