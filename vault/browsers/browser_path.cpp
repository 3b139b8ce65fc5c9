/*
 * Cuts a browser's command down to its program's path: a quote off each end, then the text after
 * the first ".EXE", then the quotes again.
 */
#include "browser_path.h"

#include <algorithm>

namespace ql {

std::string browserProgramPath(std::string command) {
    auto dropLastQuote = [&command] {
        if (!command.empty() && command.back() == '"') command.pop_back();
    };
    auto dropFirstQuote = [&command] {
        if (!command.empty() && command.front() == '"') command.erase(0, 1);
    };
    dropLastQuote();
    dropFirstQuote();
    // Only the search uses this copy; its length equals command's, so pos fits both.
    std::string upper = command;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    });
    if (std::size_t pos = upper.find(".EXE"); pos != std::string::npos) command.resize(pos + 4);
    dropFirstQuote();
    dropLastQuote();
    return command;
}

} // namespace ql
