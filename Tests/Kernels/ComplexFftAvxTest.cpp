#include "Kernels/BitReverseTables.h"
#include "Kernels/BitReverse_sse2.h"
#include "Kernels/ComplexFft_avx.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/ComplexFftTables.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// The AVX class's complex FFT in its four-lane working layout, called
// directly: the whole transform from 32 to 131072 values (the chunked passes
// from 2048 on, ending at spans 512 and 256 for 2048 and 8192) and the block
// transform of the large orders, which must give the whole transform's bits
// in its two output forms.

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::randomDoubles;

struct AvxDirection
{
    const char* name;
    int sign;
    void (*whole)(const double*, double*, int64_t, const double*, const int32_t*, uint8_t*);
    void (*block)(double*, int64_t, const double*, uint8_t*, int32_t);
};

const AvxDirection kAvxDirections[] = {
    {"forward", -1, complexFftForward_avx, complexFftBlockForward_avx},
    {"inverse", 1, complexFftInverse_avx, complexFftBlockInverse_avx},
};

// Each pass adds at most a few units of rounding relative to the largest bin:
// 2e-16 per order of two bounds it with room for the radix-8 passes.
TEST(ComplexFftAvx, WholeTransformAgainstTheDftInPlaceAndAtEveryOffset)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    for (int32_t m = 5; m <= 17; ++m) {
        const int64_t n = int64_t(1) << m;
        const size_t bytes = size_t(n) * 16;
        test::ComplexFftTables tables(m, buildComplexTwiddles_avx);
        const auto input = randomDoubles(size_t(2 * n), 170 + m);
        for (const AvxDirection& dir : kAvxDirections) {
            // Apart into an aligned destination: the work buffer is not touched.
            GuardedBuffer src(bytes), dst(bytes), work(bytes);
            std::memcpy(src.data(), input.data(), bytes);
            dir.whole(src.doubles(), dst.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                      work.data());
            EXPECT_LT(test::spreadBinError(dst.doubles(), input.data(), n, dir.sign), 2e-16 * m)
                << dir.name << " m " << m;
            ASSERT_EQ(std::memcmp(src.data(), input.data(), bytes), 0) << "source written, m " << m;
            for (size_t i = 0; i < bytes; ++i)
                ASSERT_EQ(work.data()[i], GuardedBuffer::kFill) << "work touched, m " << m;
            // In place and into destinations off a 32-byte boundary: the same
            // bits, through the work buffer.
            for (size_t offset : {0, 8, 16, 24}) {
                GuardedBuffer inPlace(bytes, offset), moved(bytes, offset == 0 ? 8 : offset), work2(bytes);
                std::memcpy(inPlace.data(), input.data(), bytes);
                dir.whole(inPlace.doubles(), inPlace.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                          work2.data());
                dir.whole(src.doubles(), moved.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                          work2.data());
                ASSERT_EQ(std::memcmp(inPlace.data(), dst.data(), bytes), 0) << "in place, m " << m << " +" << offset;
                ASSERT_EQ(std::memcmp(moved.data(), dst.data(), bytes), 0) << "moved, m " << m << " +" << offset;
                ASSERT_TRUE(inPlace.guardsIntact() && moved.guardsIntact() && work2.guardsIntact());
            }
        }
    }
}

// The block transform of the bit-reversed input, at the block orders of the
// large-order path: interleaved, in two-lane split blocks (re0 re1 im0 im1)
// or in the four-lane ones (re0 .. re3 im0 .. im3) that the class's column
// passes read, aligned or 8, 16 or 24 bytes off; only an unaligned block uses
// the work buffer.
TEST(ComplexFftAvx, BlockTransformGivesTheWholeTransformsBits)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    for (int32_t m : {11, 14, 17}) {
        const int64_t n = int64_t(1) << m;
        const size_t bytes = size_t(n) * 16;
        test::ComplexFftTables tables(m, buildComplexTwiddles_avx);
        const auto input = randomDoubles(size_t(2 * n), 270 + m);
        for (const AvxDirection& dir : kAvxDirections) {
            GuardedBuffer whole(bytes), work(bytes);
            dir.whole(input.data(), whole.doubles(), n, tables.twiddles.doubles(), tables.bitReverse.data(),
                      work.data());
            for (size_t offset : {0, 8, 16, 24}) {
                for (int32_t last : {kBlockLastInterleaved, kBlockLastPairs, kBlockLastQuads}) {
                    GuardedBuffer block(bytes, offset), blockWork(bytes);
                    bitReverseCopy_sse2(input.data(), block.doubles(), n, tables.bitReverse.data());
                    dir.block(block.doubles(), n, tables.twiddles.doubles(), blockWork.data(), last);
                    const double* got = block.doubles();
                    for (int64_t p = 0; p < n; p += 4) {
                        const double* w = whole.doubles() + 2 * p;
                        const double interleaved[8] = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
                        const double pairs[8] = {w[0], w[2], w[1], w[3], w[4], w[6], w[5], w[7]};
                        const double quads[8] = {w[0], w[2], w[4], w[6], w[1], w[3], w[5], w[7]};
                        const double* want = last == kBlockLastInterleaved ? interleaved
                                             : last == kBlockLastPairs     ? pairs
                                                                           : quads;
                        ASSERT_EQ(std::memcmp(got + 2 * p, want, 64), 0)
                            << dir.name << " m " << m << " last " << last << " +" << offset << " at " << p;
                    }
                    bool workUntouched = true;
                    for (size_t i = 0; i < bytes && workUntouched; ++i)
                        workUntouched = blockWork.data()[i] == GuardedBuffer::kFill;
                    EXPECT_EQ(workUntouched, offset == 0) << "m " << m << " +" << offset;
                    ASSERT_TRUE(block.guardsIntact() && blockWork.guardsIntact());
                }
            }
        }
    }
}

} // namespace
} // namespace zyn
