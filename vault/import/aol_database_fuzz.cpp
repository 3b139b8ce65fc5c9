// libFuzzer target: extracts the favorites of arbitrary bytes (with the rest of the input as the mirror),
// removes every favorite, and writes both files back. Any read or write outside the bytes is a crash
// under AddressSanitizer; the images must keep the lengths read.
#include "aol_database.h"
#include "aol_fuzz_input.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ql::AolFuzzInput input = ql::splitAolFuzzInput(data, size);
    ql::AolDatabase db;
    const ql::AolBytes& mirror = input.mirror;
    (void)db.extract(input.main, [&mirror](const std::string&) { return std::optional<ql::AolBytes>(mirror); });
    std::size_t favorites = db.favorites().size();
    for (std::size_t k = 0; k < favorites; ++k) db.RemoveFavorite(std::to_string(k));
    ql::AolWriteBack out = db.WriteBackAolFiles();
    if (out.main && out.main->size() != input.main.size()) std::abort();
    if (out.mirror && out.mirror->size() != mirror.size()) std::abort();
    if ((out.main || out.mirror) && !out.refusal.empty()) std::abort();
    return 0;
}
