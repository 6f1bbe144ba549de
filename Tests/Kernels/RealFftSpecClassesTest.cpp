#include "Kernels/BitReverseTables.h"
#include "Kernels/FftPassPlans.h"
#include "Kernels/FftTwiddlesMovbe.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/LargeFftPlanMovbe.h"
#include "Kernels/LargeFftPlanSse41.h"
#include "Kernels/LargeFftPlanSsse3.h"
#include "Kernels/LargeFftPlan_sse2.h"
#include "Kernels/RealFftSetupAvx.h"
#include "Kernels/RealFftSetupMovbe.h"
#include "Kernels/RealFftSetupSse41.h"
#include "Kernels/RealFftSetupSsse3.h"
#include "Kernels/RealFftSpec.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// Sizes, layouts and tables of the spec records of the SSSE3 class (index 2),
// the SSSE3-with-MOVBE class (index 3), the SSE4.1 class (index 4) and the
// AVX class (index 5). The size queries and the table
// builders run on any processor; building a whole record needs the class.

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::reverseBits;

using SizeQuery = KernelStatus (*)(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*);

struct ClassSizeRow
{
    int32_t order, spec, init, work;
};

TEST(RealFftSpecClasses, SizesOfTheCheckOrders)
{
    const ClassSizeRow ssse3[] = {
        {5, 168, 0, 0},           {7, 2368, 0, 1056},           {14, 270592, 32832, 131104},
        {15, 540928, 65600, 262176}, {18, 1233152, 524352, 32800}, {20, 4361472, 2097216, 131104},
        {27, 541410560, 268435520, 131104}, {28, 1082803456, 536870976, 131104},
    };
    const ClassSizeRow movbe[] = {
        {5, 168, 0, 0},           {7, 2368, 0, 0},              {14, 237824, 32832, 0},
        {15, 542016, 65600, 32800}, {18, 2152192, 524352, 32800}, {20, 8957184, 2097216, 32800},
        {27, 1093174528, 268435520, 65568},
    };
    // Regular split tables up to order 18 and the deeper join from order 20.
    const ClassSizeRow sse41[] = {
        {5, 168, 0, 0},
        {7, 2368, 0, 1056},
        {14, 270592, 32832, 131104},
        {15, 540928, 65600, 262176},
        {18, 3309824, 524352, 32800},
        {20, 4263168, 2097216, 131104},
        {27, 541410560, 268435520, 131104},
        {28, 1082705152, 536870976, 131104},
    };
    // Split tables alone at orders 5 to 7, the whole transform up to order 18.
    const ClassSizeRow avx[] = {
        {4, 168, 0, 0},           {5, 448, 0, 0},               {7, 1216, 0, 0},
        {8, 4480, 0, 2080},       {14, 270592, 32832, 131104},  {15, 540928, 65600, 262176},
        {18, 2248960, 524352, 2097184}, {20, 4754688, 2097216, 524320},
        {27, 541607168, 268435520, 262176}, {28, 1083196672, 536870976, 524320},
    };
    const std::pair<SizeQuery, const std::vector<ClassSizeRow>> classes[] = {
        {realFftGetBufferSizes_ssse3, {std::begin(ssse3), std::end(ssse3)}},
        {realFftGetBufferSizes_movbe, {std::begin(movbe), std::end(movbe)}},
        {realFftGetBufferSizes_sse41, {std::begin(sse41), std::end(sse41)}},
        {realFftGetBufferSizes_avx, {std::begin(avx), std::end(avx)}},
    };
    for (const auto& [query, rows] : classes) {
        for (const ClassSizeRow& row : rows) {
            for (int32_t flag : {1, 2, 4, 8}) {
                for (int32_t hint : {0, 1, -7}) {
                    int32_t spec = -1, init = -1, work = -1;
                    ASSERT_EQ(query(row.order, flag, hint, &spec, &init, &work), kernelOk) << row.order;
                    EXPECT_EQ(spec, row.spec) << "order " << row.order;
                    EXPECT_EQ(init, row.init) << "order " << row.order;
                    EXPECT_EQ(work, row.work) << "order " << row.order;
                }
            }
        }
    }
}

// The order of the checks, and nothing written on any failure; index 3
// refuses order 28 after the flag.
TEST(RealFftSpecClasses, SizeChecksInOrderWriteNothing)
{
    struct Case
    {
        SizeQuery query;
        int32_t order, flag;
        bool nullOut;
        KernelStatus status;
    };
    const Case cases[] = {
        {realFftGetBufferSizes_ssse3, -1, 8, true, kernelErrOrder},
        {realFftGetBufferSizes_ssse3, 31, 3, true, kernelErrOrder},
        {realFftGetBufferSizes_ssse3, 10, 8, true, kernelErrNullPointer},
        {realFftGetBufferSizes_ssse3, 29, 3, false, kernelErrFlag},
        {realFftGetBufferSizes_ssse3, 29, 8, false, kernelErrOrder},
        {realFftGetBufferSizes_movbe, -1, 3, true, kernelErrOrder},
        {realFftGetBufferSizes_movbe, 30, 8, true, kernelErrNullPointer},
        {realFftGetBufferSizes_movbe, 28, 3, false, kernelErrFlag},
        {realFftGetBufferSizes_movbe, 28, 8, false, kernelErrOrder},
        {realFftGetBufferSizes_movbe, 30, 4, false, kernelErrOrder},
        {realFftGetBufferSizes_sse41, 31, 8, true, kernelErrOrder},
        {realFftGetBufferSizes_sse41, 30, 8, true, kernelErrNullPointer},
        {realFftGetBufferSizes_sse41, 29, 3, false, kernelErrFlag},
        {realFftGetBufferSizes_sse41, 29, 8, false, kernelErrOrder},
        {realFftGetBufferSizes_avx, -1, 3, true, kernelErrOrder},
        {realFftGetBufferSizes_avx, 30, 4, true, kernelErrNullPointer},
        {realFftGetBufferSizes_avx, 29, 3, false, kernelErrFlag},
        {realFftGetBufferSizes_avx, 29, 2, false, kernelErrOrder},
    };
    for (const Case& c : cases) {
        int32_t spec = -1, init = -1, work = -1;
        EXPECT_EQ(c.query(c.order, c.flag, 1, c.nullOut ? nullptr : &spec, &init, &work), c.status)
            << "order " << c.order << " flag " << c.flag;
        EXPECT_EQ(spec, -1);
        EXPECT_EQ(init, -1);
        EXPECT_EQ(work, -1);
    }
}

// A record built in exactly the reported memory 1 byte past a 32-byte
// boundary, with guards; build it after pinning its class.
struct ClassBuiltSpec
{
    int32_t sizes[3] = {};
    GuardedBuffer mem;
    GuardedBuffer init;
    RealFftSpec* spec = nullptr;
    KernelStatus status = kernelOk;

    ClassBuiltSpec(int32_t order, int32_t flag = realFftScaleNone)
        : mem(size(order, 0), 1, false), init(size(order, 1), 1, false)
    {
        void* out = nullptr;
        status = realFftInitSpec(&out, order, flag, 1, mem.data(), init.size() ? init.data() : nullptr);
        spec = static_cast<RealFftSpec*>(out);
    }

    static size_t size(int32_t order, int which)
    {
        int32_t s[3] = {};
        realFftGetBufferSizes(order, realFftScaleNone, 1, &s[0], &s[1], &s[2]);
        return size_t(s[which]);
    }
};

using test::aligned32;
using test::bytes;

// The orders whose records the layout test builds: every one up to 2^22
// points; in the optimised Linux build also every one up to 2^25 and, of the
// records of 1 GiB and more, those where a class's plan changes last or ends.
#if defined(NDEBUG) && !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
constexpr int32_t kHighestEveryOrder = 25;
constexpr bool kBuildsHugeRecords = true;
#else
constexpr int32_t kHighestEveryOrder = 22;
constexpr bool kBuildsHugeRecords = false;
#endif

// The SSE4.1 and AVX classes share the SSSE3 class's builders and differ in
// their plans, whose changes lie below 2^23 points but for the nested level
// (26 at SSE4.1, 27 at AVX): they stop at 2^22 points and take only the
// nested order of the huge ones.
std::vector<int32_t> builtOrders(int32_t index)
{
    const bool shared = index == 4 || index == 5;
    std::vector<int32_t> orders;
    for (int32_t order = 0; order <= (shared ? 22 : kHighestEveryOrder); ++order)
        orders.push_back(order);
    if (kBuildsHugeRecords) {
        if (index != 5)
            orders.push_back(26);
        if (!shared)
            orders.push_back(index == 3 ? 27 : 28);
        if (index == 5)
            orders.push_back(27);
    }
    return orders;
}

// The orders that set the header alone and those that set only the split
// tables.
int32_t headerOnlyOrder(int32_t index)
{
    return index == 5 ? 4 : 5;
}

int32_t splitOnlyOrder(int32_t index)
{
    return index == 5 ? 7 : 6;
}

// The deepest level of the large-order plan an order reaches, -1 for none:
// followed through the class's plan table.
int32_t deepestLevel(int32_t index, int32_t order)
{
    const int32_t n = order - 1;
    int32_t depth = -1;
    if (index == 2) {
        for (int32_t v = n; v > kBlockFftLimit_ssse3; v -= kLargePlanOuterOrder_ssse3[v])
            ++depth;
    } else if (index == 4) {
        for (int32_t v = n; v > kBlockFftLimit_sse41; v -= kLargePlanOuterOrder_sse41[v])
            ++depth;
    } else if (index == 5) {
        for (int32_t v = n; v > kBlockFftLimit_avx; v -= kLargePlanOuterOrder_avx[v])
            ++depth;
    } else if (kLargePlanOuterOrder_movbe[n] > 0) {
        for (int32_t v = n; v > kBlockFftLimit_movbe; v -= kLargePlanOuterOrder_movbe[v])
            ++depth;
    }
    return depth;
}

class SpecLayout : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(SpecLayout, EveryOrderFitsTheReportedSizes)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    const int32_t lastIterative = index == 3 ? 13 : index == 5 ? 18 : 17;
    for (int32_t order : builtOrders(index)) {
        ClassBuiltSpec b(order);
        ASSERT_EQ(b.status, kernelOk) << order;
        ASSERT_TRUE(b.mem.guardsIntact() && b.init.guardsIntact()) << "order " << order;
        const RealFftSpec& s = *b.spec;
        EXPECT_EQ(bytes(&s), b.mem.data() + 31);
        EXPECT_EQ(s.specId, kRealFftSpecId);
        EXPECT_EQ(s.order, order);
        EXPECT_EQ(s.reserved0, 0);
        const int32_t work = int32_t(ClassBuiltSpec::size(order, 2));
        EXPECT_EQ(s.workSize, work ? work - 32 : 0) << order;
        if (order <= headerOnlyOrder(index)) {
            EXPECT_EQ(s.bitReverseTable, nullptr);
            EXPECT_EQ(s.splitTwiddlesForward, nullptr);
            continue;
        }
        EXPECT_TRUE(aligned32(s.splitTwiddlesForward) && aligned32(s.splitTwiddlesInverse));
        EXPECT_LT(bytes(s.splitTwiddlesForward), bytes(s.splitTwiddlesInverse));
        if (order <= splitOnlyOrder(index)) {
            EXPECT_EQ(s.bitReverseTable, nullptr);
            EXPECT_EQ(bytes(s.splitTwiddlesForward), bytes(&s) + 160);
            continue;
        }
        EXPECT_EQ(bytes(s.bitReverseTable), bytes(&s) + kRealFftSpecHeaderSize);
        EXPECT_TRUE(aligned32(s.complexTwiddles));
        EXPECT_LT(bytes(s.complexTwiddles), bytes(s.splitTwiddlesForward));
        EXPECT_EQ(s.combineTwiddles != nullptr, index == 3 && order == 14) << order;
        const int32_t deepest = order <= lastIterative ? -1 : deepestLevel(index, order);
        for (int32_t depth = 0; depth < 3; ++depth)
            EXPECT_EQ(s.levelTwiddles[depth] != nullptr, depth <= deepest) << "order " << order << " depth " << depth;
        // The deepest level's table lies first, the depth-0 table last.
        for (int32_t depth = 1; depth <= deepest; ++depth)
            EXPECT_LT(bytes(s.levelTwiddles[depth]), bytes(s.levelTwiddles[depth - 1]));
        if (index == 3 && order <= 14) {
            EXPECT_EQ(s.workSize, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, SpecLayout, ::testing::Values(2, 3, 4, 5),
                         [](const auto& info) { return "Index" + std::to_string(info.param); });

// The depths the plans were written for: indices 2 and 4 recurse from order
// 26, index 5 from 27, index 3 reaches depth 1 at order 20 and depth 2 at orders 26 and 27.
TEST(RealFftSpecClasses, PlanDepths)
{
    EXPECT_EQ(deepestLevel(2, 18), 0);
    EXPECT_EQ(deepestLevel(2, 25), 0);
    EXPECT_EQ(deepestLevel(2, 26), 1);
    EXPECT_EQ(deepestLevel(2, 28), 1);
    EXPECT_EQ(deepestLevel(5, 19), 0);
    EXPECT_EQ(deepestLevel(5, 26), 0);
    EXPECT_EQ(deepestLevel(5, 27), 1);
    EXPECT_EQ(deepestLevel(5, 28), 1);
    EXPECT_EQ(deepestLevel(4, 18), 0);
    EXPECT_EQ(deepestLevel(4, 25), 0);
    EXPECT_EQ(deepestLevel(4, 26), 1);
    EXPECT_EQ(deepestLevel(4, 28), 1);
    EXPECT_EQ(deepestLevel(3, 14), -1);
    EXPECT_EQ(deepestLevel(3, 15), 0);
    EXPECT_EQ(deepestLevel(3, 19), 0);
    EXPECT_EQ(deepestLevel(3, 20), 1);
    EXPECT_EQ(deepestLevel(3, 25), 1);
    EXPECT_EQ(deepestLevel(3, 26), 2);
    EXPECT_EQ(deepestLevel(3, 27), 2);
}

// A failed set-up never leaves a record the transforms accept, and the out
// pointer is written only on success.
TEST_P(SpecLayout, FailedSetUpLeavesNoValidRecord)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    std::vector<uint8_t> mem(ClassBuiltSpec::size(12, 0) + 64, 0xFF);
    void* out = reinterpret_cast<void*>(0x1234);
    void* const untouched = out;
    const RealFftSpec* rec =
        reinterpret_cast<const RealFftSpec*>((reinterpret_cast<uintptr_t>(mem.data()) + 31) & ~uintptr_t(31));
    EXPECT_EQ(realFftInitSpec(nullptr, 3, 8, 1, mem.data(), nullptr), kernelErrNullPointer);
    EXPECT_EQ(realFftInitSpec(&out, -1, 8, 1, mem.data(), nullptr), kernelErrOrder);
    EXPECT_EQ(realFftInitSpec(&out, index == 3 ? 28 : 29, 8, 1, mem.data(), nullptr), kernelErrOrder);
    EXPECT_EQ(realFftInitSpec(&out, 3, 8, 1, nullptr, nullptr), kernelErrNullPointer);
    EXPECT_EQ(realFftInitSpec(&out, 9, 5, 77, mem.data(), nullptr), kernelErrFlag);
    EXPECT_EQ(rec->specId, 0);
    EXPECT_EQ(rec->order, 9);
    EXPECT_EQ(rec->hint, 77);
    EXPECT_EQ(realFftInitSpec(&out, 12, 8, 1, mem.data(), nullptr), kernelErrNullPointer);
    EXPECT_EQ(rec->specId, 0);
    EXPECT_EQ(out, untouched);
    double data[4096] = {};
    EXPECT_EQ(realFftForwardInPlace(data, rec, nullptr), kernelErrSpec);
    EXPECT_EQ(realFftInitSpec(&out, 10, 4, 1, mem.data(), nullptr), kernelOk);
    EXPECT_EQ(out, rec);
    EXPECT_EQ(rec->scale, 1.0 / 32.0);
}

// The SSSE3 pass plan, as the table of the class's complex orders lists it.
// The AVX plan, the block stage's passes included (2^11 ends it at span 512,
// 2^13 at span 256).
TEST(RealFftSpecClasses, AvxPassPlan)
{
    const std::vector<std::vector<int32_t>> plans = {
        {8, 4, 4},          {8, 8, 4},          {8, 8, 8},          {8, 8, 4, 4},
        {4, 8, 4, 4, 4},    {4, 4, 4, 4, 4, 4}, {4, 8, 8, 8, 4},    {4, 4, 4, 4, 4, 4, 4},
        {4, 8, 8, 4, 8, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 8, 8, 4, 8, 4, 4},
    };
    for (int32_t k = 7; k <= 17; ++k) {
        int32_t radices[8];
        const int32_t passes = complexFftPassPlan_avx(k, radices);
        EXPECT_EQ(std::vector<int32_t>(radices, radices + passes), plans[size_t(k - 7)]) << "k " << k;
    }
}

TEST(RealFftSpecClasses, Ssse3PassPlan)
{
    const std::vector<std::vector<int32_t>> plans = {
        {8, 8},          {4, 4, 8},       {4, 8, 8},          {8, 8, 8},          {4, 8, 4, 8}, {8, 8, 4, 8},
        {8, 8, 8, 8},    {8, 8, 4, 4, 8}, {8, 8, 8, 4, 8},    {8, 8, 8, 8, 8},    {8, 8, 8, 4, 4, 8},
    };
    for (int32_t k = 6; k <= 16; ++k) {
        int32_t radices[8];
        const int32_t passes = complexFftPassPlan_ssse3(k, radices);
        EXPECT_EQ(std::vector<int32_t>(radices, radices + passes), plans[size_t(k - 6)]) << "k " << k;
    }
}

// A table of 2^k elements from a sine table of order d for it.
struct Sine
{
    std::vector<double> table;
    const double* q;
    int32_t d;

    explicit Sine(int32_t order) : table((size_t(1) << order) / 4 + 1 + 8)
    {
        if (order <= kConstantSineTableOrder) {
            q = constantSineTable1024();
            d = kConstantSineTableOrder;
        } else {
            buildSinCosTable_sse2(order, table.data());
            q = table.data();
            d = order;
        }
    }
};

// e^(-2 pi i x / S) against a stored (cos, -sin): within the two units in
// the last place that the sine tables promise.
::testing::AssertionResult twiddleIs(const double* stored, int64_t x, int64_t S)
{
    const test::LComplex w = test::unitRoot(x, S, -1);
    if (std::fabs((long double)stored[0] - w.real()) > 2.3e-16L || std::fabs((long double)stored[1] - w.imag()) > 2.3e-16L)
        return ::testing::AssertionFailure() << "x " << x << " of " << S << ": " << stored[0] << ", " << stored[1];
    return ::testing::AssertionSuccess();
}

TEST(RealFftSpecClasses, Ssse3TwiddlesFollowThePlanInPairs)
{
    for (int32_t k : {6, 7, 10, 13, 16}) {
        const Sine sine(k + 1);
        std::vector<double> out(size_t(2) << k, -9.0);
        buildComplexTwiddles_ssse3(k, sine.q, sine.d, out.data());
        int32_t radices[8];
        const int32_t passes = complexFftPassPlan_ssse3(k, radices);
        const double* tw = out.data();
        int64_t span = radices[0];
        for (int32_t p = 1; p < passes; ++p) {
            const int64_t r = radices[p], S = r * span;
            for (int64_t j = 0; j < span; j += 2) {
                for (int64_t s = 1; s < r; ++s, tw += 4) {
                    for (int64_t lane = 0; lane < 2; ++lane) {
                        const double pair[2] = {tw[lane], tw[2 + lane]};
                        ASSERT_TRUE(twiddleIs(pair, s * (j + lane), S)) << "k " << k << " pass " << p;
                    }
                }
            }
            span = S;
        }
    }
}

TEST(RealFftSpecClasses, MovbeTriplesCombineAndSplitTables)
{
    for (int32_t k : {2, 6, 9, 12}) {
        const Sine sine(k + 1);
        const int64_t n = int64_t(1) << k;
        std::vector<double> out(size_t(2 * n + 8), -9.0);
        const uint8_t* end = buildComplexTwiddles_movbe(k, sine.q, sine.d, out.data());
        const uintptr_t reserved = reinterpret_cast<uintptr_t>(out.data() + 2 * n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(end), (reserved + 31) & ~uintptr_t(31));
        for (int64_t j = 0; j <= n / 4; ++j)
            for (int64_t power = 1; power <= 3; ++power)
                ASSERT_TRUE(twiddleIs(&out[size_t(6 * j + 2 * (power - 1))], power * j, n)) << "k " << k;
    }
    const Sine sine(14);
    std::vector<double> quarter(4096 + 8, -9.0);
    buildCombineTwiddles_movbe(13, sine.q, sine.d, quarter.data());
    for (int64_t j = 0; j < 2048; ++j)
        ASSERT_TRUE(twiddleIs(&quarter[size_t(2 * j)], j, 8192));
    EXPECT_EQ(quarter[4096], -9.0);

    // By bin from bin 0 below order 18, fine and coarse from it.
    for (int32_t order : {8, 17, 18, 20}) {
        const Sine s(order);
        const int64_t n = int64_t(1) << order;
        std::vector<double> fwd(size_t(n / 2 + 2048), -9.0), inv(size_t(n / 2 + 2048), -9.0);
        buildSplitTwiddlesForward_movbe(order, s.q, s.d, fwd.data());
        buildSplitTwiddlesInverse_movbe(order, s.q, s.d, inv.data());
        if (order < 18) {
            for (int64_t k = 0; k < n / 4; ++k) {
                const test::LComplex w = test::unitRoot(k, n, 1);
                ASSERT_NEAR((long double)fwd[size_t(2 * k)], 0.5L * w.real(), 2e-16L);
                ASSERT_NEAR((long double)fwd[size_t(2 * k + 1)], 0.5L - 0.5L * w.imag(), 2e-16L);
                ASSERT_TRUE(twiddleIs(&inv[size_t(2 * k)], k, n));
            }
            EXPECT_EQ(fwd[size_t(n / 2)], -9.0);
            continue;
        }
        EXPECT_EQ(fwd, inv);
        for (int64_t f = 0; f < 512; ++f)
            ASSERT_TRUE(twiddleIs(&fwd[size_t(2 * f)], f, n));
        for (int64_t c = 0; c < n / 2048; ++c)
            ASSERT_TRUE(twiddleIs(&fwd[size_t(1024 + 2 * c)], 512 * c, n));
        EXPECT_EQ(fwd[size_t(1024 + n / 1024)], -9.0);
    }
}

// The SSSE3 and AVX split tables turn two-level one order earlier than the
// baseline's, the SSE4.1 ones one order later.
TEST(RealFftSpecClasses, SplitTablesTurnTwoLevelAtTheClassesOrder)
{
    using Builder = uint8_t* (*)(int32_t, const double*, int32_t, double*);
    struct Case
    {
        Builder forward, inverse;
        int32_t twoLevelOrder;
    };
    const Case cases[] = {
        {buildSplitTwiddlesForward_ssse3, buildSplitTwiddlesInverse_ssse3, 17},
        {buildSplitTwiddlesForward_sse41, buildSplitTwiddlesInverse_sse41, 19},
        {buildSplitTwiddlesForward_avx, buildSplitTwiddlesInverse_avx, 17},
    };
    for (const Case& c : cases) {
        for (int32_t order : {c.twoLevelOrder - 1, c.twoLevelOrder}) {
            const Sine s(order);
            const int64_t n = int64_t(1) << order;
            std::vector<double> fwd(size_t(n), -9.0), inv(size_t(n), -9.0);
            c.forward(order, s.q, s.d, fwd.data());
            c.inverse(order, s.q, s.d, inv.data());
            if (order < c.twoLevelOrder) {
                EXPECT_NEAR((long double)fwd[0], 0.5L * test::unitRoot(1, n, 1).real(), 2e-16L) << order;
                EXPECT_NE(fwd, inv);
                continue;
            }
            EXPECT_EQ(fwd, inv);
            const double fine[2] = {fwd[0], fwd[2]};
            EXPECT_TRUE(twiddleIs(fine, 1, n)) << order;
            const double coarse[2] = {fwd[1024 + 2], fwd[1024 + 3]};
            EXPECT_TRUE(twiddleIs(coarse, 512, n)) << order;
        }
    }
}

// The level streams of the large orders, which the SSSE3, SSE4.1 and AVX
// classes build with the baseline's writer and the MOVBE class as triples,
// store a zero sine as +0.0 (0 minus the table value), at every level of a
// nested plan too.
TEST(RealFftSpecClasses, LevelStreamsStoreNoNegativeZero)
{
    using PlanSizes = void (*)(int32_t, int32_t*, int32_t*, int32_t*);
    using PlanInit = uint8_t* (*)(RealFftSpec*, int32_t, const double*, int32_t, uint8_t*);
    struct Case
    {
        const char* name;
        PlanSizes sizes;
        PlanInit init;
        int32_t m, deepest;
    };
    const Case cases[] = {
        {"baseline", realFftLargeSizes_sse2, initLargeFftPlan_sse2, 16, 0},
        {"baseline", realFftLargeSizes_sse2, initLargeFftPlan_sse2, 23, 1},
        {"SSSE3", realFftLargeSizes_ssse3, initLargeFftPlan_ssse3, 17, 0},
        {"SSE4.1", realFftLargeSizes_sse41, initLargeFftPlan_sse41, 19, 0},
        {"AVX", realFftLargeSizes_avx, initLargeFftPlan_avx, 18, 0},
        {"AVX", realFftLargeSizes_avx, initLargeFftPlan_avx, 22, 0},
        {"MOVBE", realFftLargeSizes_movbe, initLargeFftPlan_movbe, 14, 0},
        {"MOVBE", realFftLargeSizes_movbe, initLargeFftPlan_movbe, 19, 1},
    };
    for (const Case& c : cases) {
        const Sine sine(c.m + 1);
        int32_t specBytes = 0, initBytes = 0, workBytes = 0;
        c.sizes(c.m, &specBytes, &initBytes, &workBytes);
        GuardedBuffer mem(static_cast<size_t>(specBytes));
        RealFftSpec spec{};
        const uint8_t* end = c.init(&spec, c.m, sine.q, sine.d, mem.data());
        ASSERT_TRUE(mem.guardsIntact()) << c.name << " m " << c.m;
        ASSERT_NE(spec.levelTwiddles[c.deepest], nullptr) << c.name << " m " << c.m;
        // The deepest level's stream comes first, the depth-0 one ends at end.
        const double* first = spec.levelTwiddles[c.deepest];
        size_t zeros = 0, negativeZeros = 0;
        for (const double* v = first; v < reinterpret_cast<const double*>(end); ++v) {
            zeros += *v == 0.0 ? 1 : 0;
            negativeZeros += *v == 0.0 && std::signbit(*v) ? 1 : 0;
        }
        EXPECT_GT(zeros, 0u) << c.name << " m " << c.m;
        EXPECT_EQ(negativeZeros, 0u) << c.name << " m " << c.m << ": " << zeros << " zeros";
    }
}

// The middle orders' tables, the complex twiddles and both split tables of
// every class, also store a negated zero sine as +0.0: the first twiddle of
// a pass and the first coarse entry of a two-level split table are -sin 0,
// and so are the first triple, the first combine factor and the bin-0 and
// first fine entries of the MOVBE class's tables.
TEST(RealFftSpecClasses, MiddleOrderTablesStoreNoNegativeZero)
{
    using Builder = uint8_t* (*)(int32_t, const double*, int32_t, double*);
    struct Case
    {
        const char* name;
        Builder build;
        int32_t order;
    };
    const Case cases[] = {
        {"twiddles baseline", buildComplexTwiddles_sse2, 10},
        {"twiddles SSSE3", buildComplexTwiddles_ssse3, 12},
        {"twiddles AVX", buildComplexTwiddles_avx, 14},
        {"split forward SSE4.1", buildSplitTwiddlesForward_sse41, 19},
        {"split inverse SSE4.1", buildSplitTwiddlesInverse_sse41, 12},
        {"split inverse SSE4.1 two-level", buildSplitTwiddlesInverse_sse41, 19},
        {"split forward AVX", buildSplitTwiddlesForward_avx, 17},
        {"split inverse AVX", buildSplitTwiddlesInverse_avx, 16},
        {"triples MOVBE", buildComplexTwiddles_movbe, 12},
        {"combine MOVBE", buildCombineTwiddles_movbe, 13},
        {"split inverse MOVBE", buildSplitTwiddlesInverse_movbe, 12},
        {"split forward MOVBE two-level", buildSplitTwiddlesForward_movbe, 18},
        {"split inverse MOVBE two-level", buildSplitTwiddlesInverse_movbe, 18},
    };
    for (const Case& c : cases) {
        const Sine sine(c.order);
        std::vector<double> table((size_t(2) << c.order) + 64, 1.0);
        const uint8_t* end = c.build(c.order, sine.q, sine.d, table.data());
        ASSERT_LE(end, reinterpret_cast<const uint8_t*>(table.data() + table.size())) << c.name;
        size_t zeros = 0, negativeZeros = 0;
        for (const double* v = table.data(); v < reinterpret_cast<const double*>(end); ++v) {
            zeros += *v == 0.0 ? 1 : 0;
            negativeZeros += *v == 0.0 && std::signbit(*v) ? 1 : 0;
        }
        EXPECT_EQ(negativeZeros, 0u) << c.name << ": " << zeros << " zeros";
    }
}

// Tiled bit-reversal tables of 32 x 32 tiles: partners 32 rev(i), then the
// 10-bit swap list of 257 entries.
TEST(RealFftSpecClasses, TiledTablesOf32By32)
{
    for (int32_t L : {14, 18, 21}) {
        const int32_t tiles = 1 << (L - 10);
        std::vector<int32_t> table(size_t(tiles + 257 + 16), -1);
        const uint8_t* end = buildBitReverseIndexTable(L, 5, table.data());
        for (int32_t i = 0; i < tiles; ++i)
            ASSERT_EQ(table[size_t(i)], int32_t(32 * reverseBits(uint64_t(i), L - 10))) << L;
        const int32_t* swap = table.data() + tiles;
        EXPECT_EQ(swap[240], 0);
        EXPECT_EQ(swap[256], 0);
        for (int32_t e = 241; e < 256; ++e)
            EXPECT_GT(swap[e], 0);
        EXPECT_LE(end, reinterpret_cast<const uint8_t*>(swap + 257 + 8));
    }
}

// The column-pass triples of the MOVBE class's level tables: per chunk, per
// pass, per sub-row, per column.
TEST(RealFftSpecClasses, MovbeLevelTableOrder)
{
    const int32_t v = 15, outer = 6, chunk = 10;
    const Sine sine(v + 1);
    const int64_t g = int64_t(1) << (v - outer), columns = int64_t(1) << (chunk - outer);
    std::vector<double> table(size_t(2) << v, -9.0);
    const double* end = writeTripleLevelTable(v, outer, chunk, sine.q, sine.d, table.data());
    EXPECT_LE(end, table.data() + (size_t(2) << v));
    const double* cursor = table.data();
    for (int64_t c0 = 0; c0 < g; c0 += columns) {
        int64_t subRows = 1;
        for (int32_t p = 0; p < outer / 2; ++p, subRows *= 4) {
            for (int64_t s = 0; s < subRows; ++s) {
                for (int64_t c = 0; c < columns; ++c, cursor += 6) {
                    const int64_t j = s * g + c0 + c, S = g * subRows;
                    for (int64_t power = 1; power <= 3; ++power)
                        ASSERT_TRUE(twiddleIs(cursor + 2 * (power - 1), power * j, 4 * S)) << "c0 " << c0;
                }
            }
        }
    }
    EXPECT_EQ(cursor, end);
}

} // namespace
} // namespace zyn
