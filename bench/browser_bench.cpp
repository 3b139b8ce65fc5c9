// browser_bench: the readers of today's browsers against the least that reading their stores takes.
//   Chrome   a Bookmarks file of 10,000 bookmarks in nested folders: the reader (the file read, its JSON
//            walked, the candidates made) against parsing the same JSON alone, into nlohmann-json's tree
//            (and, for reference, only checking it).
//   Firefox  a places.sqlite of 10,000 bookmarks and 50,000 history entries: the reader (the copy into a
//            scratch folder, its quick check, the schema check, the query, the candidates, the copy
//            removed) against copying the file (the copy of the run before removed first) and running the
//            one query that reads them, each row's three texts taken.
// Both as ratios in one run; natively the reader's files are in memory, on Windows they are real files.
//   browser_bench [--runs N]
#include "bench_util.h"

#include <vault/import/chromium_bookmarks.h>
#include <vault/import/firefox_places.h>
#include <vault/import/places_test_writer.h>
#include <vault/import/scratch_folder.h>

#include <memory_folders.h>
#ifdef _WIN32
#include <win32_folders.h>
#endif

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>

namespace {

using namespace ql;
namespace fs = std::filesystem;

constexpr std::size_t kBookmarks = 10000, kHistory = 50000;

std::string quoted(const std::string& s) { return nlohmann::json(s).dump(); }

// 10,000 bookmarks in 100 folders of the bar, half of each folder in a subfolder, as Chrome writes them.
std::string chromeFile() {
    bench::Random r{4242};
    std::string bar;
    std::size_t n = 0;
    for (int f = 0; f < 100; ++f) {
        std::string links, inner;
        for (int i = 0; i < 100; ++i, ++n) {
            const Bookmark b = bench::makeBookmark(r, n);
            std::string node = R"({"date_added":"13300000000000000","guid":"00000000-0000-4000-8000-)" +
                               std::to_string(100000000000 + n) + R"(","id":")" + std::to_string(n + 10) +
                               R"(","name":)" + quoted(b.description) + R"(,"type":"url","url":)" + quoted(b.site) +
                               "}";
            (i % 2 ? inner : links) += (i > 1 ? "," : "") + node;
        }
        if (f) bar += ",";
        bar += R"({"children":[)" + links + R"(,{"children":[)" + inner + R"(],"id":"1","name":"Inner )" +
               std::to_string(f) + R"(","type":"folder"}],"id":"2","name":")" + bench::kGroups[f % 6] + " " +
               std::to_string(f) + R"(","type":"folder"})";
    }
    if (n != kBookmarks) bench::fail("the file does not hold 10,000 bookmarks");
    return R"({"checksum":"0","roots":{"bookmark_bar":{"children":[)" + bar +
           R"(],"name":"Bookmarks bar","type":"folder"},"other":{"children":[],"name":"Other","type":"folder"},)"
           R"("synced":{"children":[],"name":"Mobile","type":"folder"}},"version":1})";
}

void writePlaces(const std::string& path) {
    places_test::PlacesWriter w(path, {});
    bench::Random r{99};
    w.begin();
    std::vector<std::int64_t> folders;
    for (int f = 0; f < 100; ++f)
        folders.push_back(w.folder(f % 2 ? places_test::PlacesWriter::kMenu : places_test::PlacesWriter::kToolbar,
                                   std::string(bench::kGroups[f % 6]) + " " + std::to_string(f)));
    for (std::size_t i = 0; i < kBookmarks; ++i) {
        const Bookmark b = bench::makeBookmark(r, i);
        w.bookmark(folders[i % folders.size()], b.site + "&n=" + std::to_string(i), b.description);
    }
    for (std::size_t i = kBookmarks; i < kHistory; ++i)
        w.visits(w.place(bench::makeBookmark(r, i).site + "&h=" + std::to_string(i), "Visited page"), 1);
    w.commit();
    w.close();
}

std::size_t runQuery(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        bench::fail("cannot open the copy");
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, firefoxBookmarksQuery(), -1, &s, nullptr) != SQLITE_OK) bench::fail(sqlite3_errmsg(db));
    // The query reads each bookmark's address, title and folder: all three texts are taken from the row.
    std::size_t rows = 0, bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < 3; ++column) {
            if (sqlite3_column_text(s, column)) bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, column));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows + (bytes == 0);
}

int run(int argc, char** argv) {
    int runs = 9;
    if (!bench::runsFromArguments(argc, argv, "browser_bench", runs)) return 2;
    const fs::path work = fs::temp_directory_path() / "ql-browser-bench";
    fs::remove_all(work);
    fs::create_directories(work / "scratch");
    DiskScratchFolders scratch((work / "scratch").string());

    std::printf("Today's browsers' readers, median of %d runs\n", runs);
    // ---- Chrome ----
    const std::string json = chromeFile();
    MemoryFolders memory;
    const BrowserProfile chrome{"Chrome", "Person 1",
                                "C:\\Users\\U\\AppData\\Local\\Google\\Chrome\\User Data\\Default", true};
    memory.addFile(chrome.folder + "\\Bookmarks", json);
    const double reader = bench::medianOf(runs, [&] {
        const BrowserReading r = readChromiumProfile(memory, chrome);
        if (r.candidates.size() != kBookmarks || !r.messages.empty()) bench::fail("the reader missed bookmarks");
    });
    const double tree = bench::medianOf(runs, [&] {
        const nlohmann::json parsed = nlohmann::json::parse(json);
        if (!parsed.is_object()) bench::fail("not parsed");
    });
    const double check = bench::medianOf(runs, [&] {
        if (!nlohmann::json::accept(json)) bench::fail("not accepted");
    });
    bench::line("Chrome Bookmarks, " + bench::count(kBookmarks) + " bookmarks (" +
                    bench::mib(static_cast<double>(json.size())) + ")",
                bench::ms(reader));
    bench::line("  nlohmann-json parse into its tree", bench::ms(tree));
    bench::line("  nlohmann-json accept (checking only)", bench::ms(check));
    bench::line("Chrome reader / parsing the JSON alone", bench::ratio(reader / tree), "<= 1.5 x",
                reader / tree <= 1.5);
    bench::line("Chrome reader / checking the JSON only", bench::ratio(reader / check));

    // ---- Firefox ----
    const fs::path places = work / "profile" / "places.sqlite";
    fs::create_directories(places.parent_path());
    writePlaces(places.string());
    const BrowserProfile firefox{"Firefox", "default-release",
#ifdef _WIN32
                                 places.parent_path().string(),
#else
                                 "C:\\Users\\U\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\x",
#endif
                                 true};
#ifdef _WIN32
    Win32Folders files;
#else
    MemoryFolders& files = memory;
    memory.addFile(firefox.folder + "\\places.sqlite", places_test::fileBytes(places.string()));
#endif
    const fs::path copy = work / "copy.sqlite";
    // The two are timed in turns, so that a machine busy with other work slows both alike.
    std::vector<double> readerTimes, bareTimes;
    for (int run = 0; run < runs; ++run) {
        readerTimes.push_back(bench::millisecondsOf([&] {
            const BrowserReading r = readFirefoxProfile(files, scratch, firefox);
            if (r.candidates.size() != kBookmarks || !r.messages.empty())
                bench::fail("the reader read " + std::to_string(r.candidates.size()) +
                            (r.messages.empty() ? "" : ": " + r.messages[0]));
        }));
        bareTimes.push_back(bench::millisecondsOf([&] {
            fs::remove(copy);
            fs::copy_file(places, copy);
            if (runQuery(copy.string()) != kBookmarks) bench::fail("the query missed bookmarks");
        }));
    }
    const double ffReader = bench::median(readerTimes), bare = bench::median(bareTimes);
    bench::line("Firefox places.sqlite, " + bench::count(kBookmarks) + " bookmarks, " + bench::count(kHistory) +
                    " history (" + bench::mib(static_cast<double>(fs::file_size(places))) + ")",
                bench::ms(ffReader));
    bench::line("  copying the file and running the query", bench::ms(bare));
    bench::line("Firefox reader / copy and query", bench::ratio(ffReader / bare), "<= 1.5 x", ffReader / bare <= 1.5);
    fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::reportingErrors("browser_bench", [&] { return run(argc, argv); });
}
