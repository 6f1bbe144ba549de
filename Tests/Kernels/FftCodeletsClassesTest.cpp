/*
 * Tests the FFT codelets held in the rows of fftCodeletTable, mostly by slot number. slotKind
 * turns a slot number into a kind (real or complex, point count, scaled or not), oracle computes
 * that transform in long double, and run calls the slot through the matching pointer. The
 * parameterized tests apply this to the four class rows in kClassRows. The others pin down exact
 * bits: where a scale factor is applied, which slots of two classes agree, and the order of
 * operations, which modelDft replays in scalar steps.
 */
#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

// The codelet rows of the SSSE3 class (1 and 6) and of the SSSE3-with-MOVBE
// class (2 and 7), slot by slot.

namespace zyn {
namespace {

using test::bitsOf;
using test::GuardedBuffer;
using test::randomDoubles;

using test::kUlp;

// One kernel class with its two table rows. index selects the class to pin, while forward and
// inverse index fftCodeletTable directly; slots sets how slotKind splits the complex part of the
// row.
struct ClassRows
{
    int32_t index;
    int32_t forward;
    int32_t inverse;
    int slots;
};

const ClassRows kClassRows[] = {
    {2, kCodeletRowForward_ssse3, kCodeletRowInverse_ssse3, 24},
    {3, kCodeletRowForward_movbe, kCodeletRowInverse_movbe, 24},
    {4, kCodeletRowForward_sse41, kCodeletRowInverse_sse41, 24},
    {5, kCodeletRowForward_avx, kCodeletRowInverse_avx, 26},
};

// What a slot of a 24-slot row (complex orders 0-5) or a 26-slot one (0-6)
// computes.
struct Slot
{
    bool complex;
    int points;
    bool scaled;
};

// Slots 0-5 are real and unscaled with 1 to 32 points, 6-11 their scaled forms, then come the
// complex ones in the same order. The row size matters from slot 12 on: slot 18 is the scaled
// 1-point complex codelet in a 24-slot row (c = 6, orders = 6) but the unscaled 64-point one in a
// 26-slot row (orders = 7).
Slot slotKind(int slot, int slots = 24)
{
    if (slot < 12)
        return {false, 1 << (slot % 6), slot >= 6};
    const int orders = (slots - 12) / 2, c = slot - 12;
    return {true, 1 << (c % orders), c >= orders};
}

// The unscaled twin of a scaled slot.
int twinOf(int slot, int slots)
{
    // Valid for scaled slots alone. The distance is the number of orders: in a 26-slot row 25 - 7
    // = 18, both 64 points; in a 24-slot row 23 - 6 = 17, both 32 points.
    return slot < 12 ? slot - 6 : slot - (slots - 12) / 2;
}

// The long-double transform a slot computes, on the doubles of in.
std::vector<long double> oracle(const Slot& s, bool forward, const std::vector<double>& in, double factor)
{
    const int n = s.points;
    std::vector<long double> out(s.complex ? 2 * n : n);
    // Plain slots ignore the factor, so the expected values must as well.
    const long double f = s.scaled ? factor : 1.0L;
    if (s.complex) {
        for (int k = 0; k < n; ++k) {
            // Neither direction divides by n here; a scaled slot gets its normalization from the
            // factor alone.
            const test::LComplex bin = test::naiveComplexBin(in.data(), n, k, forward ? -1 : 1);
            out[2 * k] = bin.real() * f;
            out[2 * k + 1] = bin.imag() * f;
        }
    } else if (forward) {
        // A real transform of n samples yields n doubles, since the packed layout drops the
        // mirrored bins; the inverse branch reads the same layout.
        const auto packed = test::naivePackedSpectrum(in.data(), n);
        for (int i = 0; i < n; ++i)
            out[i] = packed[i] * f;
    } else {
        const test::LongDoubleRoots roots(n);
        for (int j = 0; j < n; ++j)
            out[j] = roots.inverseSample(in.data(), j) * f;
    }
    return out;
}

// A non-null scaled pointer decides the call, so callers can pass a factor for any slot and a
// plain one disregards it.
void run(const FftCodeletSlot& slot, const double* src, double* dst, double factor)
{
    if (slot.scaled)
        slot.scaled(src, dst, factor);
    else
        slot.plain(src, dst);
}

class CodeletRows : public ::testing::TestWithParam<ClassRows>
{
};

// Every slot against the long-double transform of its kind: in place with
// the same bits as into another array, and for the complex ones 8 bytes off a
// 16-byte boundary with the same bits as aligned.
TEST_P(CodeletRows, EverySlotComputesItsTransformInPlaceAndAtAnyAlignment)
{
    const ClassRows rows = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(rows.index);
    for (bool forward : {true, false}) {
        // The row is taken straight from the table and not through a dispatching function, so the
        // slots tested are exactly those of this row.
        const FftCodeletSlot* row = fftCodeletTable[forward ? rows.forward : rows.inverse];
        for (int slot = 0; slot < rows.slots; ++slot) {
            const Slot kind = slotKind(slot, rows.slots);
            // Stops the test before run would call through a null pointer.
            ASSERT_TRUE(kind.scaled ? row[slot].scaled != nullptr : row[slot].plain != nullptr) << slot;
            // Number of doubles, not of points: a complex point takes two.
            const int count = kind.complex ? 2 * kind.points : kind.points;
            const size_t bytes = size_t(count) * 8;
            const auto in = randomDoubles(size_t(count), 40 + slot);
            const double factor = 0.3;
            const auto want = oracle(kind, forward, in, factor);

            // Offsets 8 and 24 both lie 8 bytes off a 16-byte boundary but differ modulo 32, so
            // source and destination are also misaligned relative to each other for 32-byte
            // access. Real slots go through this run as well.
            GuardedBuffer src(bytes), dst(bytes), inPlace(bytes), offsetSrc(bytes, 8), offsetDst(bytes, 24);
            std::memcpy(src.data(), in.data(), bytes);
            std::memcpy(inPlace.data(), in.data(), bytes);
            std::memcpy(offsetSrc.data(), in.data(), bytes);
            run(row[slot], src.doubles(), dst.doubles(), factor);
            run(row[slot], inPlace.doubles(), inPlace.doubles(), factor);
            run(row[slot], offsetSrc.doubles(), offsetDst.doubles(), factor);
            // 4 rounding levels at most for 32 points (6 for 64), each up to
            // half a unit of the largest value, the constants within one.
            EXPECT_LT(test::relativeError(dst.doubles(), want, size_t(count)), (kind.points == 64 ? 6 : 4) * kUlp)
                << "slot " << slot << (forward ? " forward" : " inverse");
            EXPECT_EQ(std::memcmp(inPlace.data(), dst.data(), bytes), 0) << "slot " << slot;
            EXPECT_EQ(std::memcmp(offsetDst.data(), dst.data(), bytes), 0) << "slot " << slot;
            EXPECT_EQ(std::memcmp(src.data(), in.data(), bytes), 0) << "slot " << slot;
            EXPECT_TRUE(dst.guardsIntact() && inPlace.guardsIntact() && offsetDst.guardsIntact()) << slot;
        }
    }
}

// A factor of 1 gives the unscaled twin's bits; so does a power of two times
// the twin's, whatever layer the factor is applied at.
TEST_P(CodeletRows, ScaledSlotsWithFactorOneOrAPowerOfTwoGiveTheirTwinsBits)
{
    const ClassRows rows = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(rows.index);
    for (int32_t r : {rows.forward, rows.inverse}) {
        const FftCodeletSlot* row = fftCodeletTable[r];
        // Slots 0-5 are unscaled and have no twin below them; the unscaled complex slots are
        // skipped inside the loop.
        for (int slot = 6; slot < rows.slots; ++slot) {
            const Slot kind = slotKind(slot, rows.slots);
            if (!kind.scaled)
                continue;
            const int count = kind.complex ? 2 * kind.points : kind.points;
            const auto in = randomDoubles(size_t(count), 60 + slot);
            std::vector<double> plain(count), one(count), four(count);
            row[twinOf(slot, rows.slots)].plain(in.data(), plain.data());
            row[slot].scaled(in.data(), one.data(), 1.0);
            // Multiplying by 4 changes only the exponent as long as nothing overflows or
            // underflows, so it commutes with each rounding and the result is the same wherever
            // the codelet multiplies.
            row[slot].scaled(in.data(), four.data(), 4.0);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(bitsOf(one[i]), bitsOf(plain[i])) << "row " << r << " slot " << slot;
                ASSERT_EQ(bitsOf(four[i]), bitsOf(4.0 * plain[i])) << "row " << r << " slot " << slot;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, CodeletRows, ::testing::ValuesIn(kClassRows),
                         [](const auto& info) { return "Index" + std::to_string(info.param.index); });

// The SSSE3 class's scaled complex codelets multiply their outputs: any
// factor gives the unscaled output times the factor, bit for bit.
TEST(CodeletRowsSsse3, ScaledComplexSlotsScaleTheOutputs)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(2);
    for (int32_t r : {kCodeletRowForward_ssse3, kCodeletRowInverse_ssse3}) {
        const FftCodeletSlot* row = fftCodeletTable[r];
        for (int slot = 18; slot < 24; ++slot) {
            // Slots 18-23 hold 1 to 32 complex points, hence 2 to 64 doubles; slot - 6 is the
            // unscaled codelet of the same size.
            const int count = 2 << (slot - 18);
            const auto in = randomDoubles(size_t(count), 80 + slot);
            std::vector<double> plain(count), scaled(count);
            row[slot - 6].plain(in.data(), plain.data());
            row[slot].scaled(in.data(), scaled.data(), 0.37);
            // Unlike a power of two, 0.37 rounds, so equal bits show that the factor is applied
            // once, to the finished outputs.
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(bitsOf(scaled[i]), bitsOf(plain[i] * 0.37)) << "slot " << slot;
        }
    }
}

// The written-out 8-point codelets and the impulses, constants and tones
// of the 8- and 32-point ones; the real rows are the same routines in both
// classes.
TEST(CodeletRowsSsse3, RealCodeletExamples)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(2);
    const double h = kSqrtHalf;
    double out[32];
    const double impulse0[8] = {1, 0, 0, 0, 0, 0, 0, 0}, impulse1[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    realCodeletFwd8_ssse3(impulse0, out);
    // The packed order is bin 0, bin 4, then real and imaginary parts of bins 1, 2 and 3. An
    // impulse at sample 0 makes each bin 1 + 0i.
    const double want0[8] = {1, 1, 1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], want0[i]) << i;
    realCodeletFwd8_ssse3(impulse1, out);
    // An impulse at sample 1 gives bin k the value exp(-i pi k / 4): bin 4 is -1, bin 1 is h - hi,
    // bin 2 is -i and bin 3 is -h - hi.
    const double want1[8] = {1, -1, h, -h, 0, -1, -h, -h};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], want1[i]) << i;

    const double dc[8] = {1, 0, 0, 0, 0, 0, 0, 0}, nyquist[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    // Entries 2 and 3 are the real and imaginary part of bin 1. The inverse also counts the
    // mirrored bin 7, so they produce 2 cos and -2 sin of 2 pi i / 8, with amplitude 2.
    const double re1[8] = {0, 0, 1, 0, 0, 0, 0, 0}, im1[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    realCodeletInv8_ssse3(dc, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], 1.0);
    realCodeletInv8_ssse3(nyquist, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], i % 2 ? -1.0 : 1.0);
    realCodeletInv8_ssse3(re1, out);
    const double cosines[8] = {2, kSqrt2, 0, -kSqrt2, -2, -kSqrt2, 0, kSqrt2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], cosines[i]) << i;
    realCodeletInv8_ssse3(im1, out);
    // The expected values come from std::sin with a rounded argument, so this check needs a
    // tolerance where the cosines above compare exactly.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], -2.0 * std::sin(2.0 * test::kPi * i / 8), 1e-15) << i;

    std::vector<double> x(32, 0.25), alternating(32), impulse(32, 0.0), spectrum(32, 0.0);
    for (int i = 0; i < 32; ++i)
        alternating[i] = i % 2 ? -1.0 : 1.0;
    impulse[0] = 1.0;
    // The 32 samples of 0.25 sum to exactly 8 in bin 0. The alternating signal below lands in bin
    // 16, which the packed order keeps at index 1.
    realCodeletFwd32_ssse3(x.data(), out);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(out[k], k == 0 ? 8.0 : 0.0) << k;
    realCodeletFwd32_ssse3(alternating.data(), out);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(out[k], k == 1 ? 32.0 : 0.0) << k;
    realCodeletFwd32_ssse3(impulse.data(), out);
    // Indices 0 and 1 are the two purely real bins; after them even indices are real parts, 1 for
    // an impulse, and odd ones imaginary parts, 0.
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(out[k], (k < 2 || k % 2 == 0) ? 1.0 : 0.0) << k;
    spectrum[0] = 1.0;
    realCodeletInv32_ssse3(spectrum.data(), out);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(out[i], 1.0) << i;
}

// The one-point entries copy the bits, negative zero and NaN payloads too.
TEST(CodeletRowsSsse3, OnePointEntriesCopyTheBits)
{
    const double nan = std::bit_cast<double>(uint64_t(0x7FF8000000012345ull));
    const double in[2] = {-0.0, nan};
    double out[2] = {1, 1};
    for (int32_t r : {kCodeletRowForward_ssse3, kCodeletRowInverse_ssse3, kCodeletRowForward_movbe,
                      kCodeletRowInverse_movbe}) {
        fftCodeletTable[r][0].plain(in, out);
        // Compared as bits because 0.0 == -0.0 would hide a lost sign and a NaN is unequal even to
        // itself.
        EXPECT_EQ(bitsOf(out[0]), bitsOf(-0.0));
        fftCodeletTable[r][0].plain(in + 1, out);
        EXPECT_EQ(bitsOf(out[0]), bitsOf(nan));
        // The complex one-point entry moves two doubles, real and imaginary part, where the real
        // entry moves one.
        fftCodeletTable[r][kCodeletComplexSlot].plain(in, out);
        EXPECT_EQ(bitsOf(out[0]), bitsOf(-0.0));
        EXPECT_EQ(bitsOf(out[1]), bitsOf(nan));
    }
}

// Index 3 against index 2: the same bits where the rows share the
// operations, within a few units of the last place of the largest output
// where they do not.
TEST(CodeletRowsMovbe, AgreeWithTheSsse3RowsBitForBitOrToRounding)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(3);
    // All real slots agree, and so do the unscaled complex ones up to 4 points. Among the scaled
    // complex slots just 1 and 2 points agree: from 4 points on the MOVBE row scales after the
    // first layer while the SSSE3 row scales the outputs, which rounds differently.
    const bool sameOperations[24] = {true, true, true, true, true, true, true,  true,  true,  true,  true,  true,
                                     true, true, true, false, false, false, true, true, false, false, false, false};
    for (bool forward : {true, false}) {
        const FftCodeletSlot* mine = fftCodeletTable[forward ? kCodeletRowForward_movbe : kCodeletRowInverse_movbe];
        const FftCodeletSlot* theirs =
            fftCodeletTable[forward ? kCodeletRowForward_ssse3 : kCodeletRowInverse_ssse3];
        for (int slot = 0; slot < 24; ++slot) {
            const Slot kind = slotKind(slot);
            const int count = kind.complex ? 2 * kind.points : kind.points;
            const auto in = randomDoubles(size_t(count), 90 + slot);
            std::vector<double> a(count), b(count);
            run(mine[slot], in.data(), a.data(), 0.7);
            run(theirs[slot], in.data(), b.data(), 0.7);
            if (sameOperations[slot]) {
                EXPECT_EQ(std::memcmp(a.data(), b.data(), size_t(count) * 8), 0) << "slot " << slot;
            } else {
                // Errors are measured against the largest output, since an output that nearly
                // cancels can differ by many of its own units.
                double peak = 0, err = 0;
                for (int i = 0; i < count; ++i) {
                    peak = std::max(peak, std::fabs(b[i]));
                    err = std::max(err, std::fabs(a[i] - b[i]));
                }
                EXPECT_LT(err, 4 * kUlp * peak) << "slot " << slot;
            }
        }
    }
}

// The operations that the SSSE3-with-MOVBE complex codelets prescribe, one
// scalar step at a time: first layer (scaled there), second layer, twiddles
// (a quarter turn exchanges parts; an odd eighth turn adds first in the first
// stage of 16 and 32 points and multiplies first in the 8-point scheme;
// others two products and a sum), then the transforms of N/4 points.
struct Cx
{
    // A bare pair of doubles, so that each product and sum of the model is written out and its
    // rounding order is fixed by the code below, not by a library's complex arithmetic.
    double re, im;
};

// Transforms z in place, with natural order in and out. n must be a power of two and sigma is -1
// for forward, 1 for inverse. The factor is ignored for 1 and 2 points, which return before the
// scaling step.
void modelDft(std::vector<Cx>& z, int n, int sigma, bool scaled, double f)
{
    if (n == 1)
        return;
    if (n == 2) {
        const Cx a = z[0], b = z[1];
        z[0] = {a.re + b.re, a.im + b.im};
        z[1] = {a.re - b.re, a.im - b.im};
        return;
    }
    // From here n is at least 4. The sums in a feed the even bins and the differences in b the odd
    // ones.
    const int half = n / 2, m = n / 4;
    std::vector<Cx> a(half), b(half);
    for (int i = 0; i < half; ++i) {
        a[i] = {z[i].re + z[i + half].re, z[i].im + z[i + half].im};
        b[i] = {z[i].re - z[i + half].re, z[i].im - z[i + half].im};
        if (scaled) {
            a[i] = {a[i].re * f, a[i].im * f};
            b[i] = {b[i].re * f, b[i].im * f};
        }
    }
    // Multiplies by sigma times i by swapping the parts and negating one, so it adds no rounding.
    const auto sigmaI = [&](Cx v) { return sigma < 0 ? Cx{v.im, -v.re} : Cx{-v.im, v.re}; };
    std::vector<std::vector<Cx>> t(4, std::vector<Cx>(m));
    for (int i = 0; i < m; ++i) {
        const Cx r = sigmaI(b[i + m]);
        t[0][i] = {a[i].re + a[i + m].re, a[i].im + a[i + m].im};
        t[2][i] = {a[i].re - a[i + m].re, a[i].im - a[i + m].im};
        t[1][i] = {b[i].re + r.re, b[i].im + r.im};
        t[3][i] = {b[i].re - r.re, b[i].im - r.im};
    }
    // Twiddle exponents are e = i * k, and rows with i = 0 or k = 0 are left out because their
    // factor is 1. For n = 4, m is 1 and the inner loop is empty, which also keeps the remainder
    // by n / 8 = 0 from being evaluated.
    for (int k = 1; k < 4; ++k) {
        for (int i = 1; i < m; ++i) {
            const int e = i * k;
            const Cx y = t[k][i];
            if (e == n / 4) {
                t[k][i] = sigmaI(y);
            } else if (e % (n / 8) == 0 && (e / (n / 8)) % 2 == 1) {
                // Counts eighths of a turn. For n = 16 and e = 6 it is 3, or 135 degrees, so u =
                // -1 and v = sigma, giving the factor (-1 + sigma i) times kSqrtHalf.
                const int odd = (e / (n / 8)) % 8;
                const double u = (odd == 1 || odd == 7) ? 1.0 : -1.0;
                const double v = sigma * ((odd == 1 || odd == 3) ? 1.0 : -1.0);
                if (n != 8) {
                    // Adding first rounds the sum and then one product; the branch below rounds
                    // two products and then the sum. The bits can differ, so the two must not be
                    // merged.
                    t[k][i] = {(u * y.re - v * y.im) * kSqrtHalf, (v * y.re + u * y.im) * kSqrtHalf};
                } else {
                    const double p = y.re * kSqrtHalf, q = y.im * kSqrtHalf;
                    t[k][i] = {u * p - v * q, v * p + u * q};
                }
            } else {
                // cos and sin of j pi / 16, j = 32 e / n, from the first octant.
                const int j = (e * (32 / n)) % 32, quadrant = j / 8, r = j % 8;
                // For n = 16 and e = 9, j is 18, quadrant 2 and r 2. The sine of 2 pi / 16 is read
                // as the cosine of 6 pi / 16, and the third row of cs negates both.
                const double c0 = kCosPi16[r], s0 = kCosPi16[8 - r];
                const double cs[4][2] = {{c0, s0}, {-s0, c0}, {-c0, -s0}, {s0, -c0}};
                const double C = cs[quadrant][0], S = sigma * cs[quadrant][1];
                // Each product must be rounded on its own; fusing one into the sum would drop a
                // rounding and could break the bit comparison.
                t[k][i] = {y.re * C - y.im * S, y.re * S + y.im * C};
            }
        }
    }
    // Row k holds the bins congruent to k modulo 4, so its output j is bin 4j + k. The recursion
    // passes scaled as false because the factor is already in the data.
    for (int k = 0; k < 4; ++k) {
        modelDft(t[k], m, sigma, false, f);
        for (int j = 0; j < m; ++j)
            z[4 * j + k] = t[k][j];
    }
}

TEST(CodeletRowsMovbe, ComplexCodeletsFollowTheirOperationOrderBitForBit)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(3);
    for (bool forward : {true, false}) {
        const FftCodeletSlot* row = fftCodeletTable[forward ? kCodeletRowForward_movbe : kCodeletRowInverse_movbe];
        // These are the unscaled and scaled complex slots of 4 to 32 points. One and two points
        // are left out; the model would return them without the factor.
        for (int slot : {14, 15, 16, 17, 20, 21, 22, 23}) {
            const Slot kind = slotKind(slot);
            for (uint32_t seed = 0; seed < 4; ++seed) {
                const auto in = randomDoubles(size_t(2 * kind.points), 100 * seed + slot);
                std::vector<Cx> z(kind.points);
                for (int i = 0; i < kind.points; ++i)
                    z[i] = {in[2 * i], in[2 * i + 1]};
                // The factor has to be the same 0.61 that run receives below.
                modelDft(z, kind.points, forward ? -1 : 1, kind.scaled, 0.61);
                std::vector<double> got(2 * kind.points);
                run(row[slot], in.data(), got.data(), 0.61);
                for (int i = 0; i < kind.points; ++i) {
                    ASSERT_EQ(bitsOf(got[2 * i]), bitsOf(z[i].re)) << "slot " << slot << " bin " << i;
                    ASSERT_EQ(bitsOf(got[2 * i + 1]), bitsOf(z[i].im)) << "slot " << slot << " bin " << i;
                }
            }
        }
    }
}

TEST(CodeletRowsMovbe, ImpulsesGiveExactSpectra)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(3);
    std::vector<double> z(64, 0.0), out(64);
    z[0] = 1.0;
    // The 64 doubles are 32 complex points with a 1 at point 0, so each bin is 1 + 0i in both
    // directions and exact equality is fair.
    for (auto codelet : {complexCodeletFwd32_movbe, complexCodeletInv32_movbe}) {
        codelet(z.data(), out.data());
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(out[2 * k], 1.0) << k;
            EXPECT_EQ(out[2 * k + 1], 0.0) << k;
        }
    }
    std::vector<double> x(32, 0.0);
    x[0] = 1.0;
    // Slot 5 is the unscaled 32-point real codelet and fills the first 32 entries of out.
    fftCodeletTable[kCodeletRowForward_movbe][5].plain(x.data(), out.data());
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(out[k], (k < 2 || k % 2 == 0) ? 1.0 : 0.0) << k;
    // Read as a packed spectrum, the same array has just bin 0 set, which gives a constant 1 in
    // each sample.
    fftCodeletTable[kCodeletRowInverse_movbe][5].plain(x.data(), out.data());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(out[i], 1.0) << i;
}

} // namespace
} // namespace zyn
