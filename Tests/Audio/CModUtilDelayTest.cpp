#include "Audio/CModUtilDelay.h"
#include "Audio/OrvikPrimitives.h"
#include "OrvikTestSupport.h"

namespace zyn {
namespace {

using DelayTest = test::OrvikFixture;

TEST_F(DelayTest, DestroyingWithoutRingBuffersReleasesOnlyItsOwn)
{
    const OrvikBufferRef other = ctx->allocDoubles(4);
    {
        CModUtilDelay delay(ctx.get(), 1024);
        EXPECT_EQ(ctx->useCount(delay.working(0).ref()), 1);
        EXPECT_EQ(delay.working(1).ref(), kOrvikNoBuffer);
        ASSERT_TRUE(delay.setRingSize(3));
        EXPECT_EQ(delay.ringAt(2), kOrvikNoBuffer);
        EXPECT_EQ(ctx->buffersInUse(), 2);
    }
    EXPECT_EQ(ctx->buffersInUse(), 1);
    EXPECT_EQ(ctx->useCount(other), 1);
    ctx->release(other);
}

TEST_F(DelayTest, RingBuffersAreTakenOnFirstUseAndGivenBack)
{
    {
        CModUtilDelay delay(ctx.get(), 16);
        ASSERT_TRUE(delay.setRingSize(4));
        const OrvikBufferRef first = delay.ringBuffer(1);
        ASSERT_NE(first, kOrvikNoBuffer);
        EXPECT_EQ(delay.ringBuffer(1), first); // taken once
        EXPECT_GE(ctx->capacity(first), 16 * 8);
        delay.ringBuffer(3);
        delay.working(2).allocDoubles(3);
        EXPECT_EQ(ctx->buffersInUse(), 4);
        // Positions that disappear give their buffers back; new ones have none.
        ASSERT_TRUE(delay.setRingSize(2));
        EXPECT_EQ(ctx->buffersInUse(), 3);
        ASSERT_TRUE(delay.setRingSize(5));
        EXPECT_EQ(delay.ringAt(3), kOrvikNoBuffer);
        EXPECT_EQ(delay.ringAt(1), first);
        // A ring longer than the context has buffers, or negative, is refused.
        EXPECT_FALSE(delay.setRingSize(COrvikContext::kSlotCount + 1));
        EXPECT_FALSE(delay.setRingSize(-1));
        EXPECT_EQ(delay.ringSize(), 5);
        EXPECT_EQ(delay.ringBuffer(5), kOrvikNoBuffer);
        EXPECT_EQ(delay.ringBuffer(-1), kOrvikNoBuffer);
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(DelayTest, MixingSubmissions)
{
    CModUtilDelay delay(ctx.get(), 8);
    const OrvikBufferRef a = ramp(5, 1.0);
    const OrvikBufferRef b = ramp(5, 10.0);
    // dst is b: b = a x gain + b in place.
    delay.submitMulAdd(2.0, b, a, b, 5);
    EXPECT_EQ(ctx->data(b)[0], 12.0);
    EXPECT_EQ(ctx->data(b)[4], 24.0);
    delay.submitAdd(a, b, 4);
    EXPECT_EQ(ctx->data(a)[3], 4.0 + 21.0);
    EXPECT_EQ(ctx->data(a)[4], 5.0); // beyond the count
    EXPECT_EQ(ctx->useCount(a), 1);
    EXPECT_EQ(ctx->useCount(b), 1);
    ctx->release(a);
    ctx->release(b);
}

} // namespace
} // namespace zyn
