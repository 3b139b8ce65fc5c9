// libFuzzer: arbitrary bytes on the host's standard input, in pieces, with a vault connected; every
// message that reaches the vault or the extension must read again as JSON.
#include "host_session.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto mustBeJson = [](const std::string& m) {
        if (nlohmann::json::parse(m, nullptr, false).is_discarded()) std::abort();
    };
    ql::HostSession session(mustBeJson, mustBeJson);
    session.vaultConnected();
    // The first byte picks where the input is cut, so that frames split across reads are read too.
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    session.extensionBytes(bytes.substr(0, cut));
    session.extensionBytes(bytes.substr(cut));
    session.vaultMessage(std::string(bytes));
    return 0;
}
