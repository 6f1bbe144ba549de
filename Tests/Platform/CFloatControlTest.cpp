#include "Platform/CFloatControl.h"
#include "Platform/CFloatControlGuard.h"
#include "Platform/CFloatUnits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

namespace zyn {
namespace {

using F = CFloatControl;

// The bits every system's runtime carries on x86-64.
constexpr uint32_t kPortableMask = F::kMaskEm | F::kMaskRc | F::kMaskDn;

class CFloatControlTest : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = F::get(); }
    void TearDown() override { F::set(m_saved, kPortableMask | F::kMaskPc); }

private:
    uint32_t m_saved = 0;
};

// Opaque to the optimiser, so the arithmetic below runs at run time under
// the mode in force.
double runtime(double v)
{
    volatile double x = v;
    return x;
}

// By the bits: under denormals-are-zero a comparison would see a denormal as 0.
bool isZero(double v)
{
    return (std::bit_cast<uint64_t>(v) << 1) == 0;
}

uint16_t x87Word()
{
    uint16_t v;
    __asm__ volatile("fnstcw %0" : "=m"(v));
    return v;
}

TEST_F(CFloatControlTest, SetReturnsTheOldWordAndChangesOnlyTheMaskedBits)
{
    const uint32_t start = F::get();
    EXPECT_EQ(start & F::kMaskEm, F::kMaskEm) << "the test expects a masked start";
    struct Case
    {
        uint32_t value;
        uint32_t mask;
    };
    const Case cases[] = {
        {0, F::kEmZeroDivide},
        {F::kEmInexact | F::kEmDenormal, F::kMaskEm},
        {F::kRcUp, F::kMaskRc},
        {F::kRcChop, F::kMaskRc},
        {F::kDnFlush, F::kMaskDn},
        {F::kDnFlushOperandsSaveResults, F::kMaskDn},
        {F::kDnSaveOperandsFlushResults, F::kMaskDn},
        {F::kRcDown, F::kRcDown}, // one bit of a field is merged bitwise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.value << "/" << c.mask);
        uint32_t before = F::get();
        EXPECT_EQ(F::set(c.value, c.mask), before);
        uint32_t after = F::get();
        EXPECT_EQ(after & c.mask, c.value & c.mask);
        EXPECT_EQ(after & kPortableMask & ~c.mask, before & kPortableMask & ~c.mask);
        F::set(start, kPortableMask);
        EXPECT_EQ(F::get() & kPortableMask, start & kPortableMask);
    }
}

TEST_F(CFloatControlTest, RoundingModeReachesArithmetic)
{
    F::set(F::kRcNear, F::kMaskRc);
    const double nearest = runtime(1.0) / runtime(3.0); // 1/3 rounds down to nearest
    const double above = std::nextafter(nearest, 1.0);
    struct Case
    {
        uint32_t rc;
        double positive;
        double negative;
    };
    const Case cases[] = {
        {F::kRcNear, nearest, -nearest},
        {F::kRcDown, nearest, -above},
        {F::kRcUp, above, -nearest},
        {F::kRcChop, nearest, -nearest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        F::set(c.rc, F::kMaskRc);
        EXPECT_EQ(runtime(1.0) / runtime(3.0), c.positive);
        EXPECT_EQ(runtime(-1.0) / runtime(3.0), c.negative);
    }
}

TEST_F(CFloatControlTest, DenormalModesReachArithmetic)
{
    F::set(F::kDnSave, F::kMaskDn);
    const double denormal = runtime(DBL_MIN) / runtime(4.0);
    ASSERT_FALSE(isZero(denormal));
    struct Case
    {
        uint32_t dn;
        bool resultsFlushed;
        bool operandsZero;
    };
    const Case cases[] = {
        {F::kDnSave, false, false},
        {F::kDnFlush, true, true},
        {F::kDnFlushOperandsSaveResults, false, true},
        {F::kDnSaveOperandsFlushResults, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dn);
        F::set(c.dn, F::kMaskDn);
        // An inexact tiny result, and a denormal operand of a normal result.
        EXPECT_EQ(isZero(runtime(DBL_MIN) / runtime(3.0)), c.resultsFlushed);
        EXPECT_EQ(isZero(runtime(denormal) * runtime(0x1p60)), c.operandsZero);
    }
}

// The Windows x64 runtime leaves the x87 unit alone; where the backend maps
// onto it, exception masks, rounding and precision must land in its bits.
TEST_F(CFloatControlTest, X87UnitFollowsWhereTheBackendDrivesIt)
{
    const uint16_t before = x87Word();
    F::set(F::kRcUp | F::kPc53, F::kEmZeroDivide | F::kMaskRc | F::kMaskPc);
    const uint16_t during = x87Word();
    if (during == before)
        GTEST_SKIP() << "this runtime drives only the SSE unit";
    EXPECT_EQ(during & 0x0004, 0) << "zero-divide unmasked";
    EXPECT_EQ(during & 0x003B, before & 0x003B) << "other exceptions untouched";
    EXPECT_EQ((during >> 10) & 3, 2) << "round up";
    EXPECT_EQ((during >> 8) & 3, 2) << "53-bit precision";
    EXPECT_EQ(F::get() & F::kMaskPc, F::kPc53);
    F::set(F::kEmZeroDivide | F::kRcNear | F::kPc64, F::kEmZeroDivide | F::kMaskRc | F::kMaskPc);
    EXPECT_EQ(x87Word(), before);
}

TEST_F(CFloatControlTest, GuardMasksAndRoundsToNearestThenRestoresTheCaller)
{
    // Outside the guard's mask, flushing stays as the caller had it.
    const uint32_t callerBits = F::kRcUp | F::kDnFlush;
    F::set(callerBits, F::kEmZeroDivide | F::kEmInvalid | F::kMaskRc | F::kMaskDn);
    const uint32_t caller = F::get();
    {
        CFloatControlGuard guard;
        uint32_t inside = F::get();
        EXPECT_EQ(inside & CFloatControlGuard::kMask, CFloatControlGuard::kValue);
        EXPECT_EQ(inside & F::kMaskDn, F::kDnFlush);
        // Unmasked, these would trap.
        EXPECT_TRUE(std::isinf(runtime(1.0) / runtime(0.0)));
        EXPECT_TRUE(std::isnan(runtime(0.0) / runtime(0.0)));
        {
            CFloatControlGuard nested; // already right: leaves the word be
            EXPECT_EQ(F::get(), inside);
        }
        EXPECT_EQ(F::get(), inside);
    }
    EXPECT_EQ(F::get(), caller);

    F::set(CFloatControlGuard::kValue, CFloatControlGuard::kMask);
    const uint32_t right = F::get();
    {
        CFloatControlGuard guard;
        EXPECT_EQ(F::get(), right);
    }
    EXPECT_EQ(F::get(), right);
}

// A caller may set either unit alone (MXCSR through the compiler's
// intrinsics, x87 through fldcw), which the runtime's word cannot show: the
// guard masks both and gives each back bit for bit.
TEST_F(CFloatControlTest, GuardGivesEachUnitBackAsTheCallerHadIt)
{
    struct Case
    {
        uint32_t mxcsr;
        uint16_t x87;
    };
    const Case cases[] = {
        {0x1F80, 0x037F}, // the defaults: nothing to write
        {0x1D00, 0x037F}, // SSE invalid and zero-divide unmasked, x87 masked
        {0x1F80, 0x037A}, // the other way round
        {0x5F80, 0x037F}, // SSE rounds up, x87 to nearest
        {0x1F80, 0x0F7F}, // x87 rounds toward zero
        {0x9FC0, 0x027F}, // flush-to-zero and denormals-are-zero, 53-bit x87
        {0x0000, 0x0040}, // everything unmasked, x87 single precision
    };
    const CFloatUnits own = CFloatUnits::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.mxcsr << "/" << c.x87);
        const CFloatUnits caller(c.mxcsr, c.x87);
        caller.load();
        CFloatUnits inside = CFloatUnits::current();
        {
            CFloatControlGuard guard;
            inside = CFloatUnits::current();
        }
        const CFloatUnits after = CFloatUnits::current();
        own.load();
        EXPECT_EQ(inside.mxcsr() & (CFloatUnits::kMxcsrMasks | CFloatUnits::kMxcsrRounding), CFloatUnits::kMxcsrMasks);
        EXPECT_EQ(inside.x87() & (CFloatUnits::kX87Masks | CFloatUnits::kX87Rounding), CFloatUnits::kX87Masks);
        // Outside the guarded fields, the caller's modes hold inside too.
        EXPECT_EQ(inside.mxcsr() & 0x8040u, c.mxcsr & 0x8040u);
        EXPECT_EQ(inside.x87() & 0x0300u, c.x87 & 0x0300u);
        EXPECT_TRUE(after.sameModes(caller)) << std::hex << after.mxcsr() << "/" << after.x87();
    }
}

} // namespace
} // namespace zyn
