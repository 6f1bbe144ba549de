#include "Platform/CCpuInfo.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

// Every x86-64 processor has SSE2: a wrong leaf, register or bit shows here.
TEST(CCpuInfoTest, ReportsSse2OnX8664)
{
    EXPECT_TRUE(CCpuInfo::hasSse2());
}

} // namespace
} // namespace zyn
