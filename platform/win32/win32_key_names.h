// Key names as Windows gives them (GetKeyNameText of the key's scan code), for the hot-key texts.
#pragma once

#include <platform/keys.h>

namespace ql {

class Win32KeyNames final : public KeyNames {
public:
    [[nodiscard]] std::string nameOf(std::uint8_t virtualKey) const override;
};

} // namespace ql
