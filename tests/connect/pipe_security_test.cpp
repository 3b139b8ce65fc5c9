#include <platform/session_pipe.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

const std::string kUser = "S-1-5-21-1004336348-1177238915-682003330-1001";
const std::string kOther = "S-1-5-21-1004336348-1177238915-682003330-1002";

TEST(PipeSecurity, TheNameHoldsTheSessionAndTheUser) {
    EXPECT_EQ(sessionPipeName(2, kUser), "\\\\.\\pipe\\Quillory.2." + kUser);
    EXPECT_NE(sessionPipeName(1, kUser), sessionPipeName(2, kUser));
    EXPECT_NE(sessionPipeName(1, kUser), sessionPipeName(1, kOther));
}

TEST(PipeSecurity, TheDescriptorAdmitsOnlyTheUser) {
    const std::string sddl = sessionPipeSddl(kUser);
    EXPECT_EQ(sddl, "O:" + kUser + "D:P(A;;GA;;;" + kUser + ")");
    EXPECT_TRUE(admitsOnly(sddl, kUser));
    EXPECT_FALSE(admitsOnly(sddl, kOther));
}

// Descriptors that a pipe might carry instead, as the system writes them back.
TEST(PipeSecurity, AnyOtherDescriptorIsSeenThrough) {
    struct Case {
        std::string sddl;
        bool onlyUser;
    };
    const Case cases[] = {
        {"O:" + kUser + "D:P(A;;FA;;;" + kUser + ")", true},
        {"O:" + kUser + "G:" + kUser + "D:P(A;;0x12019f;;;" + kUser + ")", true},
        {"O:" + kUser + "D:P(A;;GA;;;" + kUser + ")(A;;GR;;;WD)", false}, // everyone may read
        {"O:" + kUser + "D:P(A;;GA;;;" + kUser + ")(A;;GA;;;" + kOther + ")", false},
        {"O:" + kUser + "D:(A;;GA;;;" + kUser + ")", false},             // not protected: inherits
        {"O:" + kUser + "D:P", false},                                   // nobody at all
        {"O:" + kUser, false},                                           // no DACL: everybody
        {"O:" + kOther + "D:P(A;;GA;;;" + kUser + ")", false},           // owned by another
        {"O:" + kUser + "D:P(D;;GA;;;WD)(A;;GA;;;" + kUser + ")", true}, // a deny entry changes nothing
        {"O:BAD:P(A;;GA;;;" + kUser + ")", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(admitsOnly(c.sddl, kUser), c.onlyUser) << c.sddl;
}

} // namespace
} // namespace ql
