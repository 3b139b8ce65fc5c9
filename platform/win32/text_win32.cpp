#include "win32_text.h"

#include <platform/text.h>

#include <windows.h>

#include <shellapi.h>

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

std::string sortKeyIgnoringCase(std::string_view text) {
    const std::wstring w = win32::widen(text);
    const DWORD flags = LCMAP_SORTKEY | LINGUISTIC_IGNORECASE;
    auto mapInto = [&](std::string& key) {
        return LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, w.data(), static_cast<int>(w.size()),
                             reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()), nullptr, nullptr, 0);
    };
    // Most keys fit a buffer of a few bytes a character, which spares the call that asks for the size.
    std::string key(w.size() * 8 + 16, '\0');
    int n = mapInto(key);
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        key.assign(static_cast<std::size_t>(LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, w.data(),
                                                          static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr, 0)),
                   '\0');
        n = key.empty() ? 0 : mapInto(key);
    }
    if (n <= 0) return portable_text::sortKeyIgnoringCase(text); // not expected; keep an order all the same
    key.resize(static_cast<std::size_t>(n - 1));                 // the key ends in a zero, which is left off
    return key;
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
