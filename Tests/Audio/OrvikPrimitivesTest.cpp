/*
 * Runs the buffer primitives through the context's submit and checks the doubles they leave
 * behind. Stateless element-wise primitives share one table of expected formulas, which drives
 * both the exact-result test and the refusal test for short sources. The remaining tests cover
 * what a formula per element cannot express: overlapping ranges, two destinations, and state that
 * carries over from one call to the next. Buffers are handled by reference, may be addressed from
 * an offset, and are released by the test that allocated them.
 */
#include "Audio/OrvikPrimitives.h"
#include "Tests/Audio/OrvikTestSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace zyn {
namespace {

using PrimitivesTest = test::OrvikFixture;

// What element i of b0 must be, from the inputs as they were before the call.
using Formula = std::function<double(const std::vector<double>* in, double s, int i)>;

// One row of the table: the primitive, the shape of its first source and the expected value of
// each output element. Buffer 0 is the destination and the sources start at buffer 1.
struct ElementCase
{
    const OrvikPrimitiveDesc* desc;
    bool firstSourceIsOneValue; // b1 is read at element 0 only
    Formula formula;
};

// Results are compared bit for bit, so the grouping of the additions matters: (a + b) + c can
// round differently from a + (b + c). Rows that read in[0] describe primitives that accumulate
// into their destination.
const ElementCase kElementCases[] = {
    {&Orvik_copy, false, [](auto in, double, int i) { return in[1][i]; }},
    {&Orvik_addcid, true, [](auto in, double, int i) { return in[0][i] + in[1][0]; }},
    {&Orvik_add2, false, [](auto in, double, int i) { return in[1][i] + in[2][i]; }},
    {&Orvik_add2i, false, [](auto in, double, int i) { return in[0][i] + in[1][i]; }},
    {&Orvik_add3, false, [](auto in, double, int i) { return (in[1][i] + in[2][i]) + in[3][i]; }},
    {&Orvik_add4, false, [](auto in, double, int i) { return ((in[1][i] + in[2][i]) + in[3][i]) + in[4][i]; }},
    {&Orvik_add2mul1c, false, [](auto in, double s, int i) { return in[1][i] * s + in[2][i]; }},
    {&Orvik_add2mul, false, [](auto in, double s, int i) { return (in[1][i] + in[2][i]) * s; }},
    {&Orvik_add3mul, false, [](auto in, double s, int i) { return ((in[1][i] + in[2][i]) + in[3][i]) * s; }},
    {&Orvik_mulc, false, [](auto in, double s, int i) { return in[1][i] * s; }},
    {&Orvik_mul2, false, [](auto in, double, int i) { return in[1][i] * in[2][i]; }},
    {&Orvik_mul2addi, false, [](auto in, double, int i) { return in[1][i] * in[2][i] + in[0][i]; }},
    {&Orvik_fill0, false, [](auto, double, int) { return 0.0; }},
    {&Orvik_fillc, false, [](auto, double s, int) { return s; }},
    {&Orvik_filld, true, [](auto in, double, int) { return in[1][0]; }},
};

// Number of marked doubles placed right after the destination range, so a write past the end shows
// up.
constexpr int kGuard = 3;
constexpr double kGuardValue = -777.25;

// Every element-wise primitive over lengths 0, 1, odd and longer ones, at
// offset 0 and at an offset of one double (not 16-byte aligned): b0 matches
// the formula bit for bit, nothing before or after the range changes, the
// sources stay as they were, and a one-value source needs only one double.
TEST_F(PrimitivesTest, ElementWisePrimitivesMatchTheirFormulas)
{
    const double scalar = 0.7318;
    for (const ElementCase& c : kElementCases) {
        for (int n : {0, 1, 2, 3, 7, 33, 100}) {
            for (int offset : {0, 1}) {
                SCOPED_TRACE(std::string(c.desc->name) + " n=" + std::to_string(n) + " offset=" +
                             std::to_string(offset));
                ctx = std::make_unique<COrvikContext>(); // blocks of exactly the sizes asked for
                const int buffers = int(c.desc->bufferCount);
                // Slots beyond the primitive's buffer count stay at -1, yet all five are passed to
                // submit.
                OrvikBufferRef refs[5] = {-1, -1, -1, -1, -1};
                std::vector<double> in[5];
                for (int b = 0; b < buffers; ++b) {
                    const int length = (b == 1 && c.firstSourceIsOneValue) ? 1 : n;
                    // With n = 7 and offset 1 the destination takes 1 + 7 + 3 = 11 doubles, a full
                    // source 8 and a one-value source 2. Sources get no spare room, so asking for
                    // more than the formula needs would exceed the block.
                    const int total = offset + length + (b == 0 ? kGuard : 0);
                    const OrvikBufferRef whole = ctx->allocDoubles(total);
                    ASSERT_NE(whole, kOrvikNoBuffer);
                    // The seed differs between the buffers of one run, so mixing up two sources
                    // changes the result. For n = 33 and offset 1 the seeds are 34, 134, 234 and
                    // so on.
                    const auto values = test::randomDoubles(size_t(total), uint32_t(100 * b + n + offset));
                    if (total > 0)
                        std::memcpy(ctx->data(whole), values.data(), size_t(total) * 8);
                    // Must follow the random fill, which also covers the guard slots.
                    for (int g = 0; g < kGuard && b == 0; ++g)
                        ctx->data(whole)[offset + length + g] = kGuardValue;
                    refs[b] = orvikAdvance(whole, offset);
                    // Taken before submit and including buffer 0, because accumulating primitives
                    // overwrite the values their formula needs.
                    in[b].assign(ctx->data(refs[b]), ctx->data(refs[b]) + length);
                }
                // With offset 1, the first double of the block lies just before the destination
                // range. At offset 0 there is nothing in front to watch.
                const double before = offset ? ctx->data(orvikSlotOf(refs[0]))[0] : 0.0;
                ASSERT_TRUE(ctx->submit(*c.desc, n, scalar, refs[0], refs[1], refs[2], refs[3], refs[4]));
                const double* out = ctx->data(refs[0]);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(test::bitsOf(out[i]), test::bitsOf(c.formula(in, scalar, i))) << "element " << i;
                for (int g = 0; g < kGuard; ++g)
                    EXPECT_EQ(out[n + g], kGuardValue);
                if (offset) {
                    EXPECT_EQ(ctx->data(orvikSlotOf(refs[0]))[0], before);
                }
                for (int b = 1; b < buffers; ++b)
                    EXPECT_TRUE(std::equal(in[b].begin(), in[b].end(), ctx->data(refs[b])));
                for (int b = 0; b < buffers; ++b) {
                    // A count of 1 means that submit kept no reference of its own after returning.
                    EXPECT_EQ(ctx->useCount(refs[b]), 1);
                    ctx->release(refs[b]);
                }
            }
        }
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

// Each source one element short of the count: refused, nothing written.
TEST_F(PrimitivesTest, ShortSourcesAreRefused)
{
    for (const ElementCase& c : kElementCases) {
        const int buffers = int(c.desc->bufferCount);
        // Starts at 1, so the destination keeps its full 8 elements and only a source can cause
        // the refusal.
        for (int shortOne = 1; shortOne < buffers; ++shortOne) {
            SCOPED_TRACE(std::string(c.desc->name) + " buffer " + std::to_string(shortOne));
            // Fresh slots: a reused slot keeps its larger block.
            ctx = std::make_unique<COrvikContext>();
            OrvikBufferRef refs[5] = {-1, -1, -1, -1, -1};
            for (int b = 0; b < buffers; ++b) {
                // The short buffer gets 7 of the 8 doubles needed, or 0 where a single value is
                // enough.
                const int length = b == shortOne ? (c.firstSourceIsOneValue ? 0 : 7) : 8;
                refs[b] = ctx->allocDoubles(length);
                for (int i = 0; i < length; ++i)
                    ctx->data(refs[b])[i] = 5.0;
            }
            EXPECT_FALSE(ctx->submit(*c.desc, 8, 2.0, refs[0], refs[1], refs[2], refs[3], refs[4]));
            EXPECT_NE(failureText(), "");
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(ctx->data(refs[0])[i], 5.0);
            for (int b = 0; b < buffers; ++b)
                ctx->release(refs[b]);
        }
    }
}

TEST_F(PrimitivesTest, InPlaceAndOverlappingRanges)
{
    const OrvikBufferRef a = ramp(6, 1.0); // 1 2 3 4 5 6
    const OrvikBufferRef b = ramp(6, 10.0);
    ASSERT_TRUE(ctx->submit(Orvik_add2i, 6, 0.0, a, a));
    // Adding a to itself doubles it to 2 4 6 8 10 12.
    EXPECT_EQ(ctx->data(a)[5], 12.0);
    // dst is the added buffer: dst = a x gain + dst.
    ASSERT_TRUE(ctx->submit(Orvik_add2mul1c, 6, 0.5, b, a, b));
    // 2 * 0.5 + 10 = 11 at the front and 12 * 0.5 + 15 = 21 at the back.
    EXPECT_EQ(ctx->data(b)[0], 11.0);
    EXPECT_EQ(ctx->data(b)[5], 21.0);
    // Copy one element up within a buffer: ascending order spreads element 0.
    ASSERT_TRUE(ctx->submit(Orvik_copy, 5, 0.0, orvikAdvance(a, 1), a));
    // Each element is read after the one below it was written, so the 2 in front reaches all six.
    // A copy that behaved like memmove would leave 2 2 4 6 8 10.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ctx->data(a)[i], 2.0);
    // The one value read anew for every element: element 0 doubles first.
    ASSERT_TRUE(ctx->submit(Orvik_addcid, 3, 0.0, a, a));
    // 2 + 2 = 4, and then element 1 adds the new 4 to its own 2 and gives 6. Caching the single
    // value before the loop would give 4 there.
    EXPECT_EQ(ctx->data(a)[0], 4.0);
    EXPECT_EQ(ctx->data(a)[1], 6.0);
    ctx->release(a);
    ctx->release(b);
}

TEST_F(PrimitivesTest, DenormalNoiseFollowsItsGeneratorAcrossCalls)
{
    const OrvikBufferRef state = ctx->allocDoubles(1);
    // The bits of 0.0 are all zero, so the generator starts from 0, like c below.
    ctx->data(state)[0] = 0.0;
    const OrvikBufferRef out = ctx->allocDoubles(10);
    ASSERT_TRUE(ctx->submit(Orvik_denormn, 4, 0.0, out, state));
    // Continues with the same state at element 4. Restarting the generator here would repeat the
    // first values instead of following the single sequence computed below.
    ASSERT_TRUE(ctx->submit(Orvik_denormn, 6, 0.0, orvikAdvance(out, 4), state));
    uint32_t c = 0;
    for (int i = 0; i < 10; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, as the sequence requires. The first step gives
        // 30011 and the second 900750154, which has bit 23 set and so yields the positive value.
        c = c * 30013u + 30011u;
        EXPECT_EQ(ctx->data(out)[i], (c & 0x800000u) ? 2e-11 - 1e-11 : -1e-11) << i;
    }
    EXPECT_EQ(ctx->data(out)[0], -1e-11); // 30011 has bit 23 clear
    uint32_t kept;
    // The generator lives as a raw 32-bit integer in the first four bytes of the double, so it is
    // copied out as bytes and not converted from a floating-point value.
    std::memcpy(&kept, ctx->data(state), 4);
    EXPECT_EQ(kept, c);
    ctx->release(out);
    ctx->release(state);
}

TEST_F(PrimitivesTest, MidSideEncodingAndDecodingRoundTrip)
{
    const int n = 9;
    const OrvikBufferRef left = ctx->allocDoubles(n), right = ctx->allocDoubles(n);
    const auto l = test::randomDoubles(n, 1), r = test::randomDoubles(n, 2);
    std::memcpy(ctx->data(left), l.data(), n * 8);
    std::memcpy(ctx->data(right), r.data(), n * 8);
    const OrvikBufferRef mid = ctx->allocDoubles(n), side = ctx->allocDoubles(n);
    // Both destinations come first, then both sources.
    ASSERT_TRUE(ctx->submit(Orvik_msenc, n, 0.0, mid, side, left, right));
    for (int i = 0; i < n; ++i) {
        // Side is half of left minus right, and adding right gives the mean. For left 3 and right
        // 1, side is 1 and mid is 2; decoding returns 2 + 1 = 3 and 2 - 1 = 1.
        const double s = (r[i] - l[i]) * -0.5;
        EXPECT_EQ(ctx->data(side)[i], s);
        EXPECT_EQ(ctx->data(mid)[i], r[i] + s);
    }
    // Decoding in place over the mid and side buffers.
    ASSERT_TRUE(ctx->submit(Orvik_msdec, n, 0.0, mid, side, mid, side));
    // Each output depends on both inputs, so in-place decoding must read the pair before writing
    // either. The tolerance allows for rounding in the round trip.
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(ctx->data(mid)[i], l[i], 1e-15);
        EXPECT_NEAR(ctx->data(side)[i], r[i], 1e-15);
    }
    for (OrvikBufferRef ref : {left, right, mid, side})
        ctx->release(ref);
}

TEST_F(PrimitivesTest, CrossfadeStartsEndsAndSpansCalls)
{
    const int length = 64;
    const OrvikBufferRef a = ctx->allocDoubles(2 * length), b = ctx->allocDoubles(2 * length);
    // Constant inputs of 1 and 3 make the weights visible: the output is 1 plus twice the weight
    // of b.
    ctx->submit(Orvik_fillc, 2 * length, 1.0, a);
    ctx->submit(Orvik_fillc, 2 * length, 3.0, b);
    // The state is three doubles. For xfadei the count is the length of the fade, not a number of
    // elements to write, so 64 is valid here.
    const OrvikBufferRef state = ctx->allocDoubles(3), whole = ctx->allocDoubles(2 * length);
    const OrvikBufferRef pieces = ctx->allocDoubles(2 * length);

    // Phase 0: from b to a; the weights always sum to 1.
    ASSERT_TRUE(ctx->submit(Orvik_xfadei, length, 0.0, state));
    EXPECT_EQ(ctx->data(state)[0], 0.5);
    // This is the factor in the recurrence next = factor * current - previous, which steps a
    // sinusoid by pi / length per element.
    EXPECT_EQ(ctx->data(state)[2], 2.0 * std::cos(3.141592653589793 / length));
    ASSERT_TRUE(ctx->submit(Orvik_xfade, 2 * length, 0.0, whole, state, a, b));
    EXPECT_EQ(ctx->data(whole)[0], 3.0);
    // Half a period takes length elements, so the fade reaches a at index 64, within the rounding
    // built up on the way.
    EXPECT_NEAR(ctx->data(whole)[length], 1.0, 1e-12);
    for (int i = 1; i < length; ++i)
        EXPECT_LT(ctx->data(whole)[i], ctx->data(whole)[i - 1]);
    // ... and then swings back along the sine.
    EXPECT_NEAR(ctx->data(whole)[2 * length - 1], 3.0, 0.01);

    // The same fade cut into three calls gives the same doubles.
    ctx->submit(Orvik_xfadei, length, 0.0, state);
    // The state was set up again because the run above had advanced it. The pieces of 5, 50 and 73
    // elements add up to 128; outputs and inputs move forward while the state reference stays put.
    ctx->submit(Orvik_xfade, 5, 0.0, pieces, state, a, b);
    ctx->submit(Orvik_xfade, 50, 0.0, orvikAdvance(pieces, 5), state, orvikAdvance(a, 5), orvikAdvance(b, 5));
    ctx->submit(Orvik_xfade, 2 * length - 55, 0.0, orvikAdvance(pieces, 55), state, orvikAdvance(a, 55),
                orvikAdvance(b, 55));
    // Comparing bytes demands identical doubles, so the state has to carry the oscillator between
    // calls at full precision.
    EXPECT_EQ(std::memcmp(ctx->data(pieces), ctx->data(whole), 2 * length * 8), 0);

    // Phase 0.5: from a to b.
    ctx->submit(Orvik_xfadei, length, 0.5, state);
    EXPECT_EQ(ctx->data(state)[0], -0.5);
    // One element more than the fade length, so that index 64, where b is reached, is written as
    // well.
    ctx->submit(Orvik_xfade, length + 1, 0.0, whole, state, a, b);
    EXPECT_EQ(ctx->data(whole)[0], 1.0);
    EXPECT_NEAR(ctx->data(whole)[length], 3.0, 1e-12);

    // A fade of no length leaves the state alone rather than dividing by 0.
    ctx->data(state)[0] = 0.25;
    // The marker 0.25 differs from the 0.5 that phase 0 would store, so a write to the state would
    // be noticed. The call still reports success.
    EXPECT_TRUE(ctx->submit(Orvik_xfadei, 0, 0.0, state));
    EXPECT_EQ(ctx->data(state)[0], 0.25);
    for (OrvikBufferRef ref : {a, b, state, whole, pieces})
        ctx->release(ref);
}

} // namespace
} // namespace zyn
