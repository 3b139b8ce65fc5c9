// The import's settings ("Browser", "NSUserNum", "AOLMember") under "Software\zov" of
// HKEY_LOCAL_MACHINE, where earlier versions kept them. A limited user cannot write that key, so a value
// that the machine's key refuses goes to the same key of HKEY_CURRENT_USER instead, and a value is read
// from the user's key first.
#pragma once

#include <platform/registry.h>

#include <optional>
#include <string>

namespace ql {

// The value, or nullopt when neither key holds it (or neither can be read).
[[nodiscard]] std::optional<std::string> readImportSetting(Registry& registry, const std::string& name);
// Whether the value is now the one read: one of the two keys took it, and a value written to the
// machine's key took the user's copy away, so that an older one there does not hide it.
bool writeImportSetting(Registry& registry, const std::string& name, const std::string& value);

} // namespace ql
