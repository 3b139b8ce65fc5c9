// The import's settings: the machine's key when it takes them, else the user's, read user first.
#include "import_settings.h"

#include <platform/memory/memory_registry.h>
#include <vault/core/store.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

std::optional<std::string> valueIn(MemoryRegistry& reg, RootKey root, const char* name) {
    auto key = reg.openKey(root, kZovKey, false);
    return key ? key->readString(name) : std::nullopt;
}

TEST(ImportSettings, TheMachinesKeyWhenItTakesThemElseTheUsers) {
    MemoryRegistry reg;
    EXPECT_EQ(readImportSetting(reg, "Browser"), std::nullopt);

    ASSERT_TRUE(writeImportSetting(reg, "Browser", "IE"));
    EXPECT_EQ(valueIn(reg, RootKey::LocalMachine, "Browser"), "IE");
    EXPECT_EQ(readImportSetting(reg, "Browser"), "IE");

    // A limited user: the machine's key refuses the write.
    reg.failWriteAt(0);
    ASSERT_TRUE(writeImportSetting(reg, "Browser", "Netscape"));
    EXPECT_EQ(valueIn(reg, RootKey::LocalMachine, "Browser"), "IE");
    EXPECT_EQ(valueIn(reg, RootKey::CurrentUser, "Browser"), "Netscape");
    EXPECT_EQ(readImportSetting(reg, "Browser"), "Netscape") << "the user's value comes first";

    // Written to the machine's key again, the user's older copy goes.
    ASSERT_TRUE(writeImportSetting(reg, "Browser", "AOL"));
    EXPECT_EQ(valueIn(reg, RootKey::CurrentUser, "Browser"), std::nullopt);
    EXPECT_EQ(readImportSetting(reg, "Browser"), "AOL");

    // Neither key takes it.
    reg.failWriteAt(0, 2);
    EXPECT_FALSE(writeImportSetting(reg, "Browser", "IE"));
    EXPECT_EQ(readImportSetting(reg, "Browser"), "AOL");
}

} // namespace
} // namespace ql
