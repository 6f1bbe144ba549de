#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/KernelMemory.h"
#include "Kernels/VectorUtils_avx.h"
#include "Kernels/VectorUtils_movbe.h"
#include "Kernels/VectorUtils_sse2.h"
#include "Kernels/VectorUtils_sse41.h"
#include "Kernels/VectorUtils_ssse3.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// The memory kernels of the SSSE3, SSSE3-with-MOVBE, SSE4.1 and AVX classes: checks,
// scaling, and fills and copies that touch exactly their bytes on both sides
// of every size and cache threshold.

namespace zyn {
namespace {

using test::bitsOf;
using test::GuardedBuffer;

struct MemoryClass
{
    int32_t index;
    KernelStatus (*scale)(double, double*, int32_t);
    KernelStatus (*zeroFillDoubles)(double*, int32_t);
    void* (*zeroFillBytes)(void*, int32_t);
    KernelStatus (*zeroFillBytesChecked)(void*, int32_t);
    KernelStatus (*checkedBlockCopy)(const void*, void*, int32_t);
    void* (*blockCopy)(const void*, void*, int32_t);
};

const MemoryClass kMemoryClasses[] = {
    {2, scaleVector_ssse3, zeroFillDoubles_ssse3, zeroFillBytes_ssse3, zeroFillBytesChecked_ssse3,
     checkedBlockCopy_ssse3, blockCopy_ssse3},
    {3, scaleVector_movbe, zeroFillDoubles_movbe, zeroFillBytes_movbe, zeroFillBytesChecked_movbe,
     checkedBlockCopy_movbe, blockCopy_movbe},
    {4, scaleVector_sse41, zeroFillDoubles_sse41, zeroFillBytes_sse41, zeroFillBytesChecked_sse41,
     checkedBlockCopy_sse41, blockCopy_sse41},
    {5, scaleVector_avx, zeroFillDoubles_avx, zeroFillBytes_avx, zeroFillBytesChecked_avx, checkedBlockCopy_avx,
     blockCopy_avx},
};

using test::CCacheProbe;

// Leaf-2 descriptors of the sizes the thresholds need; 0 names none.
constexpr uint8_t kNoCache = 0x00;
constexpr uint8_t kCache256K = 0x7A;
constexpr uint8_t kCache512K = 0x43;
constexpr uint8_t kCache1M = 0x44;
constexpr uint8_t kCache2M = 0x45;
constexpr uint8_t kCache4M = 0x46;

class MemoryKernels : public ::testing::TestWithParam<MemoryClass>
{
};

TEST_P(MemoryKernels, ChecksReportNullBeforeLengthAndWriteNothing)
{
    const MemoryClass c = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(c.index);
    double data[4] = {1, 2, 3, 4};
    EXPECT_EQ(c.scale(2.0, nullptr, 0), kernelErrNullPointer);
    EXPECT_EQ(c.scale(2.0, data, 0), kernelErrLength);
    EXPECT_EQ(c.scale(2.0, data, -1), kernelErrLength);
    EXPECT_EQ(c.zeroFillDoubles(nullptr, -1), kernelErrNullPointer);
    EXPECT_EQ(c.zeroFillDoubles(data, 0), kernelErrLength);
    EXPECT_EQ(c.zeroFillDoubles(data, INT32_MIN), kernelErrLength);
    // Byte counts that do not fit 32 bits are refused, not wrapped: the
    // buffer is far shorter than the count, and nothing may be written.
    EXPECT_EQ(c.zeroFillDoubles(data, INT32_MAX / 8 + 1), kernelErrLength);
    EXPECT_EQ(c.zeroFillDoubles(data, INT32_MAX), kernelErrLength);
    EXPECT_EQ(c.scale(0.0, data, int32_t(1) << 28), kernelErrLength);
    EXPECT_EQ(c.zeroFillBytesChecked(nullptr, 0), kernelErrNullPointer);
    EXPECT_EQ(c.zeroFillBytesChecked(data, 0), kernelErrLength);
    EXPECT_EQ(c.zeroFillBytesChecked(data, -3), kernelErrLength);
    EXPECT_EQ(c.checkedBlockCopy(nullptr, data, 0), kernelErrNullPointer);
    EXPECT_EQ(c.checkedBlockCopy(data, nullptr, 4), kernelErrNullPointer);
    EXPECT_EQ(c.checkedBlockCopy(data + 2, data, 0), kernelErrLength);
    EXPECT_EQ(c.checkedBlockCopy(data + 2, data, -16), kernelErrLength);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data[i], 1.0 + i);
}

// Factor 1 keeps every bit, factor 0 of either sign writes +0.0, NaN turns
// everything into NaN; any other factor multiplies as the baseline does.
TEST_P(MemoryKernels, ScalingSpecialFactorsAndTheBaselinesBits)
{
    const MemoryClass c = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(c.index);
    const double nan = std::bit_cast<double>(uint64_t(0x7FF8000000000ABCull));
    const std::vector<double> special = {-0.0, nan, 1.5, -7.25, std::numeric_limits<double>::infinity(), 3e-310};
    std::vector<double> v = special;
    ASSERT_EQ(c.scale(1.0, v.data(), int32_t(v.size())), kernelOk);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(bitsOf(v[i]), bitsOf(special[i])) << i;
    for (double zero : {0.0, -0.0}) {
        v = special;
        ASSERT_EQ(c.scale(zero, v.data(), int32_t(v.size())), kernelOk);
        for (double x : v)
            EXPECT_EQ(bitsOf(x), bitsOf(0.0));
    }
    v = special;
    ASSERT_EQ(c.scale(nan, v.data(), int32_t(v.size())), kernelOk);
    for (double x : v)
        EXPECT_TRUE(std::isnan(x));

    for (int32_t count : {1, 2, 3, 4, 5, 7, 9, 33, 1000}) {
        for (size_t offset : {0, 8, 16, 24}) {
            const auto x = test::randomDoubles(size_t(count), 5 + count);
            GuardedBuffer mine(size_t(count) * 8, offset), base(size_t(count) * 8, offset);
            std::memcpy(mine.data(), x.data(), x.size() * 8);
            std::memcpy(base.data(), x.data(), x.size() * 8);
            ASSERT_EQ(c.scale(-0.3, mine.doubles(), count), kernelOk);
            ASSERT_EQ(scaleVector_sse2(-0.3, base.doubles(), count), kernelOk);
            ASSERT_EQ(std::memcmp(mine.data(), base.data(), x.size() * 8), 0) << count << " " << offset;
            ASSERT_TRUE(mine.guardsIntact());
        }
    }
}

// A source and a destination area inside bigger guarded buffers filled with
// patterns: after the call the destination must hold exactly the expected
// bytes in the range and its pattern everywhere else.
void expectCopy(const MemoryClass& c, int32_t count, size_t srcOffset, size_t dstOffset)
{
    const size_t span = size_t(count) + 64;
    GuardedBuffer src(span), dst(span);
    for (size_t i = 0; i < span; ++i) {
        src.data()[i] = uint8_t(i * 7 + 3);
        dst.data()[i] = uint8_t(0xC3 ^ i);
    }
    ASSERT_EQ(c.checkedBlockCopy(src.data() + srcOffset, dst.data() + dstOffset, count), kernelOk);
    for (size_t i = 0; i < span; ++i) {
        const bool inside = i >= dstOffset && i < dstOffset + size_t(count);
        const uint8_t want = inside ? uint8_t((i - dstOffset + srcOffset) * 7 + 3) : uint8_t(0xC3 ^ i);
        ASSERT_EQ(dst.data()[i], want) << "count " << count << " offsets " << srcOffset << "/" << dstOffset
                                       << " byte " << i;
    }
    ASSERT_TRUE(src.guardsIntact() && dst.guardsIntact());
}

void expectZeroFill(const MemoryClass& c, int32_t count, size_t offset)
{
    const size_t span = size_t(count) + 80;
    GuardedBuffer dst(span);
    for (size_t i = 0; i < span; ++i)
        dst.data()[i] = uint8_t(0x5A ^ i);
    ASSERT_EQ(c.zeroFillBytesChecked(dst.data() + offset, count), kernelOk);
    for (size_t i = 0; i < span; ++i) {
        const bool inside = i >= offset && i < offset + size_t(count);
        ASSERT_EQ(dst.data()[i], inside ? 0 : uint8_t(0x5A ^ i)) << "count " << count << " offset " << offset
                                                                 << " byte " << i;
    }
    ASSERT_TRUE(dst.guardsIntact());
}

TEST_P(MemoryKernels, FillsAndCopiesTouchExactlyTheirBytesAtEveryOffset)
{
    const MemoryClass c = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(c.index);
    // The AVX kernels align to 32 bytes: their destinations also take a
    // spread of offsets up to 63.
    std::vector<size_t> dstOffsets;
    for (size_t offset = 0; offset < 16; ++offset)
        dstOffsets.push_back(offset);
    if (c.index == 5)
        dstOffsets.insert(dstOffsets.end(), {17, 24, 31, 32, 39, 47, 55, 63});
    for (int32_t count = 1; count <= 300; ++count) {
        for (size_t dstOffset : dstOffsets) {
            expectZeroFill(c, count, dstOffset);
            for (size_t srcOffset = 0; srcOffset < 16; ++srcOffset)
                expectCopy(c, count, srcOffset, dstOffset);
        }
    }
}

// Both sides of the size and cache thresholds of the fills (512 KiB and the
// largest cache) and of each class's copy (SSSE3 and SSE4.1: 1 MiB and half the cache;
// with MOVBE: 128 KiB and half the cache), through processors that name the
// cache or none: the bytes are the same, and the processor is asked for its
// cache on every call above the size threshold and on no other.
class DescriptorCacheMemoryKernels : public ::testing::TestWithParam<MemoryClass>
{
};

TEST_P(DescriptorCacheMemoryKernels, StreamingThresholdsKeepTheBytes)
{
    const MemoryClass c = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(c.index);
    constexpr int32_t K = 1024, M = 1024 * 1024;
    // Bytes left once the destination is 16-byte aligned.
    const auto body = [](int32_t count, size_t dstOffset) { return count - int32_t((16 - dstOffset % 16) % 16); };
    for (uint8_t cache : {kNoCache, kCache512K, kCache1M}) {
        CCacheProbe probe(cache);
        for (int32_t count : {512 * K - 16, 512 * K, 512 * K + 1, 512 * K + 16 + 7, M - 1, M + 9}) {
            for (size_t offset : {0, 5}) {
                const int before = probe.calls;
                expectZeroFill(c, count, offset);
                EXPECT_EQ(probe.calls > before, body(count, offset) > 512 * K) << count << " " << offset;
            }
        }
    }
    const bool movbe = c.index == 3;
    const int32_t floor = movbe ? 128 * K + 1 : M;
    const std::vector<uint8_t> caches =
        movbe ? std::vector<uint8_t>{kNoCache, kCache256K, kCache1M} : std::vector<uint8_t>{kNoCache, kCache2M, kCache4M};
    const std::vector<int32_t> counts =
        movbe ? std::vector<int32_t>{128 * K - 1, 128 * K, 128 * K + 1, 128 * K + 16 + 3, 512 * K, 512 * K + 1}
              : std::vector<int32_t>{M - 1, M, M + 5, M + 256 * K + 3, 2 * M, 2 * M + 17};
    for (uint8_t cache : caches) {
        CCacheProbe probe(cache);
        for (int32_t count : counts) {
            for (auto offsets : {std::pair<size_t, size_t>{0, 0}, {4, 0}, {3, 7}, {8, 12}}) {
                // Counted after the destination's head, so that the body
                // lands on each side of the threshold.
                const int32_t head = int32_t((16 - offsets.second % 16) % 16);
                const int before = probe.calls;
                expectCopy(c, count + head, offsets.first, offsets.second);
                EXPECT_EQ(probe.calls > before, count >= floor) << count << " " << offsets.second;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, MemoryKernels, ::testing::ValuesIn(kMemoryClasses),
                         [](const auto& info) { return "Index" + std::to_string(info.param.index); });

// The classes that ask the leaf-2 descriptors afresh (the AVX class's
// thresholds have a test of their own below).
INSTANTIATE_TEST_SUITE_P(Classes, DescriptorCacheMemoryKernels, ::testing::ValuesIn(kMemoryClasses, kMemoryClasses + 3),
                         [](const auto& info) { return "Index" + std::to_string(info.param.index); });

// The AVX kernels: both sides of the backward walk (from 32 KiB for the fill,
// 16 KiB for the copy, counted after the 32-byte head) and of the streaming
// thresholds (the whole count above 2 MiB for the fill, 1 MiB for the copy,
// and above a cache the processor names), with destinations 1 byte past a
// 64-byte boundary among them: the bytes are the same, and the processor is
// asked for its cache above the size threshold only.
TEST(MemoryKernelsAvx, BackwardAndStreamingThresholdsKeepTheBytes)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    const MemoryClass& c = kMemoryClasses[3];
    ASSERT_EQ(c.index, 5);
    constexpr int32_t K = 1024, M = 1024 * 1024;
    for (int32_t count : {16 * K - 1, 16 * K, 16 * K + 1, 32 * K - 1, 32 * K, 32 * K + 63}) {
        for (size_t offset : {0, 1, 31, 32}) {
            const int32_t head = int32_t((32 - offset % 32) % 32);
            expectZeroFill(c, count + head, offset);
            expectCopy(c, count + head, 3, offset);
            expectCopy(c, count + head, offset, offset);
        }
    }
    for (uint8_t cache : {kNoCache, kCache512K, kCache1M, kCache4M}) {
        CCacheProbe probe(cache);
        for (int32_t count : {M, M + 1, M + 100, 2 * M, 2 * M + 1, 2 * M + 65}) {
            for (size_t offset : {0, 1, 33}) {
                int before = probe.calls;
                expectZeroFill(c, count, offset);
                EXPECT_EQ(probe.calls > before, count > 2 * M) << count << " " << offset;
                before = probe.calls;
                expectCopy(c, count, 5, offset);
                EXPECT_EQ(probe.calls > before, count > M) << count << " " << offset;
            }
        }
    }
}

// 2^28 doubles and more would wrap the byte count; the AVX fill refuses them
// before touching the (here far shorter) array, scale 0 as well.
TEST(MemoryKernelsAvx, ZeroFillRefusesCountsBeyondTheByteRange)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    double data[2] = {1, 2};
    EXPECT_EQ(zeroFillDoubles_avx(data, int32_t(1) << 28), kernelErrLength);
    EXPECT_EQ(scaleVector_avx(-0.0, data, INT32_MAX), kernelErrLength);
    EXPECT_EQ(zeroFillDoubles_avx(nullptr, int32_t(1) << 28), kernelErrNullPointer);
    EXPECT_EQ(data[0], 1.0);
    EXPECT_EQ(data[1], 2.0);
}

// The AVX scaling's scalar steps where the array is not 8-byte aligned give
// the products of the aligned path.
TEST(MemoryKernelsAvx, ScalingOffTheDoubleGridGivesTheSameProducts)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    const int32_t count = 37;
    const auto x = test::randomDoubles(size_t(count), 77);
    GuardedBuffer odd(size_t(count) * 8, 3), aligned(size_t(count) * 8, 0);
    std::memcpy(odd.data(), x.data(), x.size() * 8);
    std::memcpy(aligned.data(), x.data(), x.size() * 8);
    ASSERT_EQ(scaleVector_avx(0.7, reinterpret_cast<double*>(odd.data()), count), kernelOk);
    ASSERT_EQ(scaleVector_avx(0.7, aligned.doubles(), count), kernelOk);
    EXPECT_EQ(std::memcmp(odd.data(), aligned.data(), x.size() * 8), 0);
    EXPECT_TRUE(odd.guardsIntact());
}

TEST(MemoryKernelsMovbe, WorkBlocksAreAlignedAndNonPositiveCountsAllocateNothing)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(3);
    const int64_t before = kernelAllocationCountForTesting();
    EXPECT_EQ(fftWorkAlloc_movbe(0), nullptr);
    EXPECT_EQ(fftWorkAlloc_movbe(-1), nullptr);
    EXPECT_EQ(kernelAllocationCountForTesting(), before);
    fftWorkFree_movbe(nullptr);
    for (int32_t size : {1, 33, 65536}) {
        auto* block = static_cast<uint8_t*>(fftWorkAlloc_movbe(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
        std::memset(block, 0x11, size_t(size));
        fftWorkFree_movbe(block);
    }
    EXPECT_EQ(kernelAllocationCountForTesting(), before + 3);
}

} // namespace
} // namespace zyn
