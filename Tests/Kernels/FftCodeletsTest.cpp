/*
 * Checks the real codelets of 1 to 32 points and the 32-point complex ones against written-out
 * results, fixed operation orders, a naive DFT and simple signals. Tests call a codelet by name or
 * fetch it from fftCodeletTable through forwardRow or inverseRow, and runReal then picks the plain
 * or the scaled slot. Real spectra are packed: slot 0 holds bin 0, slot 1 holds bin N/2, and slots
 * 2k and 2k+1 hold the real and imaginary parts of bin k. Neither direction normalises unless a
 * scale is given.
 */
#include "Kernels/FftCodelets.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::naivePackedSpectrum;
using test::randomDoubles;
using test::relativeError;

// The row is a constant, not the dispatched choice, so the tests that use it cover the same
// codelets whatever class is active.
const FftCodeletSlot* forwardRow()
{
    return fftCodeletTable[kCodeletRowForward_sse2];
}

const FftCodeletSlot* inverseRow()
{
    return fftCodeletTable[kCodeletRowInverse_sse2];
}

// Runs the real codelet of an order from a row, scaled when scale is given.
void runReal(const FftCodeletSlot* row, int order, const double* src, double* dst, const double* scale = nullptr)
{
    // The pointer is tested, not the value, so a scale of 0.0 or 1.0 still runs the scaled
    // codelet. The tests below rely on this for both values.
    if (scale)
        row[kCodeletScaledRealSlot + order].scaled(src, dst, *scale);
    else
        row[order].plain(src, dst);
}

TEST(FftCodelets, EightPointExamples)
{
    const double x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Slot 1 is 1-2+3-4+5-6+7-8 = -4. Slots 2 and 3 are bin 1, -4 + 9.65685424949238i; the
    // positive imaginary part fixes the sign of the forward exponent as negative.
    const double spectrum[8] = {36, -4, -4, 9.65685424949238, -4, 4, -4, 1.6568542494923806};
    double out[8];
    realCodeletForward8_sse2(x, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], spectrum[i]) << i;
    realCodeletInverse8_sse2(spectrum, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], 8.0 * x[i]) << i;
    // The scale 0.125 is a power of two and only moves the exponent (36 becomes 4.5), so exact
    // comparison still works.
    const double scaledSpectrum[8] = {4.5, -0.5, -0.5, 1.2071067811865475, -0.5, 0.5, -0.5, 0.20710678118654757};
    realCodeletForwardScaled8_sse2(x, out, 0.125);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], scaledSpectrum[i]) << i;
}

// Equality is exact, so a codelet that adds in another order can fail here even though it is
// mathematically the same.
TEST(FftCodelets, FourPointsFollowTheirOperationOrder)
{
    const auto v = randomDoubles(4 * 50, 11);
    for (size_t t = 0; t < v.size(); t += 4) {
        // The scale changes with each block of four and is usually no power of two, so scaling
        // before or after an addition can round differently.
        const double x0 = v[t], x1 = v[t + 1], x2 = v[t + 2], x3 = v[t + 3], s = 0.3 + x1;
        double f[4], i[4], fs[4], is[4];
        realCodeletForward4_sse41(&v[t], f);
        realCodeletInverse4_sse41(&v[t], i);
        realCodeletForwardScaled4_sse2(&v[t], fs, s);
        realCodeletInverseScaled4_sse2(&v[t], is, s);
        const double ef[4] = {(x0 + x2) + (x1 + x3), (x0 + x2) - (x1 + x3), x0 - x2, x3 - x1};
        // Bin 1 and its mirror both contribute to a real output, which is why x2 and x3 are
        // doubled.
        const double ei[4] = {(x0 + x1) + (x2 + x2), (x0 - x1) - (x3 + x3), (x0 + x1) - (x2 + x2),
                              (x0 - x1) + (x3 + x3)};
        // The scale goes into the half sums before the last addition: s * (x0 + x2) + s * (x1 +
        // x3), not s times the whole sum.
        const double a0 = s * (x0 + x2), a1 = s * (x1 + x3), d0 = s * (x0 - x2), d1 = s * (x1 - x3);
        // The scaled codelet forms x1 - x3 and negates it after scaling, where the plain one
        // computes x3 - x1 directly.
        const double efs[4] = {a0 + a1, a0 - a1, d0, 0.0 - d1};
        const double p = s * (x0 + x1), m = s * (x0 - x1), r = s * (x2 + x2), q = s * (x3 + x3);
        const double eis[4] = {p + r, m - q, p - r, m + q};
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(f[k], ef[k]);
            ASSERT_EQ(i[k], ei[k]);
            ASSERT_EQ(fs[k], efs[k]);
            ASSERT_EQ(is[k], eis[k]);
        }
    }
    double two[2] = {3.0, 5.0};
    // Source and destination are the same array, so both inputs must be read before either output
    // is stored: 3 + 5 = 8 and 3 - 5 = -2.
    realCodelet2_sse41(two, two);
    EXPECT_EQ(two[0], 8.0);
    EXPECT_EQ(two[1], -2.0);
    // A two-point transform is its own inverse up to a factor of 2, so 0.5 restores the input: (8
    // - 2) * 0.5 = 3.
    realCodeletScaled2_ssse3(two, two, 0.5);
    EXPECT_EQ(two[0], 3.0);
    EXPECT_EQ(two[1], 5.0);
    double one = 7.0;
    realCodelet1_avx(&one, &one);
    realCodeletScaled1_sse41(&one, &one, 3.0);
    EXPECT_EQ(one, 21.0);
}

// Every real codelet against the long-double DFT, in place and not, scaled
// and not; the inverse of the forward returns N times the input.
TEST(FftCodelets, RealCodeletsAgainstNaiveDft)
{
    for (int order = 0; order <= 5; ++order) {
        const int n = 1 << order;
        const auto x = randomDoubles(n, 20 + order);
        const auto expected = naivePackedSpectrum(x.data(), n);

        std::vector<double> spectrum(n), inPlace = x;
        runReal(forwardRow(), order, x.data(), spectrum.data());
        runReal(forwardRow(), order, inPlace.data(), inPlace.data());
        EXPECT_LT(relativeError(spectrum.data(), expected, n), 1e-15) << order;
        // Running in place must not change the result, so no input may be overwritten while it is
        // still needed.
        EXPECT_EQ(inPlace, spectrum) << order;

        std::vector<double> back(n), backInPlace = spectrum;
        runReal(inverseRow(), order, spectrum.data(), back.data());
        runReal(inverseRow(), order, backInPlace.data(), backInPlace.data());
        EXPECT_EQ(backInPlace, back);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], n * x[i], 1e-14) << order;

        // For these sizes 1/n is a power of two and exact, so the scaling adds no rounding error
        // of its own.
        const double scale = 1.0 / n;
        std::vector<double> scaled(n);
        runReal(forwardRow(), order, x.data(), scaled.data(), &scale);
        std::vector<long double> expectedScaled(expected.begin(), expected.end());
        for (auto& v : expectedScaled)
            v /= n;
        EXPECT_LT(relativeError(scaled.data(), expectedScaled, n), 1e-15) << order;
        std::vector<double> roundTrip(n);
        // The forward pass already divided by n, so a factor of 1 in the inverse returns x itself
        // instead of n times x.
        const double one = 1.0;
        runReal(inverseRow(), order, scaled.data(), roundTrip.data(), &one);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(roundTrip[i], x[i], 1e-15) << order;

        const double zero = 0.0;
        runReal(forwardRow(), order, x.data(), scaled.data(), &zero);
        for (double v : scaled)
            EXPECT_EQ(v, 0.0);
        runReal(inverseRow(), order, x.data(), scaled.data(), &zero);
        for (double v : scaled)
            EXPECT_EQ(v, 0.0);
    }
}

TEST(FftCodelets, SpecialSequences)
{
    // Starts at order 1 because a one-point transform has no slot 1 to set or check.
    for (int order = 1; order <= 5; ++order) {
        const int n = 1 << order;
        std::vector<double> x(n), out(n);

        x.assign(n, 0.0);
        x[0] = 1.0;
        runReal(forwardRow(), order, x.data(), out.data());
        // An impulse has the value 1 in every bin: slots 0 and 1 and the real parts in even slots
        // are 1, the imaginary parts in odd slots 0.
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(out[k], (k < 2 || k % 2 == 0) ? 1.0 : 0.0) << "impulse " << order;

        x.assign(n, 0.75);
        runReal(forwardRow(), order, x.data(), out.data());
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(out[k], k == 0 ? 0.75 * n : 0.0) << "constant " << order;

        for (int i = 0; i < n; ++i)
            x[i] = i % 2 ? -1.0 : 1.0;
        runReal(forwardRow(), order, x.data(), out.data());
        // The alternating signal lies wholly in bin N/2, which is packed into slot 1.
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(out[k], k == 1 ? double(n) : 0.0) << "alternating " << order;

        x.assign(n, 0.0);
        x[0] = 1.0;
        runReal(inverseRow(), order, x.data(), out.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[i], 1.0);
        x[0] = 0.0;
        x[1] = 1.0;
        runReal(inverseRow(), order, x.data(), out.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[i], i % 2 ? -1.0 : 1.0);
        // Slot 2 exists only from four points on. A 1 there is the real part of bin 1, counted
        // with its mirror: for n = 4 the output is about 2, 0, -2, 0.
        if (n >= 4) {
            x[1] = 0.0;
            x[2] = 1.0;
            runReal(inverseRow(), order, x.data(), out.data());
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(out[i], 2.0 * std::cos(2.0 * test::kPi * i / n), 4e-15);
        }
    }
}

using Complex32 = void (*)(const double*, double*);

TEST(FftCodelets, Complex32AgainstNaiveDftAtBothAlignments)
{
    const auto z = randomDoubles(64, 30);
    for (int sign : {-1, 1}) {
        const Complex32 plainCodelet =
            sign < 0 ? forwardRow()[kCodeletComplex32Slot].plain : inverseRow()[kCodeletComplex32Slot].plain;
        const FftCodeletScaled scaledCodelet = sign < 0 ? forwardRow()[kCodeletComplex32ScaledSlot].scaled
                                                        : inverseRow()[kCodeletComplex32ScaledSlot].scaled;
        std::vector<long double> expected(64);
        for (int k = 0; k < 32; ++k) {
            const auto bin = test::naiveComplexBin(z.data(), 32, k, sign);
            expected[2 * k] = bin.real();
            expected[2 * k + 1] = bin.imag();
        }
        // 512 bytes hold 32 complex values as pairs of doubles. The buffers shifted by 8 bytes
        // would make a load or store that demands 16-byte alignment fault.
        GuardedBuffer aligned(512, 0), offset(512, 8), out(512, 8);
        std::memcpy(aligned.data(), z.data(), 512);
        std::memcpy(offset.data(), z.data(), 512);
        std::vector<double> reference(64);
        plainCodelet(z.data(), reference.data());
        EXPECT_LT(relativeError(reference.data(), expected, 64), 1e-15);
        plainCodelet(aligned.doubles(), aligned.doubles());
        plainCodelet(offset.doubles(), out.doubles());
        // Comparing bytes is stricter than comparing values, since it also tells 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(aligned.data(), reference.data(), 512), 0) << "in place, aligned";
        EXPECT_EQ(std::memcmp(out.data(), reference.data(), 512), 0) << "8-byte aligned";
        EXPECT_TRUE(out.guardsIntact());

        // The scaled twin is the unscaled result times the scale, bit for bit.
        std::vector<double> scaled(64);
        scaledCodelet(z.data(), scaled.data(), 0.1);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(scaled[i], reference[i] * 0.1);
    }
}

TEST(FftCodelets, Complex32ToneAndRoundTrip)
{
    std::vector<double> z(64), spectrum(64), back(64);
    for (int n = 0; n < 32; ++n) {
        // One complex tone with three turns in 32 samples. The forward transform gathers it in bin
        // 3 with height 32; a wrong exponent sign would put it in bin 29.
        z[2 * n] = std::cos(2.0 * test::kPi * 3 * n / 32);
        z[2 * n + 1] = std::sin(2.0 * test::kPi * 3 * n / 32);
    }
    complexCodeletForward32_sse2(z.data(), spectrum.data());
    for (int k = 0; k < 32; ++k) {
        EXPECT_NEAR(spectrum[2 * k], k == 3 ? 32.0 : 0.0, 1e-13);
        EXPECT_NEAR(spectrum[2 * k + 1], 0.0, 1e-13);
    }
    complexCodeletInverse32_sse2(spectrum.data(), back.data());
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(back[i], 32.0 * z[i], 1e-13);
}

} // namespace
} // namespace zyn
