#include "Kernels/BitReverseTables.h"
#include "Kernels/BitReverse_sse2.h"
#include "Kernels/ComplexFft_sse41.h"
#include "Kernels/ComplexFft_ssse3.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Tests/Kernels/ComplexFftTables.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The SSE4.1 class's complex FFT in its two-lane working layout, called
// directly: the whole transform at every length the real transforms pass
// (64 to 65536 values; the line-by-line first pass and the leading passes
// tile by tile from 4096 on), and the block transform of the large orders.
// Both run the SSSE3 class's pass plan, tables and butterflies in another
// order of work, so they must give its bits.

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::randomDoubles;

using WholeFft = void (*)(const double*, double*, int64_t, const double*, const int32_t*, uint8_t*);
using BlockFft = void (*)(double*, int64_t, const double*, uint8_t*, int32_t);

struct Sse41Direction
{
    const char* name;
    int sign;
    WholeFft whole;
    WholeFft shared;
    BlockFft block;
    BlockFft sharedBlock;
};

const Sse41Direction kSse41Directions[] = {
    {"forward", -1, complexFftForward_sse41, complexFftForward_ssse3, complexFftBlockForward_sse41,
     complexFftBlockForward_ssse3},
    {"inverse", 1, complexFftInverse_sse41, complexFftInverse_ssse3, complexFftBlockInverse_sse41,
     complexFftBlockInverse_ssse3},
};

bool untouched(GuardedBuffer& buffer)
{
    for (size_t i = 0; i < buffer.size(); ++i)
        if (buffer.data()[i] != GuardedBuffer::kFill)
            return false;
    return true;
}

// Each radix-8 or radix-4 pass adds at most a few units of rounding relative
// to the largest bin: 2e-16 per order of two bounds it with room.
TEST(ComplexFftSse41, WholeTransformGivesTheSharedBitsInPlaceAndOffABoundary)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    for (int32_t m = 6; m <= 16; ++m) {
        const int64_t n = int64_t(1) << m;
        const size_t bytes = size_t(n) * 16;
        test::ComplexFftTables tables(m, buildComplexTwiddles_ssse3);
        const double* tw = tables.twiddles.doubles();
        const int32_t* rev = tables.bitReverse.data();
        const auto input = randomDoubles(size_t(2 * n), 410 + m);
        for (const Sse41Direction& dir : kSse41Directions) {
            // Apart into an aligned destination: the work buffer is not touched
            // and the source is not written.
            GuardedBuffer src(bytes), dst(bytes), work(bytes), shared(bytes), sharedWork(bytes);
            std::memcpy(src.data(), input.data(), bytes);
            dir.whole(src.doubles(), dst.doubles(), n, tw, rev, work.data());
            dir.shared(input.data(), shared.doubles(), n, tw, rev, sharedWork.data());
            ASSERT_EQ(std::memcmp(dst.data(), shared.data(), bytes), 0) << dir.name << " m " << m;
            EXPECT_LT(test::spreadBinError(dst.doubles(), input.data(), n, dir.sign), 2e-16 * m)
                << dir.name << " m " << m;
            ASSERT_EQ(std::memcmp(src.data(), input.data(), bytes), 0) << "source written, m " << m;
            ASSERT_TRUE(untouched(work)) << "work touched, m " << m;
            // In place, and into a destination 8 bytes off: through the work
            // buffer, the same bits. A source 8 bytes off into an aligned
            // destination: unaligned reads, the same bits.
            for (size_t offset : {0, 8}) {
                GuardedBuffer inPlace(bytes, offset), moved(bytes, 8), work2(bytes);
                std::memcpy(inPlace.data(), input.data(), bytes);
                dir.whole(inPlace.doubles(), inPlace.doubles(), n, tw, rev, work2.data());
                dir.whole(src.doubles(), moved.doubles(), n, tw, rev, work2.data());
                ASSERT_EQ(std::memcmp(inPlace.data(), dst.data(), bytes), 0) << "in place, m " << m << " +" << offset;
                ASSERT_EQ(std::memcmp(moved.data(), dst.data(), bytes), 0) << "moved, m " << m;
                ASSERT_TRUE(inPlace.guardsIntact() && moved.guardsIntact() && work2.guardsIntact());
            }
            GuardedBuffer shiftedSrc(bytes, 8), apart(bytes);
            std::memcpy(shiftedSrc.data(), input.data(), bytes);
            dir.whole(shiftedSrc.doubles(), apart.doubles(), n, tw, rev, nullptr);
            ASSERT_EQ(std::memcmp(apart.data(), dst.data(), bytes), 0) << "source off a boundary, m " << m;
        }
    }
}

// A forward and an inverse transform give n times the input; impulses give
// the exact ones and the roots of unity.
TEST(ComplexFftSse41, RoundTripAndImpulses)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    for (int32_t m : {6, 11, 16}) {
        const int64_t n = int64_t(1) << m;
        const size_t bytes = size_t(n) * 16;
        test::ComplexFftTables tables(m, buildComplexTwiddles_ssse3);
        const double* tw = tables.twiddles.doubles();
        const int32_t* rev = tables.bitReverse.data();
        const auto input = randomDoubles(size_t(2 * n), 510 + m);
        GuardedBuffer data(bytes), work(bytes);
        std::memcpy(data.data(), input.data(), bytes);
        complexFftForward_sse41(data.doubles(), data.doubles(), n, tw, rev, work.data());
        complexFftInverse_sse41(data.doubles(), data.doubles(), n, tw, rev, work.data());
        double worst = 0;
        for (int64_t i = 0; i < 2 * n; ++i)
            worst = std::max(worst, std::abs(data.doubles()[i] / double(n) - input[size_t(i)]));
        EXPECT_LT(worst, 4e-16 * m) << "m " << m;

        for (const Sse41Direction& dir : kSse41Directions) {
            for (int64_t at : {int64_t(0), int64_t(1)}) {
                std::vector<double> impulse(size_t(2 * n), 0.0);
                impulse[size_t(2 * at)] = 1.0;
                dir.whole(impulse.data(), data.doubles(), n, tw, rev, work.data());
                for (int64_t k = 0; k < n; ++k) {
                    const double angle = dir.sign * 2 * 3.14159265358979323846 * double(at * k % n) / double(n);
                    ASSERT_NEAR(data.doubles()[2 * k], std::cos(angle), 4e-15) << dir.name << " m " << m << " k " << k;
                    ASSERT_NEAR(data.doubles()[2 * k + 1], std::sin(angle), 4e-15) << dir.name << " m " << m;
                    if (at == 0) {
                        ASSERT_TRUE(data.doubles()[2 * k] == 1.0 && data.doubles()[2 * k + 1] == 0.0);
                    }
                }
            }
        }
    }
}

// The block transform of the bit-reversed input at the block orders of the
// large-order path (11 to 16) and a short one: the whole transform's bits,
// interleaved (last 1) or in two-lane split blocks (re0 re1 im0 im1), aligned
// or 8 bytes off, and the SSSE3 block's bits; only an unaligned block uses the
// work buffer.
TEST(ComplexFftSse41, BlockTransformGivesTheWholeTransformsBits)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(4);
    for (int32_t m : {7, 11, 12, 16}) {
        const int64_t n = int64_t(1) << m;
        const size_t bytes = size_t(n) * 16;
        test::ComplexFftTables tables(m, buildComplexTwiddles_ssse3);
        const double* tw = tables.twiddles.doubles();
        const auto input = randomDoubles(size_t(2 * n), 610 + m);
        for (const Sse41Direction& dir : kSse41Directions) {
            GuardedBuffer whole(bytes), work(bytes);
            dir.whole(input.data(), whole.doubles(), n, tw, tables.bitReverse.data(), work.data());
            for (size_t offset : {0, 8}) {
                for (int32_t last : {1, 0}) {
                    GuardedBuffer block(bytes, offset), blockWork(bytes), shared(bytes, offset), sharedWork(bytes);
                    bitReverseCopy_sse2(input.data(), block.doubles(), n, tables.bitReverse.data());
                    std::memcpy(shared.data(), block.data(), bytes);
                    dir.block(block.doubles(), n, tw, blockWork.data(), last);
                    dir.sharedBlock(shared.doubles(), n, tw, sharedWork.data(), last);
                    ASSERT_EQ(std::memcmp(block.data(), shared.data(), bytes), 0)
                        << dir.name << " m " << m << " last " << last << " +" << offset;
                    const double* got = block.doubles();
                    for (int64_t p = 0; p < n; p += 2) {
                        const double* w = whole.doubles() + 2 * p;
                        const double interleaved[4] = {w[0], w[1], w[2], w[3]};
                        const double pairs[4] = {w[0], w[2], w[1], w[3]};
                        ASSERT_EQ(std::memcmp(got + 2 * p, last == 1 ? interleaved : pairs, 32), 0)
                            << dir.name << " m " << m << " last " << last << " +" << offset << " at " << p;
                    }
                    EXPECT_EQ(untouched(blockWork), offset == 0) << "m " << m << " +" << offset;
                    ASSERT_TRUE(block.guardsIntact() && blockWork.guardsIntact());
                }
            }
        }
    }
}

} // namespace
} // namespace zyn
