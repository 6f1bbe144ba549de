/*
 * Runs the SSE2 vector and memory routines on bad arguments and on many counts and offsets. One
 * test fixes which error wins when several apply and that a refusal leaves the data alone, the
 * other that copy and fill write the whole range and nothing around it.
 */
#include "Kernels/VectorUtils_sse2.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using test::GuardedBuffer;

TEST(VectorUtils, CheckedRoutinesReportNullBeforeLength)
{
    double data[2] = {1, 2};
    EXPECT_EQ(scaleVector_sse2(2.0, nullptr, 0), kernelErrNullPointer);
    EXPECT_EQ(scaleVector_sse2(2.0, data, 0), kernelErrLength);
    EXPECT_EQ(zeroFillBytesChecked_sse2(nullptr, 0), kernelErrNullPointer);
    EXPECT_EQ(zeroFillBytesChecked_sse2(data, 0), kernelErrLength);
    EXPECT_EQ(zeroFillBytesChecked_sse2(data, -3), kernelErrLength);
    EXPECT_EQ(checkedBlockCopy_sse2(nullptr, data, 0), kernelErrNullPointer);
    EXPECT_EQ(checkedBlockCopy_sse2(data, nullptr, 4), kernelErrNullPointer);
    // Separate, non-null pointers leave the zero count as the only fault, so the length error must
    // come from it.
    EXPECT_EQ(checkedBlockCopy_sse2(data + 1, data, 0), kernelErrLength);
    EXPECT_EQ(data[0], 1.0);
    EXPECT_EQ(data[1], 2.0);
    EXPECT_EQ(scaleVector_sse2(2.0, data, 2), kernelOk);
    EXPECT_EQ(data[1], 4.0);
}

TEST(VectorUtils, CopyAndFillTouchExactlyTheCount)
{
    for (int32_t count : {1, 7, 8, 15, 63, 64, 65, 200}) {
        // Source offsets 0, 5, 10 and 15 meet destination offsets 0, 3, 6, 9, 12 and 15, giving 24
        // pairings per count.
        for (size_t srcOffset = 0; srcOffset < 16; srcOffset += 5) {
            for (size_t dstOffset = 0; dstOffset < 16; dstOffset += 3) {
                GuardedBuffer src(size_t(count), srcOffset), dst(size_t(count), dstOffset);
                for (int32_t i = 0; i < count; ++i)
                    src.data()[i] = uint8_t(i * 7 + 1);
                ASSERT_EQ(checkedBlockCopy_sse2(src.data(), dst.data(), count), kernelOk);
                ASSERT_EQ(std::memcmp(src.data(), dst.data(), size_t(count)), 0);
                ASSERT_TRUE(dst.guardsIntact());
                ASSERT_EQ(zeroFillBytesChecked_sse2(dst.data(), count), kernelOk);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(dst.data()[i], 0);
                ASSERT_TRUE(dst.guardsIntact());
            }
        }
    }
}

} // namespace
} // namespace zyn
