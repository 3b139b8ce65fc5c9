/*
 * Classifies and completes addresses, and checks that they fit a command line. With a browser
 * program, addressFits measures the output of quoteArgument, so escaping counts towards the limit.
 */
#include "launch.h"

#include <platform/text.h>

#include <algorithm>

namespace ql {

bool isWebAddress(std::string_view address) {
    for (std::string_view prefix : {"http:", "https:", "ftp:", "aol:", "www."})
        if (startsWithIgnoringCase(address, prefix)) return true;
    return false;
}

std::string addressToOpen(std::string_view address) {
    if (startsWithIgnoringCase(address, "www.")) return "http://" + std::string(address);
    return std::string(address);
}

bool fitsCommandLine(std::size_t programLength, std::size_t argumentsLength) {
    // "program" argument, and the terminating zero
    return programLength + 3 + argumentsLength + 1 <= kCommandLineLimit;
}

bool addressFits(std::string_view browserProgram, std::string_view address) {
    if (!browserProgram.empty()) return fitsCommandLine(browserProgram.size(), quoteArgument(address).size());
    return fitsCommandLine(kHandlerPathLimit, address.size() + 2);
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
            // A run before a quote is doubled, plus one backslash for the quote itself: a\"b
            // becomes a\\\"b, with three.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            // Before any other character backslashes are literal and stay as they are.
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\'); // before the closing quote
    return out + "\"";
}

} // namespace ql
