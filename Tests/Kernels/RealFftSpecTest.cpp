/*
 * Checks how a real-FFT spec record is sized, laid out and filled, without running a transform. A
 * size query reports three byte counts, BuiltSpec allocates exactly those and initialises a record
 * in them, and the tests then read the record's pointers and twiddle values and look at the guard
 * zones. Expected sines and cosines are recomputed with the standard library and compared with the
 * stored ones. Several cases sit on order boundaries: split tables appear at order 6, level
 * twiddles at order 16 and two-level split tables at order 18.
 */
#include "Kernels/FftPassPlans.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/RealFftSpec.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

class RealFftSpecSetup : public test::BaselineKernelClassTest
{
};

class FftTwiddles : public test::BaselineKernelClassTest
{
};

class LargeFftPlan : public test::BaselineKernelClassTest
{
};


using test::GuardedBuffer;
using test::reverseBits;

struct SizeRow
{
    int32_t order, spec, init, work;
};

// Byte counts pinned as literals, so a change in the layout shows up here first. The work size is
// not monotonic: it falls from 262176 at order 15 to 32800 at order 16, where the level tables
// begin. Init sizes agree with a quarter-wave table of 2^order / 4 + 1 doubles rounded up to 32
// bytes plus 32 of slack: order 11 gives 513 * 8 = 4104, then 4128, then 4160. The table ends at
// 28; doubling its spec size once more would exceed int32_t.
const SizeRow kBaselineSizes[] = {
    {0, 168, 0, 0},
    {1, 168, 0, 0},
    {2, 168, 0, 0},
    {3, 168, 0, 0},
    {4, 168, 0, 0},
    {5, 168, 0, 0},
    {6, 704, 0, 0},
    {7, 2368, 0, 1056},
    {8, 4480, 0, 2080},
    {9, 8704, 0, 4128},
    {10, 17152, 0, 8224},
    {11, 34048, 4160, 16416},
    {12, 67840, 8256, 32800},
    {13, 135424, 16448, 65568},
    {14, 270592, 32832, 131104},
    {15, 540928, 65600, 262176},
    {16, 852224, 131136, 32800},
    {17, 1704192, 262208, 65568},
    {18, 1331456, 524352, 131104},
    {19, 2646272, 1048640, 262176},
    {20, 4363008, 2097216, 131104},
    {21, 8705280, 4194368, 262176},
    {22, 16996608, 8388672, 262176},
    {23, 33972480, 16777280, 262176},
    {24, 67694848, 33554496, 262176},
    {25, 135368960, 67108928, 262176},
    {26, 270717184, 134217792, 262176},
    {27, 541413632, 268435520, 262176},
    {28, 1082413312, 536870976, 262176},
};

TEST_F(RealFftSpecSetup, BufferSizesOfEveryOrderForEveryFlagAndHint)
{
    for (const SizeRow& row : kBaselineSizes) {
        for (int32_t flag : {1, 2, 4, 8}) {
            // The hint is stored in the record but must not influence the sizes, and a negative
            // one is accepted. BuiltSpec::sizes relies on this, and on the same independence from
            // the flag, when it queries with fixed values.
            for (int32_t hint : {0, 1, -5}) {
                int32_t spec = -1, init = -1, work = -1;
                ASSERT_EQ(realFftGetBufferSizes(row.order, flag, hint, &spec, &init, &work), kernelOk);
                ASSERT_EQ(spec, row.spec) << "order " << row.order;
                ASSERT_EQ(init, row.init) << "order " << row.order;
                ASSERT_EQ(work, row.work) << "order " << row.order;
            }
        }
    }
}

// Pins the precedence of errors: an order outside 0 to 30 is reported before a null output, a null
// output before a bad flag, and a bad flag before an order of 29 or 30. So {29, 3} yields the flag
// error while {29, 8} yields the order error. The -1 sentinels prove that a rejected call leaves
// the outputs alone.
TEST_F(RealFftSpecSetup, BufferSizeChecksInOrderWriteNothing)
{
    struct Case
    {
        int32_t order, flag;
        bool nullOut;
        KernelStatus status;
    };
    const Case cases[] = {
        {-1, 8, true, kernelErrOrder},  {31, 3, true, kernelErrOrder},   {10, 8, true, kernelErrNullPointer},
        {10, 0, false, kernelErrFlag},  {10, 3, false, kernelErrFlag},   {10, 16, false, kernelErrFlag},
        {29, 3, false, kernelErrFlag},  {30, 3, false, kernelErrFlag},   {29, 8, false, kernelErrOrder},
        {30, 1, false, kernelErrOrder},
    };
    for (const Case& c : cases) {
        int32_t spec = -1, init = -1, work = -1;
        EXPECT_EQ(realFftGetBufferSizes(c.order, c.flag, 1, c.nullOut ? nullptr : &spec, &init, &work), c.status)
            << "order " << c.order << " flag " << c.flag;
        EXPECT_EQ(spec, -1);
        EXPECT_EQ(init, -1);
        EXPECT_EQ(work, -1);
    }
    int32_t a = 0, b = 0;
    EXPECT_EQ(realFftGetBufferSizes(5, 8, 1, &a, &b, nullptr), kernelErrNullPointer);
    EXPECT_EQ(realFftGetBufferSizes(5, 8, 1, &a, nullptr, &b), kernelErrNullPointer);
}

// An FFT spec record built in exactly the reported memory, starting 1 byte past a
// 32-byte boundary, with guard zones around the memory and the init buffer.
struct BuiltSpec
{
    GuardedBuffer mem;
    GuardedBuffer init;
    RealFftSpec* spec = nullptr;
    KernelStatus status = kernelOk;

    // Sizes are static because they are needed before the members exist. An order that reports no
    // init bytes passes a null init pointer, so the initialiser has to cope without one there. If
    // initialisation fails, spec stays null; check status before dereferencing it.
    BuiltSpec(int32_t order, int32_t flag = 8, int32_t hint = 1)
        : mem(sizes(order).spec, 1), init(size_t(std::max(sizes(order).init, 0)), 1)
    {
        void* out = nullptr;
        status = realFftInitSpec(&out, order, flag, hint, mem.data(), init.size() ? init.data() : nullptr);
        spec = static_cast<RealFftSpec*>(out);
    }

    static SizeRow sizes(int32_t order)
    {
        SizeRow row{order, 0, 0, 0};
        realFftGetBufferSizes(order, 8, 1, &row.spec, &row.init, &row.work);
        return row;
    }
};

using test::aligned32;
using test::bytes;

TEST_F(RealFftSpecSetup, LayoutOfEveryOrderFitsTheReportedSizes)
{
    for (int32_t order = 0; order <= 21; ++order) {
        BuiltSpec b(order);
        ASSERT_EQ(b.status, kernelOk) << order;
        ASSERT_TRUE(b.mem.guardsIntact()) << "order " << order;
        ASSERT_TRUE(b.init.guardsIntact()) << "order " << order;
        const RealFftSpec& s = *b.spec;
        // The memory starts 1 byte past a 32-byte boundary, so the next boundary is 31 bytes on.
        // This is the worst case for the alignment slack in the reported size.
        EXPECT_EQ(bytes(&s), b.mem.data() + 31);
        EXPECT_EQ(s.specId, kRealFftSpecId);
        EXPECT_EQ(s.order, order);
        EXPECT_EQ(s.hint, 1);
        EXPECT_EQ(s.combineTwiddles, nullptr);
        const int32_t reportedWork = BuiltSpec::sizes(order).work;
        // The reported work size carries 32 bytes of alignment slack that the record leaves out:
        // order 7 reports 1056 and stores 1024.
        EXPECT_EQ(s.workSize, reportedWork ? reportedWork - 32 : 0) << order;
        if (order <= 5) {
            EXPECT_EQ(s.bitReverseTable, nullptr);
            EXPECT_EQ(s.complexTwiddles, nullptr);
            EXPECT_EQ(s.splitTwiddlesForward, nullptr);
            EXPECT_EQ(s.splitTwiddlesInverse, nullptr);
            continue;
        }
        EXPECT_TRUE(aligned32(s.splitTwiddlesForward));
        EXPECT_TRUE(aligned32(s.splitTwiddlesInverse));
        EXPECT_LT(bytes(s.splitTwiddlesForward), bytes(s.splitTwiddlesInverse));
        // Order 6 has split tables but no bit-reversal table. Its size can be added up by hand:
        // 160 bytes before the first table, two tables of 8 pairs * 4 doubles = 256 bytes, and 32
        // of slack make the reported 704.
        if (order == 6) {
            EXPECT_EQ(s.bitReverseTable, nullptr);
            EXPECT_EQ(bytes(s.splitTwiddlesForward), bytes(&s) + 160);
            continue;
        }
        EXPECT_EQ(bytes(s.bitReverseTable), bytes(&s) + kRealFftSpecHeaderSize);
        EXPECT_TRUE(aligned32(s.complexTwiddles));
        EXPECT_LT(bytes(s.complexTwiddles), bytes(s.splitTwiddlesForward));
        if (order <= 15) {
            // One 16-byte complex value per element of the half-length complex FFT, so order 8
            // needs 16 << 7 = 2048 bytes.
            EXPECT_EQ(s.workSize, 16 << (order - 1));
            EXPECT_EQ(s.levelTwiddles[0], nullptr);
        } else {
            EXPECT_TRUE(aligned32(s.levelTwiddles[0]));
            EXPECT_LT(bytes(s.complexTwiddles), bytes(s.levelTwiddles[0]));
        }
    }
}

TEST_F(RealFftSpecSetup, ScalingFlags)
{
    struct Case
    {
        int32_t order, flag, forwardScaled, inverseScaled;
        double scale;
    };
    // Flag 8 scales nothing and leaves the scale at 0.0, flag 4 uses 1/sqrt(N) both ways, flag 1
    // puts 1/N on the forward transform and flag 2 puts it on the inverse. For order 12, N is
    // 4096, which gives 1/64 or 1/4096.
    const Case cases[] = {
        {3, 8, 0, 0, 0.0},         {3, 4, 1, 1, 1.0 / std::sqrt(8.0)}, {3, 1, 1, 0, 0.125},
        {3, 2, 0, 1, 0.125},       {12, 4, 1, 1, 1.0 / 64.0},          {12, 1, 1, 0, 1.0 / 4096.0},
    };
    for (const Case& c : cases) {
        BuiltSpec b(c.order, c.flag);
        ASSERT_EQ(b.status, kernelOk);
        EXPECT_EQ(b.spec->forwardScaled, c.forwardScaled);
        EXPECT_EQ(b.spec->inverseScaled, c.inverseScaled);
        EXPECT_EQ(b.spec->scale, c.scale);
    }
}

TEST_F(RealFftSpecSetup, InitChecksInOrderAndNeverHandOutAHalfBuiltRecord)
{
    alignas(32) uint8_t mem[4096];
    // An arbitrary non-null value that is compared but not dereferenced; it shows whether a failed
    // call wrote the output pointer.
    void* out = reinterpret_cast<void*>(0x1234);
    void* const untouched = out;
    EXPECT_EQ(realFftInitSpec(nullptr, 3, 8, 1, mem, nullptr), kernelErrNullPointer);
    EXPECT_EQ(realFftInitSpec(&out, -1, 8, 1, nullptr, nullptr), kernelErrOrder);
    EXPECT_EQ(realFftInitSpec(&out, 29, 8, 1, mem, nullptr), kernelErrOrder);
    EXPECT_EQ(realFftInitSpec(&out, 3, 8, 1, nullptr, nullptr), kernelErrNullPointer);
    EXPECT_EQ(out, untouched);

    // The 0xFF fill makes the zero identifier and zero scale below evidence that the initialiser
    // wrote them. The flag is checked after order and hint have been stored, so those two fields
    // are already set when the call fails.
    std::memset(mem, 0xFF, sizeof mem);
    EXPECT_EQ(realFftInitSpec(&out, 4, 3, 77, mem, nullptr), kernelErrFlag);
    const RealFftSpec* s = reinterpret_cast<const RealFftSpec*>(mem);
    EXPECT_EQ(s->specId, 0);
    EXPECT_EQ(s->order, 4);
    EXPECT_EQ(s->hint, 77);
    EXPECT_EQ(s->scale, 0.0);
    EXPECT_EQ(out, untouched);

    // Above order 10 the sine table needs the init buffer; without it the
    // record must not carry the identifier the transforms accept.
    std::vector<uint8_t> big(BuiltSpec::sizes(11).spec);
    EXPECT_EQ(realFftInitSpec(&out, 11, 8, 1, big.data(), nullptr), kernelErrNullPointer);
    const RealFftSpec* failed =
        reinterpret_cast<const RealFftSpec*>((reinterpret_cast<uintptr_t>(big.data()) + 31) & ~uintptr_t(31));
    EXPECT_EQ(failed->specId, 0);
    EXPECT_EQ(out, untouched);
    // Order 10 fits in the memory sized for order 11 and needs no init buffer, so the same null
    // argument now succeeds.
    EXPECT_EQ(realFftInitSpec(&out, 10, 8, 1, big.data(), nullptr), kernelOk);
    EXPECT_NE(out, untouched);
}

TEST_F(FftTwiddles, SineTables)
{
    const double* q = constantSineTable1024();
    EXPECT_EQ(q[0], 0.0);
    EXPECT_EQ(q[256], 1.0);
    for (int k = 0; k <= 256; ++k) {
        const long double exact = std::sin(2.0L * 3.141592653589793238462643383279502884L * k / 1024.0L);
        // The bound is relative, two units of 2^-53, because small sines need small absolute
        // errors; the 1e-300 term only avoids a zero tolerance at k = 0.
        EXPECT_LE(std::fabs((long double)q[k] - exact), 2.0L * std::ldexp(1.0L, -53) * std::fabs(exact) + 1e-300L);
    }
    for (int32_t order : {11, 14}) {
        const int64_t n = int64_t(1) << order;
        // A quarter wave has n / 4 + 1 entries, both ends included. The 8 extra slots hold -3.0 to
        // catch a write past the end: for order 11 the last valid index is 512 and index 513 must
        // keep its sentinel.
        std::vector<double> table(n / 4 + 1 + 8, -3.0);
        buildSinCosTable_sse2(order, table.data());
        EXPECT_EQ(table[0], 0.0);
        EXPECT_EQ(table[n / 4], 1.0);
        EXPECT_EQ(table[n / 4 + 1], -3.0);
        for (int64_t k = 0; k <= n / 4; k += 7)
            EXPECT_NEAR(table[k], std::sin(2.0 * test::kPi * double(k) / double(n)), 1e-15);
    }
}

TEST_F(FftTwiddles, AngleFoldingCoversTheCircle)
{
    const double* q = constantSineTable1024();
    for (int64_t S : {4, 64, 1024}) {
        for (int64_t x = 0; x < S; ++x) {
            // The table holds just the first quadrant, so the other three have to come from swaps
            // and sign changes. With S = 4 and x = 3 the result must be c = 0, s = -1. The sine is
            // positive-going here, whereas the stored FFT twiddles carry -sin.
            const TwiddleAngle a = sineTableAngle(q, 10, x, S);
            EXPECT_NEAR(a.c, std::cos(2.0 * test::kPi * double(x) / double(S)), 1e-15) << S << " " << x;
            EXPECT_NEAR(a.s, std::sin(2.0 * test::kPi * double(x) / double(S)), 1e-15) << S << " " << x;
        }
    }
}

// The stored twiddles of the iterative complex FFT follow the pass plan:
// pair-split (Re, Re, Im, Im) of w(s j), w(s (j + 1)) per position pair and slot.
TEST_F(FftTwiddles, ComplexTwiddlesFollowThePassPlan)
{
    struct Case
    {
        int32_t k;
        std::vector<int32_t> radices;
    };
    const std::vector<Case> cases = {
        {4, {4, 4}},       {5, {8, 4}},       {6, {4, 4, 4}},    {7, {8, 4, 4}},        {8, {8, 8, 4}},
        {9, {8, 8, 8}},    {10, {8, 8, 4, 4}}, {13, {8, 8, 8, 4, 4}}, {14, {8, 8, 8, 8, 4}},
    };
    for (const Case& c : cases) {
        int32_t radices[8];
        const int32_t passes = complexFftPassPlan_sse2(c.k, radices);
        ASSERT_EQ(std::vector<int32_t>(radices, radices + passes), c.radices) << "k " << c.k;
        if (c.k < 6)
            continue; // no real-FFT order builds these tables

        // A real FFT of order k + 1 runs a complex FFT of 2^k elements, so that is the record
        // whose table has this plan.
        const int32_t order = c.k + 1;
        BuiltSpec b(order);
        const double* tw = b.spec->complexTwiddles;
        // The first pass stores no twiddles, so the walk starts at the second with the first radix
        // as its span. For k = 6 the spans are 4 and 16, giving 2 * 3 * 4 = 24 and 8 * 3 * 4 = 96
        // doubles. These 960 bytes stay below the bound of 16 << 6 = 1024 checked at the end.
        int64_t span = radices[0];
        for (int32_t p = 1; p < passes; ++p) {
            const int64_t r = radices[p], S = r * span;
            for (int64_t j = 0; j < span; j += 2) {
                for (int64_t s = 1; s < r; ++s, tw += 4) {
                    for (int64_t lane = 0; lane < 2; ++lane) {
                        const double angle = 2.0 * test::kPi * double(s * (j + lane)) / double(S);
                        ASSERT_NEAR(tw[lane], std::cos(angle), 1e-15);
                        ASSERT_NEAR(tw[2 + lane], -std::sin(angle), 1e-15);
                    }
                }
            }
            span = S;
        }
        EXPECT_LE(bytes(tw), bytes(b.spec->complexTwiddles) + (16 << c.k));
    }
}

TEST_F(FftTwiddles, SplitTablesSingleAndTwoLevel)
{
    {
        const int32_t order = 8, n = 256;
        BuiltSpec b(order);
        const double* f = b.spec->splitTwiddlesForward;
        const double* i = b.spec->splitTwiddlesInverse;
        // Bins 1 to n / 4 are stored two at a time, starting at 1 because bin 0 has no entry. The
        // forward table holds already halved terms, the inverse table plain cos and -sin.
        for (int32_t k = 1; k < n / 4; k += 2, f += 4, i += 4) {
            for (int lane = 0; lane < 2; ++lane) {
                const double t = 2.0 * test::kPi * (k + lane) / n;
                ASSERT_NEAR(f[lane], 0.5 * std::cos(t), 4e-16);
                ASSERT_NEAR(f[2 + lane], 0.5 - 0.5 * std::sin(t), 4e-16);
                ASSERT_NEAR(i[lane], std::cos(t), 4e-16);
                ASSERT_NEAR(i[2 + lane], -std::sin(t), 4e-16);
            }
        }
    }
    for (int32_t order : {17, 18}) {
        BuiltSpec b(order);
        const double* f = b.spec->splitTwiddlesForward;
        const double* i = b.spec->splitTwiddlesInverse;
        const int64_t n = int64_t(1) << order;
        // A fine part of 512 bins takes 1024 doubles, followed by one complex value per block of
        // 512 bins. Order 18 has 262144 / 2048 = 128 blocks, hence 1024 + 256 doubles. Order 17
        // still uses the single-level form, as its halved cosine shows.
        const size_t twoLevelDoubles = 1024 + size_t(n / 2048) * 2;
        if (order == 17) {
            EXPECT_EQ(f[1], 0.5 * std::cos(2.0 * test::kPi * 2 / double(n)));
            continue;
        }
        // In the two-level form both directions hold the same plain cos and -sin values, unlike
        // the single-level tables.
        EXPECT_EQ(std::memcmp(f, i, twoLevelDoubles * 8), 0);
        for (int32_t k = 1; k < 512; k += 2) {
            ASSERT_NEAR(f[2 * (k - 1) + 1], std::cos(2.0 * test::kPi * (k + 1) / double(n)), 4e-16);
            ASSERT_NEAR(f[2 * (k - 1) + 3], -std::sin(2.0 * test::kPi * (k + 1) / double(n)), 4e-16);
        }
        const double* coarse = f + 1024;
        for (int64_t j = 0; j < n / 2048; ++j) {
            ASSERT_NEAR(coarse[2 * j], std::cos(2.0 * test::kPi * 512.0 * double(j) / double(n)), 4e-16);
            ASSERT_NEAR(coarse[2 * j + 1], -std::sin(2.0 * test::kPi * 512.0 * double(j) / double(n)), 4e-16);
        }
    }
}

TEST_F(LargeFftPlan, OrderSixteenLevelTable)
{
    BuiltSpec b(16);
    const RealFftSpec& s = *b.spec;
    EXPECT_EQ(s.workSize, 32768);
    EXPECT_EQ(s.levelTwiddles[1], nullptr);
    // Column block 0, first pass: positions j = 0, 1 of W = e^(-2 pi i / 8192).
    const double* t = s.levelTwiddles[0];
    EXPECT_EQ(t[0], 1.0);
    EXPECT_NEAR(t[1], std::cos(2.0 * test::kPi / 8192.0), 4e-16);
    EXPECT_NEAR(t[3], -std::sin(2.0 * test::kPi / 8192.0), 4e-16);
    // Slot 3 of positions 14, 15 closes the 16 positions of the first pass.
    const double* last = t + 4 * (3 * 8 - 1);
    EXPECT_NEAR(last[1], std::cos(2.0 * test::kPi * 45.0 / 8192.0), 4e-16);
    // The second pass: p = 0, 1 of 16 columns, two slots, W = e^(-2 pi i / 32768).
    const double* second = t + 4 * 3 * 8;
    const double* p1 = second + 4 * 2 * 8; // p = 1, columns 0 and 1, slot 1
    EXPECT_NEAR(p1[0], std::cos(2.0 * test::kPi * 2048.0 / 32768.0), 4e-16);
    EXPECT_NEAR(p1[3], -std::sin(2.0 * test::kPi * 2049.0 / 32768.0), 4e-16);
    // 112 complex values per column block, 128 blocks.
    const double* next = second + 4 * 2 * 16;
    EXPECT_NEAR(next[0], std::cos(2.0 * test::kPi * 16.0 / 8192.0), 4e-16);
    EXPECT_NEAR(next[1], std::cos(2.0 * test::kPi * 17.0 / 8192.0), 4e-16);
    EXPECT_LE(bytes(t + 2 * 14336), bytes(s.splitTwiddlesForward));
}

TEST_F(LargeFftPlan, TiledBitReversalFromOrderTwenty)
{
    BuiltSpec b(20);
    const RealFftSpec& s = *b.spec;
    EXPECT_GE(s.workSize, 131072);
    // The entries are premultiplied by 64: i = 1 reverses to 64 in seven bits and is stored as
    // 4096.
    for (int32_t i = 0; i < 128; ++i)
        ASSERT_EQ(s.bitReverseTable[i], int32_t(64 * reverseBits(i, 7)));
    EXPECT_EQ(s.bitReverseTable[128 + 1024], 0);
}

TEST_F(LargeFftPlan, OrderTwentyFourRecursesOneLevel)
{
    BuiltSpec b(24);
    ASSERT_EQ(b.status, kernelOk);
    ASSERT_TRUE(b.mem.guardsIntact());
    const RealFftSpec& s = *b.spec;
    ASSERT_NE(s.levelTwiddles[1], nullptr);
    EXPECT_EQ(s.levelTwiddles[2], nullptr);
    // Tables lie deepest first: block twiddles, then depth 1, then depth 0. The gaps fix the room
    // reserved, 2^11 complex values for the blocks and 2^14 for the depth-1 level.
    EXPECT_LT(bytes(s.complexTwiddles), bytes(s.levelTwiddles[1]));
    EXPECT_LT(bytes(s.levelTwiddles[1]), bytes(s.levelTwiddles[0]));
    // Blocks of 2^11 behind the depth-1 level of 2^15.
    EXPECT_EQ(bytes(s.levelTwiddles[1]) - bytes(s.complexTwiddles), 16 << 11);
    EXPECT_EQ(bytes(s.levelTwiddles[0]) - bytes(s.levelTwiddles[1]), 16 << 14);
    EXPECT_EQ(s.workSize, 262144);
}

} // namespace
} // namespace zyn
