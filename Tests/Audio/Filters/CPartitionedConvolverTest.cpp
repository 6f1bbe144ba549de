/*
 * Streams signals through the partitioned convolver in blocks of many sizes and compares the
 * output with a direct sum, with a bit-exact model of a single stage, or with a freshly planned
 * convolver. Further tests cover the refusal of bad plans and buffers, and the return of buffers
 * to the context. The fixture's helpers are used in a fixed order: load puts taps into context
 * buffers, plan builds a convolver on them, run feeds it, and unload gives the buffers back once
 * the convolver is gone. All of them share the fixture's one context, so a buffer left unreleased
 * shows in its count.
 */
#include "Audio/Filters/CPartitionedConvolver.h"

#include "Audio/Filters/COrvikRealDFTWorkspace.h"
#include "Audio/Filters/OrvikRealDFTSetup.h"
#include "Audio/OrvikPrimitives.h"
#include "Core/CError.h"

#include "Tests/Audio/OrvikTestSupport.h"
#include "Tests/Core/CStreamTestSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// Holds the steps shared by the tests. Buffers are not released by the destructors of these helper
// types, so each load needs an unload.
class CPartitionedConvolverTest : public test::OrvikFixture
{
protected:
    // The taps in one context buffer, or in several when split at the given
    // sizes.
    struct Filter
    {
        // One handle per piece, kept only so that unload can release them.
        std::vector<OrvikBufferRef> refs;
        // The segments point at one another and the list points at the first, so this vector must
        // not grow or be copied once load has linked it.
        std::vector<ConvolverSegment> segments;
        ConvolverSegmentList list;
    };

    // Copies the taps into context buffers, one per piece, and links the segments in order. The
    // piece sizes must add up to the number of taps, as nothing here checks it.
    std::unique_ptr<Filter> load(const std::vector<double>& taps, std::vector<int32_t> pieces = {})
    {
        auto filter = std::make_unique<Filter>();
        if (pieces.empty())
            pieces.push_back(int32_t(taps.size()));
        // Sized in full before the loop, because the loop stores addresses of elements; growing
        // the vector later could move them and leave those pointers dangling.
        filter->segments.resize(pieces.size());
        size_t at = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // An empty piece still gets a one-double buffer, so its handle names a real buffer and
            // only its tap count says that it is empty.
            const OrvikBufferRef ref = ctx->allocDoubles(pieces[i] > 0 ? pieces[i] : 1);
            if (pieces[i] > 0)
                std::memcpy(ctx->data(ref), taps.data() + at, size_t(pieces[i]) * 8);
            at += size_t(pieces[i]);
            filter->refs.push_back(ref);
            // The next pointer may refer to an element that is not filled in yet; it is by the
            // time the loop ends. The last segment ends the chain with null.
            filter->segments[i] = {ref, pieces[i], i + 1 < pieces.size() ? &filter->segments[i + 1] : nullptr};
        }
        filter->list = {int32_t(taps.size()), filter->segments.empty() ? nullptr : &filter->segments[0]};
        return filter;
    }

    // Releases the buffers and clears the caller's pointer, so the filter cannot be used
    // afterwards by accident.
    void unload(std::unique_ptr<Filter>& filter)
    {
        for (OrvikBufferRef ref : filter->refs)
            ctx->release(ref);
        filter.reset();
    }

    // Expects planning to succeed. On an error the test is marked as failed and the result is
    // empty, so callers that go on to use it assert it first.
    std::unique_ptr<CPartitionedConvolver> plan(const Filter& filter, int32_t block)
    {
        CPartitionedConvolver* made = nullptr;
        CError* error = CPartitionedConvolver::plan(made, ctx.get(), block, 1, filter.list);
        EXPECT_EQ(takeMessage(error), "");
        return std::unique_ptr<CPartitionedConvolver>(made);
    }

    // Runs the input through in blocks of the given lengths (cycled); the
    // output buffer starts with garbage every block.
    std::vector<double> run(CPartitionedConvolver& convolver, const std::vector<double>& input,
                            const std::vector<int32_t>& blocks)
    {
        std::vector<double> output;
        size_t at = 0;
        for (size_t b = 0; at < input.size(); ++b) {
            // The last block is cut to what is left: 500 samples in blocks of 160 run as 160, 160,
            // 160 and 20. The output therefore has as many samples as the input.
            const int32_t n = int32_t(std::min<size_t>(size_t(blocks[b % blocks.size()]), input.size() - at));
            const OrvikBufferRef in = ctx->allocDoubles(n), out = ctx->allocDoubles(n);
            std::memcpy(ctx->data(in), input.data() + at, size_t(n) * 8);
            // The marker makes a sample the convolver failed to write stand out, where a zeroed
            // buffer could pass for silence.
            for (int32_t i = 0; i < n; ++i)
                ctx->data(out)[i] = 12345.0;
            // The convolver keeps its state between these calls, so a second use of this helper on
            // the same convolver goes on where the first stopped unless it is restarted.
            convolver.run(in, out, n);
            output.insert(output.end(), ctx->data(out), ctx->data(out) + n);
            ctx->release(in);
            ctx->release(out);
            at += size_t(n);
        }
        return output;
    }
};

// y[n] = sum h[k] x[n - B - k], the input taken as its first sample before it
// starts; in long double.
long double direct(const std::vector<double>& h, const std::vector<double>& x, int32_t block, int64_t n)
{
    long double sum = 0;
    for (size_t k = 0; k < h.size(); ++k) {
        // Negative positions read the first sample. With a block of 128, output 130 and tap 5 ask
        // for 130 - 128 - 5 = -3, which becomes x[0].
        const int64_t i = n - block - int64_t(k);
        sum += (long double)h[k] * (long double)x[size_t(i < 0 ? 0 : i)];
    }
    return sum;
}

// The largest output that an input of magnitude 1 can give. Multiplying the tolerance by it keeps
// the check equally strict for short and long filters.
double absSum(const std::vector<double>& h)
{
    double s = 0;
    for (double v : h)
        s += std::fabs(v);
    return s;
}

TEST_F(CPartitionedConvolverTest, MatchesDirectConvolutionForRandomFiltersAndOddBlocks)
{
    // The pairs of tap count and first block range from a single tap to filters longer than many
    // blocks, and the run lengths are mostly no multiple of the first block, so its boundaries
    // fall inside runs.
    const struct
    {
        int32_t taps, block;
        std::vector<int32_t> blocks;
    } cases[] = {
        {1, 128, {100}},
        {100, 32, {7, 33, 1}},
        {129, 128, {128}},
        {1000, 128, {333, 17}},
        {4113, 128, {100, 517, 64}},
        {8192, 1024, {1000, 3}},
        {12000, 256, {4099}},
        {5000, 16384, {1500}},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps) + " taps, B " + std::to_string(c.block));
        const std::vector<double> h = test::randomDoubles(size_t(c.taps), seed++);
        // Long enough to go past the start: for 1000 taps and a block of 128 it is 2084 samples,
        // so the last outputs reach every tap with real input rather than the held first sample.
        const std::vector<double> x = test::randomDoubles(size_t(c.taps + 3 * c.block + 700), seed++);
        auto filter = load(h);
        auto convolver = plan(*filter, c.block);
        ASSERT_TRUE(convolver);
        EXPECT_EQ(convolver->latency(), c.block);
        const std::vector<double> y = run(*convolver, x, c.blocks);
        const double tolerance = 1e-13 * absSum(h);
        // Every sample at first, then every eleventh (which still meets every
        // partition and every tap).
        for (size_t n = 0; n < y.size(); n += n < 2048 ? 1 : 11)
            ASSERT_NEAR(y[n], double(direct(h, x, c.block, int64_t(n))), tolerance) << "sample " << n;
        // The convolver goes before the taps it was planned on, an order the other tests keep too.
        convolver.reset();
        unload(filter);
    }
}

// The exact doubles of a one-stage convolver: each output block's spectrum is
// summed with single products from the last partition's on, each with the
// spectrum of the block it is due with, and after a (re)start the constant
// before it enters through the DC bin right after the first product, last
// partition's first. However the stage groups its work, it must keep this
// order: the renders' bits depend on it.
TEST_F(CPartitionedConvolverTest, OneStageGivesTheBitsOfItsSumInOrder)
{
    // 5 * 128 - 65 = 575 taps, so the fifth partition has only 575 - 512 = 63 of them and the rest
    // of it is zero.
    const int32_t p = 128, count = 5, taps = count * p - 65;
    const std::vector<double> h = test::randomDoubles(size_t(taps), 41);
    // 14 whole partitions and 77 samples more, 1869 in all, so the run ends inside a block.
    std::vector<double> x = test::randomDoubles(size_t(14 * p + 77), 42);
    for (double& v : x)
        v += 0.5; // a constant part, so that the DC terms count
    auto filter = load(h);
    auto convolver = plan(*filter, p);
    ASSERT_TRUE(convolver);
    // The model below is written for one stage of five partitions. If the planner chose another
    // layout, these checks stop the test before a meaningless comparison of bits.
    ASSERT_EQ(convolver->stageCount(), 1);
    ASSERT_EQ(convolver->stage(0)->partitionCount(), count);

    // The transforms are 2 * 128 = 256 = 2^8 long, twice the partition, so that a block and the
    // one before it fit in one transform.
    OrvikRealDFTSetup* setup = COrvikRealDFTWorkspace::get(ctx.get())->acquireSetup(8);
    ASSERT_NE(setup, nullptr);
    // The ASSERT returns only from this lambda; the test itself carries on after a failed submit.
    const auto transform = [&](const OrvikPrimitiveDesc& desc, OrvikBufferRef data) {
        ASSERT_TRUE(ctx->submit(desc, 2 * p, 0.0, data, setup->descriptionRef(), setup->workRef()));
    };
    const int32_t bins = (p + 1) | (7 << 24);
    std::vector<OrvikBufferRef> parts;
    const OrvikBufferRef dcSum = ctx->allocDoubles(1);
    // Must be zero first, because the loop adds each partition's DC bin to it.
    ctx->submit(Orvik_fill0, 1, 0.0, dcSum);
    for (int32_t j = 0; j < count; ++j) {
        parts.push_back(ctx->allocDoubles(2 * p));
        // Taps fill the first half and zeros the second. The scaling for the inverse transform is
        // put into the taps here, so no output has to be scaled later; scaling at another point
        // would round differently and change the bits.
        for (int32_t i = 0; i < 2 * p; ++i)
            ctx->data(parts.back())[i] =
                i < p && j * p + i < taps ? h[size_t(j * p + i)] * setup->inverseLength() : 0.0;
        transform(Orvik_rdftf, parts.back());
        // Only after the forward transform is the first double the DC bin, the sum of that
        // partition's scaled taps. After the loop dcSum covers the whole filter.
        ctx->submit(Orvik_add2i, 1, 0.0, dcSum, parts.back());
    }
    // The model's output for input from `from` on, as a fresh stage sees it.
    const auto model = [&](size_t from) {
        // The DC bin of a transform-long block that holds x[from] throughout, which is what a
        // fresh stage assumes came before its input.
        const double first = x[from] * (1.0 / setup->inverseLength());
        // The scaling in the taps cancels the transform length in first, so this is x[from] times
        // the sum of the taps: the steady output for a constant input.
        const double dcResponse = first * ctx->data(dcSum)[0];
        // The first p outputs come before any block has been transformed, so they all hold the
        // steady value.
        std::vector<double> y(size_t(p), dcResponse);
        // Being newest first, spectra[j] is the block j steps back, which is the one partition j
        // is due with.
        std::vector<OrvikBufferRef> spectra; // newest first
        const OrvikBufferRef sum = ctx->allocDoubles(2 * p), firstRef = ctx->allocDoubles(1);
        ctx->data(firstRef)[0] = first;
        // Only whole blocks are modelled. From sample 0 that makes 14 of them; the 77 samples left
        // over never fill one.
        for (size_t at = from; at + size_t(p) <= x.size(); at += size_t(p)) {
            const OrvikBufferRef block = ctx->allocDoubles(2 * p);
            // The new block goes first and the previous one second. Output i needs inputs back to
            // i - (p - 1), and the negative positions wrap round into the second half, where the
            // previous block lies, so the first p results are free of wrap-around errors.
            for (int32_t i = 0; i < p; ++i) {
                ctx->data(block)[i] = x[at + size_t(i)];
                ctx->data(block)[p + i] = at == from ? x[from] : x[at - size_t(p) + size_t(i)];
            }
            transform(Orvik_rdftf, block);
            spectra.insert(spectra.begin(), block);
            // The oldest block that a partition can use: 0 at the first block, 1 at the second,
            // and 4 from the fifth on.
            const int32_t past = int32_t(spectra.size()) - 1 < count - 1 ? int32_t(spectra.size()) - 1 : count - 1;
            // Runs from the oldest block to the newest, because floating-point sums depend on
            // their order. The first product overwrites sum and the later ones add to it, so sum
            // needs no clearing.
            for (int32_t j = past; j >= 0; --j) {
                ctx->submit(j == past ? Orvik_convmult : Orvik_convmultadd, bins, 0.0, sum, spectra[size_t(j)],
                            parts[size_t(j)]);
                // Runs only right after the first product, for partitions whose block lies before
                // the start. After one block these are partitions 1 to 4. A constant block has
                // nothing outside its DC bin, so one multiplication each is enough.
                for (int32_t c = j + 1; j == past && c < count; ++c)
                    ctx->submit(Orvik_mul2addi, 1, 0.0, sum, firstRef, parts[size_t(c)]);
            }
            transform(Orvik_rdfti, sum);
            // Only the first half is valid output; the second half is spoiled by wrap-around.
            y.insert(y.end(), ctx->data(sum), ctx->data(sum) + p);
        }
        for (OrvikBufferRef ref : spectra)
            ctx->release(ref);
        ctx->release(sum);
        ctx->release(firstRef);
        return y;
    };
    // Compares bytes, so even 0.0 and -0.0 differ. The lengths need not match: from the start the
    // run gives 1869 samples and the model 128 + 14 * 128 = 1920, and the common part is compared.
    // An empty result counts as a failure.
    const auto sameBits = [](const std::vector<double>& got, const std::vector<double>& expected) {
        const size_t n = std::min(got.size(), expected.size());
        return n > 0 && std::memcmp(got.data(), expected.data(), n * 8) == 0;
    };
    // The run lengths do not line up with 128, so this also shows that the way input is cut up has
    // no effect on the bits.
    EXPECT_TRUE(sameBits(run(*convolver, x, {100, 37, 300}), model(0))) << "from the start";
    // 443 samples, which is three partitions and 59 samples more, so the restart has to drop a
    // partly filled block.
    const size_t restartAt = 3 * size_t(p) + 59;
    // The output is thrown away; this only fills the convolver with history that the restart must
    // forget.
    run(*convolver, std::vector<double>(x.begin(), x.begin() + std::ptrdiff_t(restartAt)), {64});
    convolver->restart();
    EXPECT_TRUE(sameBits(run(*convolver, std::vector<double>(x.begin() + std::ptrdiff_t(restartAt), x.end()), {1, 255}),
                         model(restartAt)))
        << "after a restart";
    for (OrvikBufferRef ref : parts)
        ctx->release(ref);
    ctx->release(dcSum);
    // The setup goes back to the workspace that lent it, after the last model call that transforms
    // with it.
    COrvikRealDFTWorkspace::get(ctx.get())->releaseSetup(setup);
    convolver.reset();
    unload(filter);
}

TEST_F(CPartitionedConvolverTest, TapsBeyondAHandleOffsetAndAcrossSegments)
{
    // 70000 taps: beyond the 65,535 doubles a buffer handle's offset reaches,
    // and the same filter split over three buffers.
    const int32_t taps = 70000, block = 1024;
    const std::vector<double> h = test::randomDoubles(size_t(taps), 5);
    const std::vector<double> x = test::randomDoubles(size_t(taps + 2 * block), 6);
    // The second set, 30000 + 0 + 39000 + 1000, also puts an empty segment in the middle of the
    // chain.
    for (const std::vector<int32_t>& pieces : {std::vector<int32_t>{}, std::vector<int32_t>{30000, 0, 39000, 1000}}) {
        SCOPED_TRACE(pieces.empty() ? "one buffer" : "four segments");
        auto filter = load(h, pieces);
        auto convolver = plan(*filter, block);
        ASSERT_TRUE(convolver);
        const std::vector<double> y = run(*convolver, x, {4096});
        const double tolerance = 1e-13 * absSum(h);
        // Checks 21 samples, every 97th back from the end. At the last one, 72047, tap 69999 reads
        // x[1024], so the far end of the filter meets real input.
        for (int64_t n = int64_t(y.size()) - 1; n > int64_t(y.size()) - 2000; n -= 97)
            ASSERT_NEAR(y[size_t(n)], double(direct(h, x, block, n)), tolerance) << "sample " << n;
        convolver.reset();
        unload(filter);
    }
}

TEST_F(CPartitionedConvolverTest, OneTapDelaysByTheFirstBlockAndConstantsGiveTheTapSum)
{
    auto one = load({1.0});
    auto delay = plan(*one, 128);
    // The ramp starts at 3 rather than 0 so that the held first sample shows: outputs 0 to 127
    // must be 3, and output 128 is the ramp's first value.
    std::vector<double> ramp(600);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 3.0 + double(i);
    const std::vector<double> delayed = run(*delay, ramp, {100});
    for (size_t n = 0; n < delayed.size(); ++n)
        EXPECT_NEAR(delayed[n], n < 128 ? 3.0 : ramp[n - 128], 1e-12) << n;
    delay.reset();
    unload(one);

    const std::vector<double> h = test::randomDoubles(3000, 9);
    double sum = 0;
    for (double v : h)
        sum += v;
    auto filter = load(h);
    auto convolver = plan(*filter, 64);
    // As the input counts as constant before it starts, the output must be at its final level from
    // the first sample, with no fade-in while the partitions fill.
    const std::vector<double> constant(5000, -0.75);
    const std::vector<double> y = run(*convolver, constant, {700});
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR(y[n], -0.75 * sum, 1e-12) << n;
    convolver.reset();
    unload(filter);
}

TEST_F(CPartitionedConvolverTest, RestartBehavesAsAFreshConvolverFromThatBlock)
{
    const std::vector<double> h = test::randomDoubles(2500, 21);
    const std::vector<double> x = test::randomDoubles(6000, 22);
    auto filter = load(h);
    auto running = plan(*filter, 128);
    // 1777 is 13 * 128 + 113, so the convolver is stopped with a block partly collected. The same
    // samples after the restart go to a new convolver for comparison.
    run(*running, std::vector<double>(x.begin(), x.begin() + 1777), {300});
    running->restart();
    const std::vector<double> rest(x.begin() + 1777, x.end());
    const std::vector<double> restarted = run(*running, rest, {300});
    auto fresh = plan(*filter, 128);
    const std::vector<double> expected = run(*fresh, rest, {300});
    ASSERT_EQ(restarted.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        ASSERT_NEAR(restarted[n], expected[n], 1e-12) << n;
    running.reset();
    fresh.reset();
    unload(filter);
}

// New taps of the same count in a running convolver: from the next block it
// is a fresh convolver of those taps; another count is refused.
TEST_F(CPartitionedConvolverTest, ReloadedTapsRunAsAFreshConvolver)
{
    const std::vector<double> x = test::randomDoubles(6000, 23);
    auto first = load(test::randomDoubles(2500, 24));
    // Split in two pieces while the first filter is whole, so a reload may change how the taps are
    // stored as long as their number stays the same.
    auto second = load(test::randomDoubles(2500, 25), {1000, 1500});
    auto shorter = load(test::randomDoubles(2499, 26));
    auto running = plan(*first, 128);
    run(*running, std::vector<double>(x.begin(), x.begin() + 1777), {300});
    // The refusal comes before the good reload on purpose: it must leave the convolver able to
    // take new taps and go on running.
    EXPECT_FALSE(running->reload(shorter->list));
    ASSERT_TRUE(running->reload(second->list));
    const std::vector<double> rest(x.begin() + 1777, x.end());
    // Both convolvers get the same run lengths, so the taps and history are all that could make
    // them differ.
    const std::vector<double> reloaded = run(*running, rest, {300, 41});
    auto fresh = plan(*second, 128);
    const std::vector<double> expected = run(*fresh, rest, {300, 41});
    ASSERT_EQ(reloaded.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        ASSERT_NEAR(reloaded[n], expected[n], 1e-12) << n;
    running.reset();
    fresh.reset();
    unload(first);
    unload(second);
    unload(shorter);
}

TEST_F(CPartitionedConvolverTest, NoTapsGiveSilenceNeverStaleAudio)
{
    // One piece of length 0, so the list has a segment but no taps.
    auto empty = load({}, {0});
    empty->list.totalTaps = 0;
    auto convolver = plan(*empty, 128);
    ASSERT_TRUE(convolver);
    EXPECT_EQ(convolver->stageCount(), 0);
    const std::vector<double> y = run(*convolver, test::randomDoubles(500, 3), {160});
    // An exact comparison: with no stages to run, the marker values in the output buffer must
    // still be replaced by zeros.
    for (double v : y)
        EXPECT_EQ(v, 0.0);
    convolver.reset();
    unload(empty);
}

TEST_F(CPartitionedConvolverTest, FirstBlockSizesAreKeptToThePlannersRange)
{
    // The exponent is held between 5 and 14 before it is used: 7 gives 2^7 = 128, 4 gives 32 and
    // 15 gives 16384. An exponent of 40 could not be shifted within an int32_t.
    const struct
    {
        int32_t exponent, block;
    } cases[] = {{-3, 32}, {0, 32}, {4, 32}, {5, 32}, {7, 128}, {10, 1024}, {14, 16384}, {15, 16384}, {40, 16384}};
    for (const auto& c : cases)
        EXPECT_EQ(CPartitionedConvolver::firstBlockSize(c.exponent), c.block) << c.exponent;
}

// The block's buffers are checked once per run for all stages: a handle with
// an offset is as good as the block it names, while one naming no buffer, or
// a buffer one double short of the block, is refused and the refusal kept,
// with nothing beyond the buffers read or written.
TEST_F(CPartitionedConvolverTest, BlocksTheirBuffersDoNotHoldAreRefused)
{
    auto filter = load(test::randomDoubles(1500, 9)); // two stages
    constexpr int32_t n = 300;
    const std::vector<double> input = test::randomDoubles(n, 10);
    std::vector<double> expected;
    {
        // The reference goes through a run of the same length, so the accepted rows can be
        // compared with it byte for byte.
        auto reference = plan(*filter, 128);
        ASSERT_GE(reference->stageCount(), 2);
        expected = run(*reference, input, {n});
    }
    // A short buffer is the last n - 1 doubles of its slot's block (a slot
    // keeps the largest block it ever had).
    const struct
    {
        const char* what;
        int32_t inOffset, outOffset;
        bool inShort, outShort, inFreed, outFreed, refused;
    } cases[] = {
        {"whole blocks", 0, 0, false, false, false, false, false},
        {"offset handles", 3, 5, false, false, false, false, false},
        {"input one short", 0, 0, true, false, false, false, true},
        {"output one short", 0, 0, false, true, false, false, true},
        {"input freed", 0, 0, false, false, true, false, true},
        {"output freed", 0, 0, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto convolver = plan(*filter, 128);
        const OrvikBufferRef in = ctx->allocDoubles(n + c.inOffset), out = ctx->allocDoubles(n + c.outOffset);
        // The capacity is in bytes. For a short buffer the handle is moved so that n - 1 doubles
        // remain after it: with room for 512 doubles it starts at 512 - 299 = 213.
        const auto offset = [&](OrvikBufferRef ref, int32_t wanted, bool shortOne) {
            return shortOne ? ctx->capacity(ref) / 8 - (n - 1) : wanted;
        };
        const int32_t inOffset = offset(in, c.inOffset, c.inShort), outOffset = offset(out, c.outOffset, c.outShort);
        std::memcpy(ctx->data(in) + inOffset, input.data(), size_t(c.inShort ? n - 1 : n) * 8);
        // Fills the whole buffer, not just the n doubles of the run, so that a write before the
        // offset can be seen.
        for (int32_t i = 0; i < ctx->capacity(out) / 8; ++i)
            ctx->data(out)[i] = 12345.0;
        // Released before the run but after the data was written, so that the convolver gets a
        // handle whose buffer is gone.
        if (c.inFreed)
            ctx->release(in);
        if (c.outFreed)
            ctx->release(out);
        convolver->run(orvikAdvance(in, inOffset), orvikAdvance(out, outOffset), n);
        if (c.refused) {
            EXPECT_NE(failureText(), "");
        } else {
            EXPECT_EQ(failureText(), "");
            EXPECT_EQ(std::memcmp(ctx->data(out) + outOffset, expected.data(), size_t(n) * 8), 0);
            for (int32_t i = 0; i < outOffset; ++i)
                EXPECT_EQ(ctx->data(out)[i], 12345.0) << i; // nothing before the offset
        }
        // A buffer freed before the run must not be released a second time.
        if (!c.inFreed)
            ctx->release(in);
        if (!c.outFreed)
            ctx->release(out);
    }
    // Whole blocks one double short of the run.
    for (const bool inputShort : {true, false}) {
        SCOPED_TRACE(inputShort ? "input block one short" : "output block one short");
        auto convolver = plan(*filter, 128);
        constexpr int32_t length = 2000;
        const OrvikBufferRef in = ctx->allocDoubles(inputShort ? length - 1 : length + 100);
        const OrvikBufferRef out = ctx->allocDoubles(inputShort ? length + 100 : length - 1);
        // The row is worth something only if the buffer really is one double short. A slot that
        // kept a larger block from earlier would hold the run, and nothing would be refused.
        ASSERT_EQ(ctx->capacity(inputShort ? in : out), (length - 1) * 8);
        std::memset(ctx->data(in), 0, size_t(ctx->capacity(in)));
        convolver->run(in, out, length);
        EXPECT_NE(failureText(), "");
        ctx->release(in);
        ctx->release(out);
    }
    unload(filter);
}

TEST_F(CPartitionedConvolverTest, RefusesWhatItCannotRunAndReturnsEveryBuffer)
{
    auto filter = load(test::randomDoubles(300, 1));
    // Taken after the filter is loaded, so the filter's own buffer is part of the baseline and
    // every refused plan has to come back to this number.
    const int32_t inUse = ctx->buffersInUse();
    CPartitionedConvolver* made = nullptr;
    // 16 and 32768 lie just outside the range of 32 to 16384, and 100 is inside it but not a power
    // of two. The result pointer must stay null each time.
    for (int32_t block : {0, 16, 100, 32768}) {
        EXPECT_NE(takeMessage(CPartitionedConvolver::plan(made, ctx.get(), block, 1, filter->list)), "") << block;
        EXPECT_EQ(made, nullptr);
    }
    EXPECT_NE(takeMessage(CPartitionedConvolver::plan(made, nullptr, 128, 1, filter->list)), "");
    // Taps claimed beyond their buffer, and more taps than a convolution takes.
    ConvolverSegment tooLong = filter->segments[0];
    // The filter has 300 taps in its buffer, so the last claimed one is not there.
    tooLong.taps = 301;
    EXPECT_NE(takeMessage(CPartitionedConvolver::plan(made, ctx.get(), 128, 1, {301, &tooLong})), "");
    // This buffer does hold all the taps it claims, so the refusal can come only from the limit on
    // the tap count.
    const OrvikBufferRef huge = ctx->allocDoubles(CPartitionedConvolver::kMaxTaps + 1);
    ConvolverSegment hugeSegment{huge, CPartitionedConvolver::kMaxTaps + 1, nullptr};
    EXPECT_NE(takeMessage(CPartitionedConvolver::plan(made, ctx.get(), 128, 1, {hugeSegment.taps, &hugeSegment})),
              "");
    ctx->release(huge);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(ctx->buffersInUse(), inUse);

    // A built convolver gives back all it took but the pooled transforms.
    { auto warm = plan(*filter, 128); }
    // The first build may leave transforms in the pool, so the count is taken after it. The second
    // build finds them there and must leave the number unchanged.
    const int32_t afterFirst = ctx->buffersInUse();
    { auto again = plan(*filter, 128); }
    EXPECT_EQ(ctx->buffersInUse(), afterFirst);
    unload(filter);
}

TEST_F(CPartitionedConvolverTest, ExhaustedBuffersGiveAnErrorNotACrash)
{
    auto filter = load(test::randomDoubles(5000, 2));
    // Take every free slot but a few.
    std::vector<OrvikBufferRef> hog;
    // Stops with six slots free, too few for this filter's plan, so planning fails for want of
    // buffers while its arguments are good.
    while (ctx->buffersInUse() < COrvikContext::kSlotCount - 6)
        hog.push_back(ctx->allocDoubles(1));
    CPartitionedConvolver* made = nullptr;
    EXPECT_NE(takeMessage(CPartitionedConvolver::plan(made, ctx.get(), 128, 1, filter->list)), "");
    EXPECT_EQ(made, nullptr);
    EXPECT_NE(failureText(), ""); // the context's own note of the refusal
    for (OrvikBufferRef ref : hog)
        ctx->release(ref);
    unload(filter);
}

} // namespace
} // namespace zyn
