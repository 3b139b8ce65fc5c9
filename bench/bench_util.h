// What the benchmarks share: timing and medians, the report line, and a store with the shape of a
// real one (addresses, descriptions, user names and passwords of realistic lengths in six groups).
#pragma once

#include <vault/core/bookmark.h>
#include <vault/core/store.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ql::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsOf(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double medianOf(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(millisecondsOf(work));
    return median(times);
}

[[noreturn]] inline void fail(const std::string& what) { throw std::runtime_error(what); }

// One report line: what, the figure, the target and whether it was met.
inline void line(const std::string& what, const std::string& figure, const std::string& target = "", int pass = -1) {
    std::printf("  %-48s %12s   %-14s %s\n", what.c_str(), figure.c_str(), target.c_str(),
                pass < 0 ? ""
                : pass   ? "PASS"
                         : "MISS");
    std::fflush(stdout);
}

inline std::string ms(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.2f ms" : "%.1f ms", v);
    return buf;
}

inline std::string ratio(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f x", v);
    return buf;
}

inline std::string mib(double bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return buf;
}

// 10000 as "10,000".
inline std::string count(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// ---- A store with the shape of a real one ----

struct Random {
    std::uint32_t state;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    std::size_t below(std::size_t n) { return (next() >> 8) % n; }
};

inline const char* const kWords[] = {"mail",  "bank",   "north",  "cloud", "forum",  "shop",  "travel", "news",
                                     "photo", "garden", "review", "music", "market", "river", "portal", "city"};
inline const char* const kTlds[] = {"com", "org", "net", "de", "co.uk"};
inline const char* const kGroups[] = {"Banking", "Personal", "Shopping", "News", "Travel", "Work"};

inline std::string word(Random& r) { return kWords[r.below(std::size(kWords))]; }

// Addresses of about 40 characters, descriptions of about 30, user names of 10 to 30 (some of them
// mail addresses), passwords of 14 to 19 characters with the odd character that the record escapes.
inline Bookmark makeBookmark(Random& r, std::size_t n) {
    Bookmark b;
    b.site = "https://www." + word(r) + word(r) + "." + kTlds[r.below(std::size(kTlds))] + "/" + word(r) +
             "/?id=" + std::to_string(100 + r.below(900));
    b.description = word(r) + " account, " + word(r) + " " + word(r) + " #" + std::to_string(n);
    b.userName = word(r) + "." + word(r) + std::to_string(r.below(100));
    if (r.below(3) == 0) b.userName += "@example.net";
    const char kChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#$%&*@-_";
    for (std::size_t i = 0, len = 14 + r.below(6); i < len; ++i) b.password += kChars[r.below(sizeof kChars - 1)];
    b.group = kGroups[r.below(std::size(kGroups))];
    return b;
}

// n bookmarks; every smaller store is the start of a larger one. The group rows are those of the
// selector: "<Default>", "<All>", then the groups (the store does not write the first two).
inline StoreContents makeContents(std::size_t n) {
    Random r{12345};
    StoreContents c;
    for (std::size_t i = 0; i < n; ++i) c.bookmarks.push_back(makeBookmark(r, i));
    c.groupRows = {"<Default>", "<All>"};
    c.groupRows.insert(c.groupRows.end(), std::begin(kGroups), std::end(kGroups));
    return c;
}

#ifdef _WIN32
// ---- The bare Win32 registry calls, for comparison ----

inline void deleteTree(const std::string& path) {
    LONG rc = RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) rc = RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) fail("cannot delete key " + path);
}

inline bool keyExists(const char* path) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Writes the first n of the named values with RegSetValueExA into the key path under
// HKEY_CURRENT_USER, made afresh; only the writes are timed.
inline double bareWrite(const std::string& path, const std::vector<std::string>& names,
                        const std::vector<std::string>& data, std::size_t n) {
    deleteTree(path);
    HKEY k = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        fail("RegCreateKeyExA failed");
    double t = millisecondsOf([&] {
        for (std::size_t i = 0; i < n; ++i)
            if (RegSetValueExA(k, names[i].c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data[i].c_str()),
                               static_cast<DWORD>(data[i].size() + 1)) != ERROR_SUCCESS)
                fail("RegSetValueExA failed");
    });
    RegCloseKey(k);
    return t;
}

// Opens the key path under HKEY_CURRENT_USER and reads every value, name and data in one RegEnumValueA
// call each, as a load must; fails unless expected string values were read.
inline double bareEnumerate(const std::string& path, std::size_t expected) {
    std::size_t seen = 0;
    double t = millisecondsOf([&] {
        HKEY k = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            fail("RegOpenKeyExA failed");
        DWORD maxName = 0, maxData = 0;
        RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr,
                         nullptr);
        std::vector<char> name(maxName + 1);
        std::vector<BYTE> data(maxData + 1);
        for (DWORD i = 0;; ++i) {
            DWORD nameLen = static_cast<DWORD>(name.size()), dataLen = static_cast<DWORD>(data.size()), type = 0;
            LONG rc = RegEnumValueA(k, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            if (rc != ERROR_SUCCESS) fail("RegEnumValueA failed");
            seen += type == REG_SZ && dataLen > 1;
        }
        RegCloseKey(k);
    });
    if (seen != expected) fail("RegEnumValueA read " + std::to_string(seen) + " of " + std::to_string(expected));
    return t;
}
#endif

// The number of runs from "--runs N" (at least 1), or runs when it is not given; false for any other
// argument, after printing the usage of a benchmark that takes only that one.
[[nodiscard]] inline bool runsFromArguments(int argc, char** argv, const char* program, int& runs) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--runs N]\n", program);
            return false;
        }
    }
    return true;
}

// Runs a benchmark's body; an error ends it with its message and exit code 1.
inline int reportingErrors(const char* program, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: error: %s\n", program, e.what());
        return 1;
    }
}

} // namespace ql::bench
