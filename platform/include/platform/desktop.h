// The desktop services of browser integration: DDE requests to the browsers, the texts of other
// programs' windows, and the names that Windows gives keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ql {

// A DDE client for one synchronous request.
class DdeClient {
public:
    struct Reply {
        std::optional<std::string> data; // no conversation, or no data: nullopt
        bool failed = false;             // the exchange broke down after the conversation began
    };
    virtual ~DdeClient() = default;
    // Connects to service/topic, asks for item as text (CF_TEXT) and waits at most timeoutMs.
    [[nodiscard]] virtual Reply request(const std::string& service, const std::string& topic, const std::string& item,
                                        unsigned timeoutMs) = 0;
};

// Top-level windows of the desktop and the texts of their child windows.
class WindowTexts {
public:
    virtual ~WindowTexts() = default;
    // The non-empty captions of the top-level windows, from the top of the z-order down.
    [[nodiscard]] virtual std::vector<std::string> topLevelCaptions() = 0;
    // Calls visit with the text of every descendant window of the top-level window with that caption,
    // in enumeration order, until visit returns false. Returns false when no such window exists.
    virtual bool forEachChildText(const std::string& caption, const std::function<bool(const std::string&)>& visit) = 0;
};

} // namespace ql
