// A file replaced over and over through Win32Folders::replaceFile, for the test that kills the program
// at random moments (tests/e2e/scenarios/80-hard-kill-replace.sh), and the check of what a kill left.
//
//   qlreplacekill loop <file>    replaces the file with generation 1, 2, 3, ... until it is killed;
//                                prints "ready" once the first generation is in place
//   qlreplacekill next <file>    checks the file as "check" does, then loops as "loop" does when it
//                                was whole (one start serves the check of a kill and the next trial)
//   qlreplacekill check <file>   reads the file as the vault would (which puts a pending new file in
//                                its place): prints "whole N" and exits 0 when it is generation N, whole;
//                                otherwise says what it found, with what lies beside it, and exits 1
#include "win32_folders.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// A generation's bytes: a first line with its number, a body that depends on it, a last line with the
// number again. Large enough that a kill often lands in the write, small enough for many renames.
std::string generation(unsigned long n) {
    const std::string head = "QL generation " + std::to_string(n) + "\n";
    const std::string tail = "QL end " + std::to_string(n) + "\n";
    std::string text = head;
    const std::size_t body = 64 * 1024 + (n % 7) * 4096; // the sizes differ too
    for (std::size_t i = 0; i < body; ++i) text += static_cast<char>('a' + (i * 31 + n) % 26);
    return text + tail;
}

int check(ql::Folders& folders, const std::string& path) {
    const std::optional<std::string> text = folders.readFile(path);
    const std::size_t slash = path.find_last_of('\\');
    std::string beside;
    if (const auto entries = folders.list(path.substr(0, slash)))
        for (const ql::FolderEntry& e : *entries) beside += " " + e.name;
    if (!text) {
        std::printf("missing (beside it:%s)\n", beside.c_str());
        return 1;
    }
    unsigned long n = 0;
    if (std::sscanf(text->c_str(), "QL generation %lu\n", &n) != 1 || *text != generation(n)) {
        std::printf("torn: %zu bytes, first line [%.40s] (beside it:%s)\n", text->size(), text->c_str(),
                    beside.c_str());
        return 1;
    }
    std::printf("whole %lu\n", n);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "loop" && mode != "next" && mode != "check") {
        std::fprintf(stderr, "usage: qlreplacekill loop|next|check <file>\n");
        return 2;
    }
    ql::Win32Folders folders;
    const std::string path = argv[2];
    if (mode != "loop" && check(folders, path) != 0) return 1;
    if (mode == "check") return 0;
    std::fflush(stdout);
    for (unsigned long n = 1;; ++n) {
        if (!folders.replaceFile(path, generation(n))) {
            std::printf("replace %lu failed\n", n);
            return 1;
        }
        if (n == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
