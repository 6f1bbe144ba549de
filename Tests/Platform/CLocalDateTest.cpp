/*
 * Checks that the date is the system's until an override replaces it, and that clearing the
 * override brings the system's date back.
 */
#include "Platform/CLocalDate.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(CLocalDateTest, TheSystemsDateUntilATestSetsOne)
{
    CLocalDate::Date date;
    ASSERT_TRUE(CLocalDate::today(date));
    EXPECT_GE(date.year, 2024);
    EXPECT_TRUE(date.month >= 1 && date.month <= 12);
    EXPECT_TRUE(date.day >= 1 && date.day <= 31);

    CLocalDate::setOverride({1980, 1, 2});
    ASSERT_TRUE(CLocalDate::today(date));
    EXPECT_EQ(date.year, 1980);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 2);

    // The override is set through a static call, not on an object this test owns, so it has to be
    // cleared here.
    CLocalDate::clearOverride();
    ASSERT_TRUE(CLocalDate::today(date));
    EXPECT_GE(date.year, 2024);
}

} // namespace
} // namespace zyn
