// aol_bench: the fullest AOL favorites database that 64 KB of addressable bytes hold (six groups of web and
// AOL favorites, with names and addresses of realistic lengths), with its mirror: extracting its favorites,
// and removing every one of them followed by the write-back of both files' bytes.
//   aol_bench [--runs N]
#include "bench_util.h"
#include <vault/import/aol_database.h>
#include <vault/import/aol_test_writer.h>

#include <cstring>
#include <string>

namespace {

using namespace ql;
using aol_test::AolDatabaseWriter;

const std::string kMirrorPath = "C:\\America Online 5.0\\organize\\mirror";

// n favorites spread over the six groups; group g takes slot 3 + g, the favorites the slots after them.
AolDatabaseWriter makeDatabase(std::size_t n) {
    constexpr std::size_t kGroupCount = std::size(bench::kGroups);
    bench::Random r{777};
    std::vector<std::vector<AolDatabaseWriter::Favorite>> groups(kGroupCount);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t entry = 3 + kGroupCount + 2 * k;
        std::string url = k % 5 == 4 ? "aol://4344:" + std::to_string(1000 + k)
                                     : "http://www." + bench::word(r) + bench::word(r) + ".com/" + bench::word(r);
        groups[k % kGroupCount].push_back({entry, entry + 1, bench::word(r) + " " + bench::word(r), url});
    }
    AolDatabaseWriter w(3 + kGroupCount + 2 * n);
    w.mirrorPath(kMirrorPath);
    for (std::size_t g = 0; g < kGroupCount; ++g) w.chain(3 + g, bench::kGroups[g], groups[g]);
    return w;
}

// The most favorites whose database fits in 64 KB.
std::size_t fullestCount() {
    std::size_t lo = 0, hi = 4096;
    while (lo + 1 < hi) {
        std::size_t mid = (lo + hi) / 2;
        (makeDatabase(mid).size() <= 0x10000 ? lo : hi) = mid;
    }
    return lo;
}

AolDatabase::MirrorReader readerOf(const AolBytes& mirror) {
    return [&mirror](const std::string& path) -> std::optional<AolBytes> {
        if (path == kMirrorPath) return mirror;
        return std::nullopt;
    };
}

int run(int argc, char** argv) {
    int runs = 21;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::stoi(argv[i + 1]);

    std::size_t n = fullestCount();
    AolDatabaseWriter w = makeDatabase(n);
    const AolBytes main = w.build().bytes, mirror = w.build({.tableRoom = 6}).bytes;
    std::printf("AOL favorites database: %s favorites in %s bytes (mirror %s bytes), median of %d runs\n",
                bench::count(n).c_str(), bench::count(main.size()).c_str(), bench::count(mirror.size()).c_str(), runs);

    AolDatabase db;
    double extract = bench::medianOf(runs, [&] {
        AolExtraction x = db.extract(main, readerOf(mirror));
        if (!x.messages.empty() || db.favorites().size() != n)
            bench::fail("the extraction did not find every favorite");
    });
    bench::line("extract " + bench::count(n) + " favorites", bench::ms(extract));

    std::vector<std::string> positions;
    for (std::size_t k = 0; k < n; ++k) positions.push_back(std::to_string(k));
    std::vector<double> removeTimes, totalTimes;
    for (int i = 0; i < runs; ++i) {
        (void)db.extract(main, readerOf(mirror));
        double remove = bench::millisecondsOf([&] {
            for (const std::string& p : positions) db.RemoveFavorite(p);
        });
        AolWriteBack out;
        double write = bench::millisecondsOf([&] { out = db.WriteBackAolFiles(); });
        if (!out.main || !out.mirror || !out.refusal.empty()) bench::fail("the write-back gave no new bytes");
        removeTimes.push_back(remove);
        totalTimes.push_back(remove + write);
    }
    bench::line("remove all " + bench::count(n) + " favorites", bench::ms(bench::median(removeTimes)));
    bench::line("remove all and write back both files", bench::ms(bench::median(totalTimes)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::reportingErrors("aol_bench", [&] { return run(argc, argv); });
}
