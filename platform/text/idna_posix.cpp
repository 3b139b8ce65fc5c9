// Natively the portable twin is the system's rule.
#include <platform/idna.h>

namespace ql {

std::optional<std::string> hostToAscii(std::string_view host) { return portable_idna::hostToAscii(host); }

} // namespace ql
