#include <platform/session_pipe.h>

#include <string_view>

namespace ql {

std::string sessionPipeName(unsigned long sessionId, const std::string& userSid) {
    return "\\\\.\\pipe\\Quillory." + std::to_string(sessionId) + "." + userSid;
}

std::string sessionPipeSddl(const std::string& userSid) { return "O:" + userSid + "D:P(A;;GA;;;" + userSid + ")"; }

namespace {

// The text of one part of a descriptor ('O', 'G', 'D' or 'S'): from after its "X:" up to the next
// part's tag outside an entry's parentheses.
std::string_view part(std::string_view sddl, char tag) {
    std::size_t begin = std::string_view::npos;
    int depth = 0;
    for (std::size_t i = 0; i < sddl.size(); ++i) {
        const char c = sddl[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        const bool isTag =
            depth == 0 && i + 1 < sddl.size() && sddl[i + 1] == ':' && (c == 'O' || c == 'G' || c == 'D' || c == 'S');
        if (!isTag) continue;
        if (begin != std::string_view::npos) return sddl.substr(begin, i - begin);
        if (c == tag) begin = i + 2;
        ++i;
    }
    return begin == std::string_view::npos ? std::string_view{} : sddl.substr(begin);
}

} // namespace

bool admitsOnly(const std::string& sddl, const std::string& userSid) {
    if (part(sddl, 'O') != userSid) return false;
    std::string_view dacl = part(sddl, 'D');
    // Flags before the first entry: "P" (protected) must be among them.
    const std::size_t firstAce = dacl.find('(');
    if (firstAce == std::string_view::npos) return false; // no entry: nobody, or a null DACL
    if (dacl.substr(0, firstAce).find('P') == std::string_view::npos) return false;
    bool any = false;
    for (std::size_t open = firstAce; open != std::string_view::npos; open = dacl.find('(', open + 1)) {
        const std::size_t close = dacl.find(')', open);
        if (close == std::string_view::npos) return false;
        const std::string_view ace = dacl.substr(open + 1, close - open - 1);
        // type;flags;rights;object;inherited object;trustee
        const std::size_t semi = ace.find(';');
        const std::string_view type = ace.substr(0, semi);
        const std::size_t last = ace.rfind(';');
        const std::string_view trustee = ace.substr(last + 1);
        if (type == "A" && trustee != userSid) return false;
        any = any || (type == "A" && trustee == userSid);
    }
    return any;
}

} // namespace ql
