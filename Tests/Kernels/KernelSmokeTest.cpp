#include "Kernels/CCpuidProbe.h"
#include "Kernels/ComplexVector_sse2.h"
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/VectorUtils_avx.h"
#include "Kernels/VectorUtils_movbe.h"
#include "Kernels/VectorUtils_sse2.h"
#include "Kernels/VectorUtils_ssse3.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The dispatch on the processor at hand, short enough for a user-mode
// emulator that models an older processor: the class chosen at start-up,
// one transform per path of that class and its memory primitives. It runs
// members of the chosen class only, so that an emulator that stops at any
// instruction beyond its model also catches flagged code reached from the
// baseline. A ctest entry names the class it expects in the environment
// variable ZYN_EXPECTED_KERNEL_CLASS; without it the rule's choice is
// expected.

namespace zyn {
namespace {

using test::randomDoubles;

int32_t expectedClass()
{
    if (const char* named = std::getenv("ZYN_EXPECTED_KERNEL_CLASS"))
        return std::atoi(named);
    uint64_t mask = 0;
    getCpuFeatures(&mask);
    return builtKernelClassFor(chooseKernelDispatch(mask, isGenuineIntel(CCpuidProbe::hardware())).index);
}

// The first order of each path of a class: a real codelet, the 32-point
// complex codelet, the middle orders and the large ones.
std::vector<int32_t> pathOrders(int32_t index)
{
    switch (index) {
    case 2:
        return {3, 6, 10, 18};
    case 3:
        return {3, 6, 10, 14, 15};
    case 4:
        return {3, 6, 10, 18};
    case 5:
        return {3, 5, 8, 19};
    default:
        return {3, 6, 10, 16};
    }
}

class KernelSmoke : public ::testing::Test
{
protected:
    void SetUp() override { m_before = getKernelDispatchIndex(); }
    void TearDown() override { setKernelDispatchIndexForTesting(m_before); }

private:
    int32_t m_before = 0;
};

TEST_F(KernelSmoke, StartUpChoosesTheExpectedClass)
{
    const KernelStatus status = initKernelDispatch();
    EXPECT_TRUE(status == kernelOk || status == kernelWarnNotGenuineIntel || status == kernelWarnCpuUnsupported);
    EXPECT_EQ(getKernelDispatchIndex(), expectedClass());
}

// Forward and back at the first order of every path: an impulse at sample 1
// against e^(-2 pi i k / N) at a spread of bins, and N times it back.
TEST_F(KernelSmoke, OneTransformPerPath)
{
    initKernelDispatch();
    const int32_t index = getKernelDispatchIndex();
    for (int32_t order : pathOrders(index)) {
        const int64_t n = int64_t(1) << order;
        int32_t sizes[3] = {};
        ASSERT_EQ(realFftGetBufferSizes(order, realFftScaleNone, 1, &sizes[0], &sizes[1], &sizes[2]), kernelOk);
        test::GuardedBuffer spec(size_t(sizes[0]), 1), init(static_cast<size_t>(sizes[1]), 0), work(size_t(sizes[2]), 3);
        void* record = nullptr;
        ASSERT_EQ(realFftInitSpec(&record, order, realFftScaleNone, 1, spec.data(), init.data()), kernelOk);
        ASSERT_EQ(realFftCheckBuffers(record, sizes[0] - 31, n * 8, sizes[2]), kernelOk);
        std::vector<double> data(size_t(n), 0.0);
        data[1] = 1.0;
        ASSERT_EQ(realFftForwardInPlace(data.data(), record, work.data()), kernelOk);
        const int64_t step = n < 64 ? 1 : n / 61;
        double worst = std::fabs(data[0] - 1.0) + std::fabs(data[1] + 1.0);
        for (int64_t k = 1; k < n / 2; k += step) {
            const test::LComplex w = test::unitRoot(k, n, -1);
            worst = std::max(worst, double(std::fabs((long double)data[size_t(2 * k)] - w.real()) +
                                           std::fabs((long double)data[size_t(2 * k + 1)] - w.imag())));
        }
        EXPECT_LT(worst, 2.0 * (order + 1) * 2.220446049250313e-16) << "order " << order;
        ASSERT_EQ(realFftInverseInPlace(data.data(), record, work.data()), kernelOk);
        for (int64_t j = 0; j < n; ++j)
            ASSERT_NEAR(data[size_t(j)], j == 1 ? double(n) : 0.0, 1e-11 * double(n)) << "order " << order;
        EXPECT_TRUE(spec.guardsIntact() && work.guardsIntact());
    }
}

// The dispatched complex products against their element-wise arithmetic,
// and the class's own fills and copies.
TEST_F(KernelSmoke, MemoryPrimitives)
{
    initKernelDispatch();
    const int32_t index = getKernelDispatchIndex();
    for (int32_t len : {1, 7, 64, 21846}) {
        const auto a = randomDoubles(size_t(2 * len), 1), b = randomDoubles(size_t(2 * len), 2),
                   d = randomDoubles(size_t(2 * len), 3);
        std::vector<double> product(size_t(2 * len)), sum = d;
        ASSERT_EQ(complexMul(a.data(), b.data(), product.data(), len), kernelOk);
        ASSERT_EQ(complexMulAdd(a.data(), b.data(), sum.data(), len), kernelOk);
        for (int32_t k = 0; k < len; ++k) {
            const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            ASSERT_EQ(product[2 * k], ar * br - ai * bi);
            ASSERT_EQ(product[2 * k + 1], ai * br + ar * bi);
            // The AVX class forms the product before the sum.
            if (index == 5) {
                ASSERT_EQ(sum[2 * k], (ar * br - ai * bi) + d[2 * k]);
                ASSERT_EQ(sum[2 * k + 1], (ai * br + ar * bi) + d[2 * k + 1]);
            } else {
                ASSERT_EQ(sum[2 * k], (d[2 * k] + ar * br) - ai * bi);
                ASSERT_EQ(sum[2 * k + 1], (d[2 * k + 1] + ai * br) + ar * bi);
            }
        }
    }
    // The SSE4.1 class shares the SSSE3 class's memory primitives.
    using Copy = KernelStatus (*)(const void*, void*, int32_t);
    using Fill = KernelStatus (*)(void*, int32_t);
    const Copy copies[6] = {checkedBlockCopy_sse2,  checkedBlockCopy_sse2, checkedBlockCopy_ssse3,
                            checkedBlockCopy_movbe, checkedBlockCopy_ssse3, checkedBlockCopy_avx};
    const Fill fills[6] = {zeroFillBytesChecked_sse2,  zeroFillBytesChecked_sse2,  zeroFillBytesChecked_ssse3,
                           zeroFillBytesChecked_movbe, zeroFillBytesChecked_ssse3, zeroFillBytesChecked_avx};
    const Copy copy = copies[index];
    const Fill fill = fills[index];
    for (int32_t count : {1, 15, 63, 200, 300000}) {
        for (size_t offset : {0, 4, 9}) {
            test::GuardedBuffer src(size_t(count), offset), dst(size_t(count), 16 - offset);
            for (int32_t i = 0; i < count; ++i)
                src.data()[i] = uint8_t(i * 13 + 1);
            ASSERT_EQ(copy(src.data(), dst.data(), count), kernelOk);
            ASSERT_EQ(std::memcmp(src.data(), dst.data(), size_t(count)), 0) << count;
            ASSERT_EQ(fill(dst.data(), count), kernelOk);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(dst.data()[i], 0) << count;
            ASSERT_TRUE(dst.guardsIntact());
        }
    }
}

} // namespace
} // namespace zyn
