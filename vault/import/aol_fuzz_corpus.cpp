// Writes the AOL fuzz target's seed corpus into a folder: a few small databases with their mirrors, made
// with the tests' writer. Usage: aol_fuzz_corpus <folder>
#include "aol_fuzz_input.h"
#include "aol_test_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using ql::aol_test::AolDatabaseWriter;
using ql::aol_test::AolLayout;

const char* const kMirrorPath = "C:\\America Online 5.0\\organize\\mirror";

bool write(const std::string& folder, const std::string& name, const ql::AolBytes& main, const ql::AolBytes& mirror) {
    ql::AolBytes input = ql::joinAolFuzzInput(main, mirror);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    // Two groups with web, AOL and AOL-internal favorites, a favorite of group 0, and free blocks.
    AolDatabaseWriter groups(16);
    groups.mirrorPath(kMirrorPath)
        .chain(
            3, "News",
            {{4, 5, "Daily", "http://News.Example/"}, {6, 7, "Chan", "aol://4344:1"}, {8, 9, "In", "aol://1391:44-7"}})
        .chain(10, "Work", {{11, 12, "Wiki", "www.wiki.example"}})
        .entry(13, "Loose", {.link = 14})
        .address(14, "https://loose/");
    ok &= write(folder, "groups", groups.build({.tableRoom = 4, .freeBlocks = {{600, 8}, {40, 4}}}).bytes,
                groups.build({.tableRoom = 2, .gap = 12}).bytes);

    // Every kind of record once.
    AolDatabaseWriter kinds(14);
    kinds.address(0, "zero")
        .mirrorPath(kMirrorPath)
        .group(3, "G", 4)
        .entry(4, "e", {.link = 5, .group = 3})
        .address(5, "res:x")
        .aolh(6, "aolh", 1, "H1")
        .aolh(7, "AOLH", 0, "H0")
        .named(8, 25, "N")
        .address(9, "1391:44-")
        .address(10, "Other")
        .entry(11, "f", {.link = 12, .prior = 4, .group = 3})
        .address(12, "HTTP://X/");
    ok &= write(folder, "kinds", kinds.build().bytes, kinds.build({.tableRoom = 1}).bytes);

    // One favorite, no mirror, a full table.
    AolDatabaseWriter one(6);
    one.chain(3, "G", {{4, 5, "A", "http://a/"}});
    ok &= write(folder, "one-full-table", one.build({.tableRoom = 1, .freeBlocks = {{300, 2}}}).bytes, {});

    // An entry whose length word says 8 bytes, right after an address record: its link words would lie
    // in that record.
    AolDatabaseWriter beside(10);
    beside.mirrorPath(kMirrorPath)
        .entry(3, "A", {.link = 4, .next = 6})
        .address(4, "http://a.example/")
        .address(5, "http://paper.example/today")
        .entry(6, "Mixed Case", {.link = 7, .prior = 3})
        .address(7, "http://mixed.example/");
    ql::aol_test::AolImage besideMain = beside.build();
    ql::aol_test::putWord(besideMain.bytes, besideMain.recordAt.at(6) + 4, 0);
    ok &= write(folder, "short-entry", besideMain.bytes, beside.build({.gap = 8}).bytes);

    // A slot table that runs past the end of the bytes.
    ql::AolBytes cut = groups.build().bytes;
    cut.resize(120);
    ok &= write(folder, "cut", cut, {});

    if (!ok) std::fprintf(stderr, "aol_fuzz_corpus: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
