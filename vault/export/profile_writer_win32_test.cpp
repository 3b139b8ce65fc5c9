// The portable profile writer against the system's WritePrivateProfileStringA.
#include "profile_writer.h"
#include "profile_writer_cases.h"

#include <windows.h>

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

} // namespace
} // namespace ql
