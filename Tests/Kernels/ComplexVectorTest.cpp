#include "Kernels/ComplexVector_avx.h"
#include "Kernels/ComplexVector_sse2.h"
#include "Kernels/KernelDispatch.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using test::bitsOf;
using test::GuardedBuffer;
using test::randomDoubles;

// Per element, in the order the kernels promise.
void modelMul(const double* a, const double* b, double* d, int32_t len)
{
    for (int32_t k = 0; k < len; ++k) {
        const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        d[2 * k] = (ar * br) - (ai * bi);
        d[2 * k + 1] = (ai * br) + (ar * bi);
    }
}

void modelMulAdd(const double* a, const double* b, double* d, int32_t len)
{
    for (int32_t k = 0; k < len; ++k) {
        const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        d[2 * k] = (d[2 * k] + ar * br) - ai * bi;
        d[2 * k + 1] = (d[2 * k + 1] + ai * br) + ar * bi;
    }
}

// The AVX member's order: the product first, then the sum.
void modelMulAddProductFirst(const double* a, const double* b, double* d, int32_t len)
{
    for (int32_t k = 0; k < len; ++k) {
        const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        d[2 * k] = (ar * br - ai * bi) + d[2 * k];
        d[2 * k + 1] = (ai * br + ar * bi) + d[2 * k + 1];
    }
}

using ComplexOp = KernelStatus (*)(const double*, const double*, double*, int32_t);

struct OpCase
{
    const char* name;
    ComplexOp op;
    void (*model)(const double*, const double*, double*, int32_t);
};

const OpCase kOps[] = {
    {"complexMul", complexMul, modelMul},
    {"complexMulAdd", complexMulAdd, modelMulAdd},
    {"complexMul_sse2", complexMul_sse2, modelMul},
    {"complexMulAdd_sse2", complexMulAdd_sse2, modelMulAdd},
};

TEST(ComplexVector, ArgumentChecksInOrderWriteNothing)
{
    double a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    for (const OpCase& c : kOps) {
        double d[4] = {9, 9, 9, 9};
        EXPECT_EQ(c.op(nullptr, b, d, 0), kernelErrNullPointer) << c.name;
        EXPECT_EQ(c.op(a, nullptr, d, 2), kernelErrNullPointer) << c.name;
        EXPECT_EQ(c.op(a, b, nullptr, -1), kernelErrNullPointer) << c.name;
        EXPECT_EQ(c.op(a, b, d, 0), kernelErrLength) << c.name;
        EXPECT_EQ(c.op(a, b, d, -5), kernelErrLength) << c.name;
        for (double v : d)
            EXPECT_EQ(v, 9.0) << c.name;
    }
}

// Every length class (one element, odd, even, around the streaming threshold)
// at every 8-byte offset of each array matches the per-element model bit for
// bit and writes nothing outside dst.
TEST(ComplexVector, MatchesModelAtEveryLengthAndAlignment)
{
    for (int32_t index : test::runnableKernelClasses()) {
        test::CForcedKernelClass pinned(index);
        for (const OpCase& c : kOps) {
            for (int32_t len : {1, 2, 3, 7, 64, 21845, 21846}) {
                const std::vector<int> offsetCases =
                    len > 100 ? std::vector<int>{0, 4} : std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7};
                for (int offsets : offsetCases) {
                    const size_t bytes = size_t(len) * 16;
                    GuardedBuffer a(bytes, (offsets & 1) * 8), b(bytes, (offsets & 2) * 4), d(bytes, (offsets & 4) * 2);
                    const auto av = randomDoubles(2 * len, 1), bv = randomDoubles(2 * len, 2),
                               dv = randomDoubles(2 * len, 3);
                    std::memcpy(a.data(), av.data(), bytes);
                    std::memcpy(b.data(), bv.data(), bytes);
                    std::memcpy(d.data(), dv.data(), bytes);
                    std::vector<double> expected = dv;
                    const bool productFirst = c.op == complexMulAdd && index == 5;
                    (productFirst ? modelMulAddProductFirst : c.model)(av.data(), bv.data(), expected.data(), len);
                    ASSERT_EQ(c.op(a.doubles(), b.doubles(), d.doubles(), len), kernelOk);
                    ASSERT_EQ(std::memcmp(d.data(), expected.data(), bytes), 0) << c.name << " len " << len;
                    ASSERT_TRUE(d.guardsIntact());
                }
            }
        }
    }
}

// The AVX members against their element orders at every length class (the
// 8-element blocks, the 64-byte head, the prefetching blocks from 683
// elements) and at every 8-byte offset of each array up to 32 bytes, apart,
// in place, and with the destination one element after or before a source,
// which the product computes element by element in ascending order.
TEST(ComplexVectorAvx, MembersFollowTheirElementOrders)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(5);
    struct Member
    {
        ComplexOp op;
        void (*model)(const double*, const double*, double*, int32_t);
    };
    for (const Member m : {Member{complexMul_avx, modelMul}, Member{complexMulAdd_avx, modelMulAddProductFirst}}) {
        for (int32_t len : {1, 2, 3, 5, 8, 9, 15, 16, 17, 64, 682, 683, 684, 21846}) {
            const int offsetCases = len > 100 ? 4 : 16;
            for (int o = 0; o < offsetCases; ++o) {
                const size_t bytes = size_t(len) * 16;
                GuardedBuffer a(bytes, (o & 1) * 8), b(bytes, (o & 2) * 4), d(bytes, size_t(o >> 2) * 8);
                const auto av = randomDoubles(2 * len, 7), bv = randomDoubles(2 * len, 8), dv = randomDoubles(2 * len, 9);
                std::memcpy(a.data(), av.data(), bytes);
                std::memcpy(b.data(), bv.data(), bytes);
                std::memcpy(d.data(), dv.data(), bytes);
                std::vector<double> expected = dv;
                m.model(av.data(), bv.data(), expected.data(), len);
                ASSERT_EQ(m.op(a.doubles(), b.doubles(), d.doubles(), len), kernelOk);
                ASSERT_EQ(std::memcmp(d.data(), expected.data(), bytes), 0) << "len " << len << " offsets " << o;
                ASSERT_TRUE(d.guardsIntact());
            }
        }
    }
    for (int32_t len : {1, 8, 9, 40}) {
        for (int shift : {-1, 0, 1}) {
            // a and dst share one array, dst shift elements after a.
            const auto av = randomDoubles(2 * (len + 1), 10), bv = randomDoubles(2 * len, 11);
            std::vector<double> mine = av, model = av;
            const size_t aAt = shift < 0 ? 2 : 0, dAt = size_t(int(aAt) + 2 * shift);
            ASSERT_EQ(complexMul_avx(mine.data() + aAt, bv.data(), mine.data() + dAt, len), kernelOk);
            modelMul(model.data() + aAt, bv.data(), model.data() + dAt, len);
            EXPECT_EQ(mine, model) << "len " << len << " shift " << shift;
            std::vector<double> intoB = bv, modelB = bv;
            ASSERT_EQ(complexMul_avx(av.data(), intoB.data(), intoB.data(), len), kernelOk);
            modelMul(av.data(), modelB.data(), modelB.data(), len);
            EXPECT_EQ(intoB, modelB) << "len " << len;
        }
    }
}

TEST(ComplexVector, InPlaceEqualsSeparateDestination)
{
    const int32_t len = 33;
    const auto av = randomDoubles(2 * len, 4), bv = randomDoubles(2 * len, 5), dv = randomDoubles(2 * len, 6);
    for (const OpCase& c : kOps) {
        std::vector<double> separate = dv;
        c.op(av.data(), bv.data(), separate.data(), len);
        std::vector<double> intoA = av;
        if (c.model == modelMulAdd)
            continue; // accumulating into a source is a different sum
        c.op(intoA.data(), bv.data(), intoA.data(), len);
        std::vector<double> intoB = bv;
        c.op(av.data(), intoB.data(), intoB.data(), len);
        EXPECT_EQ(intoA, separate) << c.name;
        EXPECT_EQ(intoB, separate) << c.name;
    }
}

// A pair of products in one pass has the bits of the class's own members run
// one after the other (which the tests above hold to their models), at every
// length class and 8-byte offset up to 32 bytes of the destination and the
// sources, and writes nothing outside dst. Null pointers and empty lengths
// are refused before anything is written.
TEST(ComplexVector, PairsHaveTheBitsOfTheirTwoSteps)
{
    using PairOp = KernelStatus (*)(const double*, const double*, const double*, const double*, double*, int32_t);
    const struct
    {
        const char* name;
        PairOp pair;
        ComplexOp firstStep;
    } pairs[] = {{"complexMulPair", complexMulPair, complexMul},
                 {"complexMulAddPair", complexMulAddPair, complexMulAdd}};
    for (int32_t index : test::runnableKernelClasses()) {
        test::CForcedKernelClass pinned(index);
        for (const auto& c : pairs) {
            for (int32_t len : {1, 2, 3, 4, 7, 64, 127, 128}) {
                for (int o = 0; o < 16; ++o) {
                    const size_t bytes = size_t(len) * 16;
                    GuardedBuffer d(bytes, size_t(o & 3) * 8), a2(bytes, size_t(o >> 2) * 8);
                    const auto a1 = randomDoubles(2 * len, 21), b1 = randomDoubles(2 * len, 22),
                               b2 = randomDoubles(2 * len, 24), dv = randomDoubles(2 * len, 25);
                    const auto a2v = randomDoubles(2 * len, 23);
                    std::memcpy(a2.data(), a2v.data(), bytes);
                    std::memcpy(d.data(), dv.data(), bytes);
                    std::vector<double> expected = dv;
                    ASSERT_EQ(c.firstStep(a1.data(), b1.data(), expected.data(), len), kernelOk);
                    ASSERT_EQ(complexMulAdd(a2v.data(), b2.data(), expected.data(), len), kernelOk);
                    ASSERT_EQ(c.pair(a1.data(), b1.data(), a2.doubles(), b2.data(), d.doubles(), len), kernelOk);
                    ASSERT_EQ(std::memcmp(d.data(), expected.data(), bytes), 0)
                        << c.name << " class " << index << " len " << len << " offsets " << o;
                    ASSERT_TRUE(d.guardsIntact());
                }
            }
            double x[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
            EXPECT_EQ(c.pair(x, x, x, nullptr, dst, 2), kernelErrNullPointer) << c.name;
            EXPECT_EQ(c.pair(nullptr, x, x, x, dst, 2), kernelErrNullPointer) << c.name;
            EXPECT_EQ(c.pair(x, x, x, x, nullptr, 2), kernelErrNullPointer) << c.name;
            EXPECT_EQ(c.pair(x, x, x, x, dst, 0), kernelErrLength) << c.name;
            for (double v : dst)
                EXPECT_EQ(v, 9.0) << c.name;
        }
    }
}

TEST(ComplexVector, MulConstTouchesEveryElementOnce)
{
    // Short vectors, every alignment class, including one that is not even
    // 8-byte aligned.
    for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 100}) {
        for (size_t offset : {0, 4, 8, 16, 24}) {
            GuardedBuffer x(size_t(n) * 8, offset);
            std::vector<double> v(n);
            for (int32_t i = 0; i < n; ++i)
                v[i] = 1.0 + i;
            std::memcpy(x.data(), v.data(), v.size() * 8);
            mulConstInPlace_sse2(3.0, x.doubles(), n);
            std::vector<double> got(n);
            std::memcpy(got.data(), x.data(), got.size() * 8);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(got[i], 3.0 * (1.0 + i)) << "n " << n << " offset " << offset;
            ASSERT_TRUE(x.guardsIntact());
        }
    }
    double untouched = 5.0;
    mulConstInPlace_sse2(2.0, &untouched, 0);
    EXPECT_EQ(untouched, 5.0);
}

} // namespace
} // namespace zyn
