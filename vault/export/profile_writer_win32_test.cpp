// The portable profile writer against the system's WritePrivateProfileStringA, and favorites as the
// system reads them.
#include "profile_writer.h"
#include "profile_writer_cases.h"
#include "shortcut_address.h"

#include "win32_text.h"
#include <vault/import/favorites.h>

#include <windows.h>

#include <ole2.h>

#include <intshcut.h> // after the COM headers, which it needs

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ql {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProfileWriterWin32, AgreesWithWritePrivateProfileString) {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string path = std::string(temp) + "ql_profile_writer_test.url";
    for (const auto& c : profile_cases::kCases) {
        DeleteFileA(path.c_str());
        if (c.exists) std::ofstream(path, std::ios::binary) << c.file;
        std::string value(c.value);
        ASSERT_TRUE(WritePrivateProfileStringA("InternetShortcut", "URL", value.c_str(), path.c_str())) << c.what;
        // Flushes the system's cached copy of the file.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
        std::string system = readFile(path);
        EXPECT_EQ(system, c.expected) << c.what;
        EXPECT_EQ(setProfileString(c.exists ? c.file : "", "InternetShortcut", "URL", c.value), system) << c.what;
    }
    DeleteFileA(path.c_str());
}

std::wstring wide(std::string_view utf8) {
    std::wstring w(utf8.size(), L'\0');
    w.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                          w.data(), static_cast<int>(w.size()))));
    return w;
}

std::wstring profileString(const wchar_t* section, const std::wstring& path) {
    wchar_t value[8192];
    const DWORD n = GetPrivateProfileStringW(section, L"URL", L"", value, 8192, path.c_str());
    return std::wstring(value, n);
}

// What the system's Internet shortcut object gives for the file; empty when it cannot load it.
std::wstring shortcutObjectUrl(const std::wstring& path) {
    IUniformResourceLocatorW* locator = nullptr;
    if (FAILED(CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorW,
                                reinterpret_cast<void**>(&locator))))
        return {};
    std::wstring url;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(locator->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        LPWSTR text = nullptr;
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) && SUCCEEDED(locator->GetURL(&text)) && text) {
            url = text;
            CoTaskMemFree(text);
        }
        file->Release();
    }
    locator->Release();
    return url;
}

// A favorite as the export writes it, read by the system: the plain value in the ANSI code page, or
// the exact text in "[InternetShortcut.W]" through the system's own UTF-7 decoder, with the plain
// value in ASCII beside it; the shortcut object opens the same address.
TEST(FavoriteFileWin32, TheSystemReadsTheAddressBack) {
    // The system reads a file without a byte-order mark in the code page of the reading program; this
    // test program declares none of its own, so that is the system's ANSI code page.
    ASSERT_EQ(GetACP(), win32::systemAnsiCodePage());
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring path = std::wstring(temp) + L"ql_favorite_test.url";
    const struct {
        std::string_view address;
        bool exactTextBeside;
    } cases[] = {
        {"http://www.example.com/a?b=c&d=e#f", false},
        {"http://example.org/cr\xC3\xA8me?\xE2\x82\xAC=\xC5\x92", false},
        {"http://b\xC3\xBC"
         "cher.example/\xE6\x97\xA5\xE6\x9C\xAC?q=+~",
         true},
        {"http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84/\xF0\x9F\x98\x80", true},
        {"http://example.org/\xC4\x81", true},
        {"http://x.example/\xCE\xB1\r\nIconFile=\\\\evil\\share\\i.ico", true},
        {"http://x.example/\r\nIconFile=\\\\evil\\share\\i.ico", false},
    };
    for (const auto& c : cases) {
        const std::string text = internetShortcutText(c.address);
        const std::string held = shortcutAddress(c.address);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        CloseHandle(h);

        wchar_t icon[64];
        EXPECT_EQ(GetPrivateProfileStringW(L"InternetShortcut", L"IconFile", L"", icon, 64, path.c_str()), 0u)
            << c.address;
        const std::wstring plain = profileString(L"InternetShortcut", path);
        const std::wstring utf7 = profileString(L"InternetShortcut.W", path);
        if (c.exactTextBeside) {
            std::wstring exact(utf7.size() + 1, L'\0');
            const std::string bytes(utf7.begin(), utf7.end()); // UTF-7 is ASCII
            exact.resize(
                static_cast<std::size_t>(MultiByteToWideChar(CP_UTF7, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                             exact.data(), static_cast<int>(exact.size()))));
            EXPECT_EQ(exact, wide(held)) << c.address;
            EXPECT_EQ(plain, wide(asciiAddress(held))) << c.address;
        } else {
            EXPECT_TRUE(utf7.empty()) << c.address;
            EXPECT_EQ(plain, wide(held)) << c.address;
        }
        // The object reads the plain value here (Wine's reads no other), which is the same address.
        const std::wstring object = shortcutObjectUrl(path);
        EXPECT_TRUE(object == wide(held) || object == plain) << c.address;

        // And the vault's own reader, which the export asks whether the favorite is there already.
        EXPECT_EQ(internetShortcutAddress(text), held) << c.address;
    }
    DeleteFileW(path.c_str());
    CoUninitialize();
}

} // namespace
} // namespace ql
