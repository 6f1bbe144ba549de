/*
 * Checks the SSE2 complex FFT kernels in both directions, first against a long-double DFT and then
 * against each other. The test loops take a sign, a whole transform and a block transform together
 * from kDirections, so both directions run the same checks. The aligned out-of-place result is
 * held to the DFT within a tolerance and then becomes the reference that the in-place, offset and
 * block results must match byte for byte. Small fixed cases follow: eight points without tables,
 * an impulse and a single tone.
 */
#include "Kernels/BitReverseTables.h"
#include "Kernels/BitReverse_sse2.h"
#include "Kernels/ComplexFft_sse2.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Tests/Kernels/ComplexFftTables.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::naiveComplexBin;
using test::randomDoubles;

// Bins checked against the long-double DFT: all of them for small n, a spread
// of them above.
std::vector<int64_t> checkedBins(int64_t n)
{
    std::vector<int64_t> bins;
    // For n = 2048 the step is 2048 / 61 + 1 = 34, giving bins 0, 34, ..., 2040. About 60 direct
    // sums of n terms keep the long lengths affordable.
    const int64_t step = n <= 1024 ? 1 : n / 61 + 1;
    for (int64_t k = 0; k < n; k += step)
        bins.push_back(k);
    // A step above 1 can stop short of the end, as 2040 does before 2047. With step 1 the last bin
    // is listed twice, which changes no maximum.
    bins.push_back(n - 1);
    return bins;
}

// The error is relative to the largest reference modulus among the checked bins, so a bin that
// nearly cancels is not judged by its own small size. At least one checked bin must be nonzero: a
// peak of 0 gives 0 / 0, a NaN that fails EXPECT_LT.
double maxBinError(const double* out, const double* in, int64_t n, int sign)
{
    long double peak = 0, err = 0;
    for (int64_t k : checkedBins(n)) {
        const auto ref = naiveComplexBin(in, n, k, sign);
        peak = std::max(peak, std::abs(ref));
        err = std::max(err, std::abs(ref - test::LComplex(out[2 * k], out[2 * k + 1])));
    }
    return double(err / peak);
}

using Whole = void (*)(const double*, double*, int64_t, const double*, const int32_t*, uint8_t*);
using Block = void (*)(double*, int64_t, const double*, uint8_t*, int32_t);

struct Direction
{
    // Sign of the exponent, handed to naiveComplexBin; it has to agree with the two kernels beside
    // it.
    int sign;
    Whole whole;
    Block block;
};

const Direction kDirections[] = {
    {-1, complexFftForward_sse2, complexFftBlockForward_sse2},
    {1, complexFftInverse_sse2, complexFftBlockInverse_sse2},
};

TEST(ComplexFft, WholeTransformsAgainstNaiveDft)
{
    for (int32_t m = 4; m <= 14; ++m) {
        const int64_t n = int64_t(1) << m;
        const size_t bytes = size_t(n) * 16;
        test::ComplexFftTables tables(m, buildComplexTwiddles_sse2);
        const auto input = randomDoubles(2 * n, 40 + m);
        for (const Direction& dir : kDirections) {
            // Out of place into an aligned destination: the work area stays as it was.
            GuardedBuffer src(bytes), dst(bytes), work(bytes);
            std::memcpy(src.data(), input.data(), bytes);
            dir.whole(src.doubles(), dst.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                      work.data());
            // The bound grows with m, the base-2 logarithm of the length: 4e-15 for 16 points,
            // 1.4e-14 for 16384.
            EXPECT_LT(maxBinError(dst.doubles(), input.data(), n, dir.sign), 1e-15 * m) << "m " << m;
            EXPECT_EQ(std::memcmp(src.data(), input.data(), bytes), 0) << "source unchanged";
            // Relies on a new GuardedBuffer holding kFill in its whole payload.
            for (size_t i = 0; i < bytes; ++i)
                ASSERT_EQ(work.data()[i], GuardedBuffer::kFill) << "work touched, m " << m;
            ASSERT_TRUE(dst.guardsIntact());

            // In place, and into a destination 8 bytes off a 16-byte boundary:
            // the same values, through the work area.
            GuardedBuffer inPlace(bytes), offset(bytes, 8), work2(bytes);
            std::memcpy(inPlace.data(), input.data(), bytes);
            dir.whole(inPlace.doubles(), inPlace.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                      work2.data());
            EXPECT_EQ(std::memcmp(inPlace.data(), dst.data(), bytes), 0) << "in place, m " << m;
            // work2 still holds what the in-place call left there, so the result must not depend
            // on the work area's earlier contents.
            dir.whole(src.doubles(), offset.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                      work2.data());
            EXPECT_EQ(std::memcmp(offset.data(), dst.data(), bytes), 0) << "offset, m " << m;
            ASSERT_TRUE(inPlace.guardsIntact() && offset.guardsIntact() && work2.guardsIntact());

            // The block transform of the bit-reversed input gives the same
            // bits, interleaved or pair-split, aligned or not.
            for (size_t blockOffset : {0, 8}) {
                for (int32_t last : {1, 0}) {
                    GuardedBuffer block(bytes, blockOffset), work3(bytes);
                    bitReverseCopy_sse2(input.data(), block.doubles(), n, tables.bitReverse.data());
                    dir.block(block.doubles(), n, tables.twiddles.doubles(), work3.data(), last);
                    const double* got = block.doubles();
                    const double* want = dst.doubles();
                    for (int64_t p = 0; p < n; p += 2) {
                        // Two complex values, 32 bytes, per step: last == 1 expects re0 im0 re1
                        // im1, last == 0 expects re0 re1 im0 im1.
                        const double* w = want + 2 * p;
                        const double expected[4] = {w[0], w[1], w[2], w[3]};
                        const double pairSplit[4] = {w[0], w[2], w[1], w[3]};
                        ASSERT_EQ(std::memcmp(got + 2 * p, last == 1 ? expected : pairSplit, 32), 0)
                            << "block m " << m << " last " << last << " offset " << blockOffset;
                    }
                    ASSERT_TRUE(block.guardsIntact() && work3.guardsIntact());
                }
            }
        }
    }
}

TEST(ComplexFft, EightPointsReadNoTableAndNoWork)
{
    const auto input = randomDoubles(16, 7);
    for (const Direction& dir : kDirections) {
        double out[16];
        // With null for both tables and the work area, an access through one of them would fault
        // instead of passing unnoticed.
        dir.whole(input.data(), out, 8, nullptr, nullptr, nullptr);
        EXPECT_LT(maxBinError(out, input.data(), 8, dir.sign), 1e-16);
    }
}

TEST(ComplexFft, ImpulseAndTone)
{
    const int32_t m = 9;
    const int64_t n = int64_t(1) << m;
    test::ComplexFftTables tables(m, buildComplexTwiddles_sse2);
    std::vector<double> work(2 * n), out(2 * n), impulse(2 * n, 0.0), tone(2 * n);
    impulse[0] = 1.0;
    // The tone is exp(+2 pi i j / n). The forward exponent cancels it at bin 1 and the inverse one
    // at bin n - 1, where the n unit terms add up to n = 512; no 1/n scaling is expected in either
    // direction.
    for (int64_t j = 0; j < n; ++j) {
        tone[2 * j] = std::cos(2.0 * test::kPi * double(j) / double(n));
        tone[2 * j + 1] = std::sin(2.0 * test::kPi * double(j) / double(n));
    }
    for (const Direction& dir : kDirections) {
        auto* w = reinterpret_cast<uint8_t*>(work.data());
        dir.whole(impulse.data(), out.data(), n, tables.twiddles.doubles(), tables.bitReverse.data(), w);
        // Exact comparison works because the other inputs are zero, so no rounding occurs.
        // ASSERT_EQ compares values, so a negative zero passes too.
        for (int64_t k = 0; k < n; ++k) {
            ASSERT_EQ(out[2 * k], 1.0);
            ASSERT_EQ(out[2 * k + 1], 0.0);
        }
        dir.whole(tone.data(), out.data(), n, tables.twiddles.doubles(), tables.bitReverse.data(), w);
        const int64_t peak = dir.sign < 0 ? 1 : n - 1;
        for (int64_t k = 0; k < n; ++k) {
            ASSERT_NEAR(out[2 * k], k == peak ? double(n) : 0.0, 1e-12) << k;
            ASSERT_NEAR(out[2 * k + 1], 0.0, 1e-12) << k;
        }
    }
}

} // namespace
} // namespace zyn
