/*
 * Checks that an override replaces both data folders, that a null path in it makes that folder's
 * lookup fail, and that clearing it brings back the system's answer.
 */
#include "Platform/CAppDataFolders.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(CAppDataFoldersTest, OverrideRedirectsBothFoldersUntilCleared)
{
    // Read before any override is set, as the reference for the last comparison.
    std::u16string systemUser;
    ASSERT_TRUE(CAppDataFolders::user(systemUser));
    EXPECT_FALSE(systemUser.empty());

    std::u16string folder = u"stale";
    CAppDataFolders::setOverride(u"/override/user", u"/override/common");
    EXPECT_TRUE(CAppDataFolders::user(folder));
    EXPECT_EQ(folder, u"/override/user");
    EXPECT_TRUE(CAppDataFolders::common(folder));
    EXPECT_EQ(folder, u"/override/common");

    // An unknown folder reads as the system's failure.
    CAppDataFolders::setOverride(u"/override/user", nullptr);
    // Filled again so that an empty string afterwards proves the failing call cleared it.
    folder = u"stale";
    EXPECT_FALSE(CAppDataFolders::common(folder));
    EXPECT_TRUE(folder.empty());
    CAppDataFolders::setOverride(nullptr, u"/override/common");
    EXPECT_FALSE(CAppDataFolders::user(folder));

    CAppDataFolders::clearOverride();
    EXPECT_TRUE(CAppDataFolders::user(folder));
    EXPECT_EQ(folder, systemUser);
}

} // namespace
} // namespace zyn
