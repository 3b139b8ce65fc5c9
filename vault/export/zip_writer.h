// A zip archive of deflated files (zlib), as Office Open XML packages are.
#pragma once

#include <string>
#include <string_view>

namespace ql {

class ZipWriter {
public:
    void add(std::string_view name, std::string_view data);
    // The whole archive: the files, their central directory and its end record.
    [[nodiscard]] std::string finish();

private:
    std::string archive_, directory_;
    std::size_t count_ = 0;
};

} // namespace ql
