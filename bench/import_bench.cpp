// Times the import's portable parts on data of a real size:
//   - reading a 10,000-bookmark bookmark file in Firefox's shape (about 10 MB, most of it icons);
//   - the recursive file search over a tree of about 20,000 folders, in the in-memory file system
//     and, on Windows, on the disk, with the count of folder listings (one per folder is the aim);
//   - merging 10,000 Netscape rows into a vault of 10,000 bookmarks, without and with its save.
// --write-firefox-file PATH only writes the generated file (for the other readers that
// scripts/import_bench.sh times beside this one). Every figure is the median of several runs.

#include "bench_util.h"
#include <vault/core/bookmark.h>
#include <vault/core/crypto.h>
#include <vault/core/store.h>
#include <vault/import/file_search.h>
#include <vault/import/import_merge.h>
#include <vault/import/netscape_bookmarks.h>

#include <platform/memory/memory_folders.h>
#include <platform/memory/memory_registry.h>

#ifdef _WIN32
#include <platform/win32/win32_folders.h>
#include <platform/win32/win32_platform.h>
#include <windows.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ql;
using namespace ql::bench;

int gRuns = 7;
constexpr std::size_t kBookmarks = 10000;

// ---- A bookmark file as Firefox writes it ----

std::string base64Run(Random& r, std::size_t n) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    s.reserve(n + 2);
    for (std::size_t i = 0; i < n; ++i) s += kAlphabet[r.below(64)];
    return s + "==";
}

// 10,000 links in 40 folders of 250, each folder with a subfolder for its second half; icons of
// 600 to 1,100 base64 characters (a 16 x 16 PNG), a separator before every 25th link on the same
// line, a description after every 10th, character references in addresses and names. LF line ends.
std::string firefoxFile() {
    Random r{2024};
    std::string f =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\"\n"
        "      content=\"default-src 'self'; script-src 'none'; img-src data: *; object-src 'none'\"></meta>\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
    std::size_t n = 0;
    for (int folder = 0; folder < 40; ++folder) {
        f += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000500\">" + word(r) + " &amp; " + word(r) + " " +
             std::to_string(folder) + "</H3>\n    <DL><p>\n";
        for (int i = 0; i < 250; ++i, ++n) {
            const bool sub = i >= 125;
            if (i == 125) f += "        <DT><H3 ADD_DATE=\"1700000000\">More " + word(r) + "</H3>\n        <DL><p>\n";
            const std::string indent = sub ? "            " : "        ";
            const std::string host = "www." + word(r) + word(r) + "." + kTlds[r.below(std::size(kTlds))];
            f += indent + (n % 25 == 0 ? "<HR>" + indent : "") + "<DT><A HREF=\"https://" + host + "/" + word(r) +
                 "?id=" + std::to_string(n) + "&amp;ref=" + word(r) +
                 "\" ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000100\" ICON_URI=\"https://" + host +
                 "/favicon.ico\" ICON=\"data:image/png;base64," + base64Run(r, 600 + r.below(500)) + "\">" + word(r) +
                 " " + word(r) + " &#8211; " + word(r) + " #" + std::to_string(n) + "</A>\n";
            if (n % 10 == 0) f += indent + "<DD>About " + word(r) + " &lt;" + word(r) + "&gt;\n";
        }
        f += "        </DL><p>\n    </DL><p>\n";
    }
    return f + "</DL>\n";
}

void benchReader(const std::string& file) {
    // A run takes a few milliseconds: three times the runs, so that the median stands.
    const int runs = 3 * gRuns;
    std::printf("\nBookmark file reader: %s bookmarks in Firefox's shape, %s (median of %d)\n",
                count(kBookmarks).c_str(), mib(static_cast<double>(file.size())).c_str(), runs);
    std::size_t rows = 0;
    // The reader takes the bytes over, as the dialog hands it the file it has just read: each run
    // gets a fresh copy, made and given back outside the time taken.
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        std::string bytes = file;
        NetscapeLinks links;
        times.push_back(millisecondsOf([&] { links = LoadNSBookmarks(std::move(bytes)); }));
        rows = links.size();
    }
    const double t = median(times);
    if (rows != kBookmarks) fail("the reader found " + std::to_string(rows) + " bookmarks");
    const double mbPerS = static_cast<double>(file.size()) / 1e6 / (t / 1000);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.0f MB/s", mbPerS);
    line("LoadNSBookmarks", ms(t));
    line("throughput", figure, ">= 300 MB/s", mbPerS >= 300);
#ifdef _WIN32
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "ql-import-bench.html";
    Win32Folders folders;
    if (!folders.replaceFile(path, file)) fail("cannot write " + path);
    const double read = medianOf(gRuns, [&] { rows = LoadNSBookmarks(*folders.readFile(path)).size(); });
    (void)folders.deleteFile(path);
    line("read from the disk and LoadNSBookmarks", ms(read));
#endif
}

// ---- The file search ----

// 20 folders of 20 folders of 49: 20,020 folders below the start, each with three files; a
// bookmark file in every 97th.
template <class Make> std::size_t makeTree(const std::string& root, Make&& make) {
    std::size_t folders = 0;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 20; ++b)
            for (int c = 0; c < 49; ++c) {
                const std::string dir =
                    root + "f" + std::to_string(a) + "\\g" + std::to_string(b) + "\\h" + std::to_string(c);
                make(dir, c == 0 ? (b == 0 ? 3 : 2) : 1, folders % 97 == 0);
                ++folders;
            }
    return folders + 20 + 400;
}

void reportSearch(const char* where, Folders& folders, const std::string& root, std::size_t treeFolders, int runs) {
    FileSearchResult result;
    std::size_t listings = 0;
    const double t = medianOf(runs, [&] {
        const std::size_t before = folders.listings();
        result = findFiles(folders, root, "Bookmark.htm;Bookmarks.html;Bookmarks.htm;Bookmark.html");
        listings = folders.listings() - before;
    });
    line(std::string("search, ") + where, ms(t));
    line("  folders in the tree (with its start)", count(treeFolders + 1));
    line("  listings per search", count(listings), "one per folder", listings == treeFolders + 1);
    line("  bookmark files found", count(result.files.size()));
}

void benchSearch() {
    std::printf("\nRecursive file search for the four bookmark file names in one walk (median of %d)\n", gRuns);
    MemoryFolders memory;
    const std::size_t n = makeTree("C:\\tree\\", [&](const std::string& dir, int, bool bookmark) {
        memory.addFile(dir + "\\readme.txt");
        memory.addFile(dir + "\\Zeta.dat");
        memory.addFile(dir + (bookmark ? "\\bookmark.htm" : "\\index.html"));
    });
    reportSearch("in-memory file system", memory, "C:\\tree\\", n, gRuns);
#ifdef _WIN32
    // The tree on the disk is made once and kept for the next run (the benchmark's prefix is its own):
    // making 20,000 folders takes far longer than searching them.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string root = std::string(temp) + "ql-search-tree\\";
    const std::string complete = std::string(temp) + "ql-search-tree.complete";
    Win32Folders disk;
    if (!disk.exists(complete)) {
        const double build = millisecondsOf([&] {
            CreateDirectoryA(root.c_str(), nullptr);
            makeTree(root, [&](const std::string& dir, int parents, bool bookmark) {
                // The new leaf's missing parents first (one or two of them at the start of a branch).
                std::vector<std::string> chain = {dir};
                for (int i = 1; i < parents; ++i) chain.push_back(chain.back().substr(0, chain.back().rfind('\\')));
                for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                    if (!CreateDirectoryA(it->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                        fail("cannot make " + *it);
                const std::string file = dir + (bookmark ? "\\bookmark.htm" : "\\index.html");
                if (!disk.replaceFile(file, "<DL><p>\r\n</DL><p>\r\n")) fail("cannot write " + file);
            });
            if (!disk.replaceFile(complete, "")) fail("cannot write " + complete);
        });
        line("  (making the tree on the disk, once)", ms(build));
    }
    reportSearch("on the disk (median of at most 3)", disk, root, n, std::min(gRuns, 3));
#endif
}

// ---- The merge ----

void benchMerge(bool realRegistry) {
    std::printf("\nMerge of %s Netscape rows into a vault of %s bookmarks, all on display (median of %d)\n",
                count(kBookmarks).c_str(), count(kBookmarks).c_str(), gRuns);
    StoreContents contents = makeContents(kBookmarks);
    std::vector<std::string> onDisplay;
    for (const Bookmark& b : contents.bookmarks) onDisplay.push_back(b.site);
    // Every other row is an address on display in other letters; the rest are new, in 40 groups.
    Random r{99};
    ImportSources sources;
    for (std::size_t i = 0; i < kBookmarks; ++i) {
        std::string address = contents.bookmarks[i].site;
        if (i % 2 == 0) {
            for (char& c : address) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            address = "https://import." + word(r) + ".example/" + std::to_string(i);
        }
        const std::string group = word(r) + " " + std::to_string(i % 40), description = word(r) + " " + word(r);
        sources.candidates.push_back(netscapeCandidate({address, group, description}, i, "C:\\bookmark.htm"));
    }
    ImportPlan plan;
    const double merge =
        medianOf(gRuns, [&] { plan = planImport(contents.bookmarks, contents.groupRows, onDisplay, sources); });
    if (plan.bookmarks.size() != kBookmarks / 2) fail("the merge added " + std::to_string(plan.bookmarks.size()));
    line("merge (" + count(plan.bookmarks.size()) + " added, " + count(plan.groups.size()) + " new groups)", ms(merge));

    cryptoInit();
    NewVerifier v = makeVerifier("correct horse battery", KdfParams{});
    for (Bookmark& b : plan.bookmarks) contents.bookmarks.push_back(std::move(b));
    for (std::string& g : plan.groups) contents.groupRows.push_back(std::move(g));
    MemoryRegistry memory;
#ifdef _WIN32
    Win32Registry win32;
    Registry& reg = realRegistry ? static_cast<Registry&>(win32) : memory;
#else
    (void)realRegistry;
    Registry& reg = memory;
#endif
    BookmarkStore store(reg);
    const double save = medianOf(gRuns, [&] { store.save(v.key, contents); });
    line(std::string("its save of ") + count(contents.bookmarks.size()) + " bookmarks (" +
             (realRegistry ? "the registry" : "in-memory registry") + ")",
         ms(save));
    line("merge / save", ratio(merge / save), "< 0.10 x", merge / save < 0.10);
#ifdef _WIN32
    if (realRegistry) deleteTree("Software\\Korvath\\Bookmarks");
#endif
}

int run(bool realRegistry) {
    benchReader(firefoxFile());
    benchSearch();
    benchMerge(realRegistry);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool overwriteVault = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-firefox-file") == 0 && i + 1 < argc) {
            std::ofstream(argv[++i], std::ios::binary) << firefoxFile();
            return 0;
        } else if (std::strcmp(argv[i], "--overwrite-vault") == 0) {
            overwriteVault = true;
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            gRuns = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: import_bench [--runs N] [--overwrite-vault] [--write-firefox-file PATH]\n");
            return 2;
        }
    }
    return reportingErrors("import_bench", [&] { return run(overwriteVault); });
}
