#include "Audio/Filters/COrvikRealDFTWorkspace.h"
#include "Audio/OrvikPrimitives.h"
#include "Audio/Filters/OrvikRealDFTSetup.h"
#include "Tests/Kernels/KernelTestSupport.h"
#include "Tests/Audio/OrvikTestSupport.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace zyn {
namespace {

using SpectrumTest = test::OrvikFixture;

OrvikBufferRef filled(COrvikContext& ctx, const std::vector<double>& values)
{
    const OrvikBufferRef ref = ctx.allocDoubles(int64_t(values.size()));
    std::memcpy(ctx.data(ref), values.data(), values.size() * 8);
    return ref;
}

TEST_F(SpectrumTest, AcquireKeepsNewBlockAndPreviousHistory)
{
    const int half = 8;
    const OrvikBufferRef transform = ctx->allocDoubles(2 * half);
    const OrvikBufferRef history = ramp(half, 100.0); // the previous block
    const OrvikBufferRef input = ramp(half, 1.0);
    ASSERT_TRUE(ctx->submit(Orvik_convacquire, half | (3 << 24), 0.5, transform, history, input));
    for (int i = 0; i < half; ++i) {
        EXPECT_EQ(ctx->data(transform)[i], (1.0 + i) * 0.5);
        EXPECT_EQ(ctx->data(transform)[half + i], 100.0 + i);
        EXPECT_EQ(ctx->data(history)[i], (1.0 + i) * 0.5);
    }
    // A part of a block at position p: both halves advance together.
    ASSERT_TRUE(ctx->submit(Orvik_convacquire, 3 | (3 << 24), 1.0, orvikAdvance(transform, 5),
                            orvikAdvance(history, 5), input));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ctx->data(transform)[5 + i], 1.0 + i);
        EXPECT_EQ(ctx->data(transform)[half + 5 + i], (6.0 + i) * 0.5);
        EXPECT_EQ(ctx->data(history)[5 + i], 1.0 + i);
    }
    EXPECT_EQ(ctx->data(transform)[4], 2.5); // outside the part: as the first block left it
    // The upper half must fit: H + n doubles from b0.
    EXPECT_FALSE(ctx->submit(Orvik_convacquire, 4 | (3 << 24), 1.0, orvikAdvance(transform, 5),
                             orvikAdvance(history, 4), input));
    EXPECT_NE(failureText(), "");
    for (OrvikBufferRef ref : {transform, history, input})
        ctx->release(ref);
}

// History or input inside the transform buffer's block: the element loop's
// order decides, as for separate buffers only faster paths may differ.
TEST_F(SpectrumTest, AcquireWithOverlappingBuffersFollowsElementOrder)
{
    const int half = 8, n = 7, kRoom = 40;
    struct Case
    {
        int history; // doubles from the transform buffer's start
        int input;   // -1: a buffer of its own
    };
    for (const Case& c : {Case{half, -1}, Case{3, -1}, Case{half + 2, 1}, Case{24, 4}, Case{24, 30}}) {
        SCOPED_TRACE("history at " + std::to_string(c.history) + ", input at " + std::to_string(c.input));
        std::vector<double> expected = test::randomDoubles(kRoom, uint32_t(c.history + 3 * c.input + 50));
        const OrvikBufferRef block = ctx->allocDoubles(kRoom);
        std::memcpy(ctx->data(block), expected.data(), kRoom * sizeof(double));
        const std::vector<double> ownInput = test::randomDoubles(n, 9);
        const OrvikBufferRef own = ctx->allocDoubles(n);
        std::memcpy(ctx->data(own), ownInput.data(), n * sizeof(double));
        const OrvikBufferRef input = c.input < 0 ? own : orvikAdvance(block, c.input);
        ASSERT_TRUE(ctx->submit(Orvik_convacquire, n | (3 << 24), 0.5, block, orvikAdvance(block, c.history), input));
        for (int i = 0; i < n; ++i) {
            const double v = (c.input < 0 ? ownInput[size_t(i)] : expected[size_t(c.input + i)]) * 0.5;
            expected[size_t(half + i)] = expected[size_t(c.history + i)];
            expected[size_t(c.history + i)] = v;
            expected[size_t(i)] = v;
        }
        for (int i = 0; i < kRoom; ++i)
            ASSERT_EQ(ctx->data(block)[i], expected[size_t(i)]) << "element " << i;
        ctx->release(block);
        ctx->release(own);
    }
}

// Spectra of a transform of 2 x 8 points: DC, Nyquist, then bins 1 to 7.
TEST_F(SpectrumTest, SpectrumProductsOverBinRanges)
{
    const int half = 8, n = 2 * half;
    const auto a = test::randomDoubles(n, 11), b = test::randomDoubles(n, 12), d = test::randomDoubles(n, 13);
    const struct
    {
        double first;
        int bins;
        int firstBin; // after rounding
        bool dc, nyquist;
    } cases[] = {
        {0.0, half + 1, 1, true, true}, // the whole spectrum
        {0.0, 1, 1, true, false},       // DC only
        {0.0, 4, 1, true, false},       // ends below the Nyquist bin
        {2.5, 3, 3, false, false},      // halves round up
        {2.4, 3, 2, false, false},
        {5.0, 4, 5, false, true}, // bins 5 to 7 and Nyquist
        {3.0, 0, 3, false, false},
    };
    for (bool accumulate : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("first " + std::to_string(c.first) + " bins " + std::to_string(c.bins) +
                         (accumulate ? " add" : ""));
            const OrvikBufferRef ra = filled(*ctx, a), rb = filled(*ctx, b), rd = filled(*ctx, d);
            std::vector<double> expected = d;
            const int complexBins = c.bins - (c.dc ? 1 : 0) - (c.nyquist ? 1 : 0);
            if (c.dc)
                expected[0] = (accumulate ? d[0] : 0.0) + a[0] * b[0];
            if (c.nyquist)
                expected[1] = (accumulate ? d[1] : 0.0) + a[1] * b[1];
            for (int k = c.firstBin; k < c.firstBin + complexBins; ++k) {
                const std::complex<double> p =
                    std::complex<double>(a[2 * k], a[2 * k + 1]) * std::complex<double>(b[2 * k], b[2 * k + 1]);
                expected[2 * k] = (accumulate ? d[2 * k] : 0.0) + p.real();
                expected[2 * k + 1] = (accumulate ? d[2 * k + 1] : 0.0) + p.imag();
            }
            ASSERT_TRUE(ctx->submit(accumulate ? Orvik_convmultadd : Orvik_convmult, c.bins | (3 << 24), c.first,
                                    rd, ra, rb));
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(ctx->data(rd)[i], expected[i], 1e-15) << "element " << i;
            for (OrvikBufferRef ref : {ra, rb, rd})
                ctx->release(ref);
        }
    }
}

// Two products in one record are the bits of the single products in turn,
// over the same bin ranges; a fourth or fifth buffer too short for the bins
// refuses the record, which writes nothing.
TEST_F(SpectrumTest, PairedProductsHaveTheBitsOfTheSingleProductsInTurn)
{
    const int half = 8, n = 2 * half;
    const std::vector<double> a = test::randomDoubles(n, 31), b = test::randomDoubles(n, 32),
                              c = test::randomDoubles(n, 33), e = test::randomDoubles(n, 34),
                              d = test::randomDoubles(n, 35);
    // The short buffer first, so that it is no larger block given back.
    const OrvikBufferRef shortOne = ctx->allocDoubles(half), whole = filled(*ctx, d), out = filled(*ctx, d);
    ctx->submit(Orvik_fillc, half, 1.0, shortOne);
    EXPECT_FALSE(ctx->submit(Orvik_convmult2, (half + 1) | (3 << 24), 0.0, out, whole, whole, whole, shortOne));
    EXPECT_NE(failureText(), "");
    EXPECT_FALSE(ctx->submit(Orvik_convmultadd2, (half + 1) | (3 << 24), 0.0, out, whole, whole, shortOne, whole));
    EXPECT_NE(failureText(), "");
    EXPECT_EQ(std::memcmp(ctx->data(out), d.data(), size_t(n) * 8), 0);
    for (OrvikBufferRef ref : {whole, shortOne, out})
        ctx->release(ref);
    const struct
    {
        double first;
        int bins;
    } ranges[] = {{0.0, half + 1}, {0.0, 1}, {0.0, 4}, {2.5, 3}, {5.0, 4}, {3.0, 0}};
    for (bool accumulate : {false, true}) {
        for (const auto& r : ranges) {
            SCOPED_TRACE("first " + std::to_string(r.first) + " bins " + std::to_string(r.bins) +
                         (accumulate ? " add" : ""));
            const int32_t count = r.bins | (3 << 24);
            const OrvikBufferRef ra = filled(*ctx, a), rb = filled(*ctx, b), rc = filled(*ctx, c), re = filled(*ctx, e),
                                 steps = filled(*ctx, d), paired = filled(*ctx, d);
            ASSERT_TRUE(ctx->submit(accumulate ? Orvik_convmultadd : Orvik_convmult, count, r.first, steps, ra, rb));
            ASSERT_TRUE(ctx->submit(Orvik_convmultadd, count, r.first, steps, rc, re));
            ASSERT_TRUE(
                ctx->submit(accumulate ? Orvik_convmultadd2 : Orvik_convmult2, count, r.first, paired, ra, rb, rc, re));
            EXPECT_EQ(std::memcmp(ctx->data(paired), ctx->data(steps), size_t(n) * 8), 0);
            for (OrvikBufferRef ref : {ra, rb, rc, re, steps, paired})
                ctx->release(ref);
        }
    }
}

TEST_F(SpectrumTest, SpectrumProductsOutsideTheBuffersAreRefused)
{
    const OrvikBufferRef s = ctx->allocDoubles(16);
    ctx->submit(Orvik_fillc, 16, 2.0, s);
    const double firsts[] = {-1.0, -0.51, std::nan(""), 1e300, double(0xFFFFFF) + 0.5};
    for (double first : firsts) {
        EXPECT_FALSE(ctx->submit(Orvik_convmult, 3 | (3 << 24), first, s, s, s)) << first;
        EXPECT_NE(failureText(), "");
    }
    // Exactly -1/2 rounds half up, to the DC bin.
    const OrvikBufferRef dc = ctx->allocDoubles(2);
    ctx->submit(Orvik_fillc, 2, 3.0, dc);
    EXPECT_TRUE(ctx->submit(Orvik_convmult, 1 | (3 << 24), -0.5, dc, dc, dc));
    EXPECT_EQ(ctx->data(dc)[0], 9.0);
    ctx->release(dc);
    EXPECT_FALSE(ctx->submit(Orvik_convmult, 8 | (3 << 24), 2.0, s, s, s)); // bins 2 to 9 of a 16-double buffer
    EXPECT_NE(failureText(), "");
    EXPECT_FALSE(ctx->submit(Orvik_convmultadd, 1 | (31 << 24), 0.0, s, s, s)); // no such transform length
    EXPECT_NE(failureText(), "");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ctx->data(s)[i], 2.0);
    ctx->release(s);
}

// Forward and inverse transforms through prepared setups, against the naive
// DFT; the inverse of the forward is the input times N (neither scales).
TEST_F(SpectrumTest, TransformsMatchTheNaiveDft)
{
    COrvikRealDFTWorkspace* workspace = COrvikRealDFTWorkspace::get(ctx.get());
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(COrvikRealDFTWorkspace::get(ctx.get()), workspace);
    for (int32_t order : {1, 6, 7, 11}) {
        SCOPED_TRACE("order " + std::to_string(order));
        OrvikRealDFTSetup* setup = workspace->acquireSetup(order);
        ASSERT_NE(setup, nullptr);
        const int n = setup->length();
        EXPECT_EQ(n, 1 << order);
        EXPECT_EQ(setup->inverseLength(), 1.0 / n);
        const auto x = test::randomDoubles(size_t(n), uint32_t(order));
        const OrvikBufferRef data = filled(*ctx, x);
        const int32_t inUse = ctx->buffersInUse();
        ASSERT_TRUE(ctx->submit(Orvik_rdftf, n, 0.0, data, setup->descriptionRef(), setup->workRef()));
        const auto expected = test::naivePackedSpectrum(x.data(), n);
        EXPECT_LT(test::relativeError(ctx->data(data), expected, size_t(n)), 1e-14);
        ASSERT_TRUE(ctx->submit(Orvik_rdfti, n, 0.0, data, setup->descriptionRef(), setup->workRef()));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(ctx->data(data)[i], x[i] * n, 1e-12 * n) << i;
        EXPECT_EQ(ctx->buffersInUse(), inUse);
        ctx->release(data);
        workspace->releaseSetup(setup);
    }
}

TEST_F(SpectrumTest, SetupsAreSharedPerOrderAndBadOnesRefused)
{
    COrvikRealDFTWorkspace* workspace = COrvikRealDFTWorkspace::get(ctx.get());
    OrvikRealDFTSetup* first = workspace->acquireSetup(6);
    OrvikRealDFTSetup* second = workspace->acquireSetup(6);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    workspace->releaseSetup(first);
    const int32_t inUse = ctx->buffersInUse();
    EXPECT_EQ(workspace->acquireSetup(6), first); // given back, lent out again, nothing prepared
    EXPECT_EQ(ctx->buffersInUse(), inUse);
    EXPECT_EQ(workspace->acquireSetup(-1), nullptr);
    EXPECT_EQ(workspace->acquireSetup(29), nullptr);

    // A data buffer shorter than the description's length, a buffer that is
    // no description and a work buffer too small are all refused untouched.
    const OrvikBufferRef shortData = ramp(63, 1.0);
    EXPECT_FALSE(ctx->submit(Orvik_rdftf, 64, 0.0, shortData, first->descriptionRef(), first->workRef()));
    EXPECT_NE(failureText(), "");
    const OrvikBufferRef data = ramp(64, 1.0);
    EXPECT_FALSE(ctx->submit(Orvik_rdftf, 64, 0.0, data, shortData, first->workRef()));
    EXPECT_NE(failureText(), "");
    // Order 12 needs a work area: one double at the end of its block is not one.
    OrvikRealDFTSetup* large = workspace->acquireSetup(12);
    ASSERT_NE(large, nullptr);
    const OrvikBufferRef tinyWork = orvikAdvance(large->workRef(), ctx->capacity(large->workRef()) / 8 - 1);
    ASSERT_NE(tinyWork, kOrvikNoBuffer);
    const OrvikBufferRef largeData = ramp(4096, 1.0);
    EXPECT_FALSE(ctx->submit(Orvik_rdfti, 4096, 0.0, largeData, large->descriptionRef(), tinyWork));
    EXPECT_NE(failureText(), "");
    EXPECT_EQ(ctx->data(largeData)[4095], 4096.0);
    EXPECT_TRUE(ctx->submit(Orvik_rdfti, 4096, 0.0, largeData, large->descriptionRef(), large->workRef()));
    ctx->release(largeData);
    workspace->releaseSetup(large);
    EXPECT_EQ(ctx->data(data)[63], 64.0);
    for (OrvikBufferRef ref : {shortData, data})
        ctx->release(ref);
    workspace->releaseSetup(first);
    workspace->releaseSetup(second);
    // The setups and their blocks go with the context.
}

} // namespace
} // namespace zyn
