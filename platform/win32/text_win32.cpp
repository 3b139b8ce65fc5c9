#include "win32_text.h"

#include <platform/text.h>

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace ql {
namespace win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::optional<std::vector<std::string>> commandLine() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return std::nullopt;
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

unsigned systemAnsiCodePage() {
    static const unsigned page = [] {
        wchar_t text[8] = {};
        if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 8) <= 0) return 1252u;
        const unsigned n = static_cast<unsigned>(wcstoul(text, nullptr, 10));
        return n == 0 ? 1252u : n; // 0: a locale with no ANSI code page (Unicode only)
    }();
    return page;
}

} // namespace win32

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const std::wstring x = win32::widen(a), y = win32::widen(b);
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
    const std::wstring x = win32::widen(a), y = win32::widen(b);
    const int r = CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE, x.data(), static_cast<int>(x.size()),
                                  y.data(), static_cast<int>(y.size()), nullptr, nullptr, 0);
    if (r == 0) return portable_text::compareIgnoringCase(a, b); // not expected; keep an order all the same
    return r - CSTR_EQUAL;
}

void appendSortKeyIgnoringCase(std::string& out, std::string_view text) {
    // A sort makes a key for every row: the text's UTF-16 buffer is kept between calls, and the key
    // goes straight into out (allocations are costly under Wine).
    thread_local std::wstring wide;
    wide.resize(text.size()); // UTF-16 takes no more units than UTF-8 takes bytes
    const int units = text.empty() ? 0
                                   : MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                         wide.data(), static_cast<int>(wide.size()));
    const DWORD flags = LCMAP_SORTKEY | LINGUISTIC_IGNORECASE;
    const std::size_t start = out.size();
    const auto mapInto = [&](std::size_t room) {
        out.resize(start + room);
        return LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.data(), units,
                             reinterpret_cast<LPWSTR>(out.data() + start), static_cast<int>(room), nullptr, nullptr, 0);
    };
    // Most keys fit a few bytes a character, which spares the call that asks for the size.
    int n = mapInto(static_cast<std::size_t>(units) * 8 + 16);
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        const int room =
            LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.data(), units, nullptr, 0, nullptr, nullptr, 0);
        n = room > 0 ? mapInto(static_cast<std::size_t>(room)) : 0;
    }
    if (n <= 0) { // not expected; keep an order all the same
        out.resize(start);
        out += portable_text::sortKeyIgnoringCase(text);
        return;
    }
    out.resize(start + static_cast<std::size_t>(n - 1)); // the key ends in a zero, which is left off
}

std::string foldForSearch(std::string_view text) {
    // ASCII folds to its upper case in the invariant locale: no call to the system is needed, which
    // matters when every bookmark of a large vault is folded.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        return out;
    }
    const std::wstring wide = win32::widen(text);
    // Decomposed, each accent becomes a combining mark of its own (U+0300 to U+036F), which goes.
    const DWORD foldFlags = MAP_COMPOSITE | MAP_FOLDCZONE;
    const int units = FoldStringW(foldFlags, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
    if (units <= 0) return portable_text::foldedForSearch(text); // not expected; a fold all the same
    std::wstring decomposed(static_cast<std::size_t>(units), L'\0');
    if (FoldStringW(foldFlags, wide.data(), static_cast<int>(wide.size()), decomposed.data(), units) <= 0)
        return portable_text::foldedForSearch(text);
    std::erase_if(decomposed, [](wchar_t c) { return c >= 0x300 && c <= 0x36F; });
    if (decomposed.empty()) return {};
    std::wstring upper(decomposed.size() * 2, L'\0');
    const int n =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, decomposed.data(), static_cast<int>(decomposed.size()),
                      upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (n <= 0) return portable_text::foldedForSearch(text);
    upper.resize(static_cast<std::size_t>(n));
    return win32::narrow(upper);
}

std::string systemCodePageToUtf8(std::string_view bytes) {
    if (bytes.empty()) return {};
    const UINT page = win32::systemAnsiCodePage();
    const int n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return win32::narrow(w);
}

std::string utf8ToSystemCodePage(std::string_view text) {
    const std::wstring w = win32::widen(text);
    if (w.empty()) return {};
    const UINT page = win32::systemAnsiCodePage();
    const int n = WideCharToMultiByte(page, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, "?", nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    if (n > 0) WideCharToMultiByte(page, 0, w.data(), static_cast<int>(w.size()), s.data(), n, "?", nullptr);
    return s;
}

} // namespace ql
