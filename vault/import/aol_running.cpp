// In a file of its own, so that a program which has its own copy of the check links only one.
#include "aol_installation.h"

#include <algorithm>
#include <array>

namespace ql {

bool IsAolRunning(WindowTexts& windows) {
    constexpr std::array<std::string_view, 3> kCaptions = {"America Online", "America  Online", "AOL"};
    const std::vector<std::string> captions = windows.topLevelCaptions();
    return std::any_of(captions.begin(), captions.end(), [&](const std::string& caption) {
        return std::find(kCaptions.begin(), kCaptions.end(), caption) != kCaptions.end();
    });
}

} // namespace ql
