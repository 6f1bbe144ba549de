/*
 * Runs the real FFT kernels and compares their output with oracles that do not use them. Fft
 * builds a record and its work buffer, and the tests pass both to the forward and inverse
 * transforms, between arrays and in place. Orders up to 11 are measured against a naive DFT,
 * longer ones against tones with a known spectrum and against round trips. Further tests cover
 * scaling, work buffers, argument checks and the large complex FFT. The last part models the step
 * between the half-length complex FFT and the packed real spectrum and demands identical bits.
 */
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFft_sse2.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/RealFft_sse2.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

class RealFft : public test::BaselineKernelClassTest
{
};

class LargeFft : public test::BaselineKernelClassTest
{
};

class RealSplit : public test::BaselineKernelClassTest
{
};


using test::GuardedBuffer;
using test::naivePackedSpectrum;
using test::randomDoubles;
using test::relativeError;

// An FFT spec record with its work buffer, both with guard zones.
struct Fft
{
    int32_t order;
    int64_t n;
    GuardedBuffer spec;
    GuardedBuffer work;
    void* record = nullptr;

    explicit Fft(int32_t order_, int32_t flag = 8)
        : order(order_), n(int64_t(1) << order_), spec(sizes(order_, 0)), work(sizes(order_, 2))
    {
        // The init buffer lives only until the constructor returns, while spec and work last as
        // long as the object. The record therefore must not keep a pointer into it, and the later
        // transforms would expose one that did.
        GuardedBuffer init(sizes(order_, 1));
        EXPECT_EQ(realFftInitSpec(&record, order, flag, 1, spec.data(), init.data()), kernelOk);
    }

    // Picks one of the three reported sizes: 0 is spec, 1 is init, 2 is work. It is static so that
    // the member initialisers can call it, and it queries with flag 8 because the sizes do not
    // depend on the flag.
    static size_t sizes(int32_t order, int which)
    {
        int32_t s[3] = {};
        realFftGetBufferSizes(order, 8, 1, &s[0], &s[1], &s[2]);
        return size_t(s[which]);
    }

    bool intact() const { return spec.guardsIntact() && work.guardsIntact(); }
};

// Checks the oracle itself before other tests lean on it, and shows the packed order: X_0,
// X_(N/2), then the real and imaginary parts of X_1, X_2 and so on. For 1 to 8 the first two are
// the sum 36 and the alternating sum -4. For the impulse, X_1 = -i lands in elements 2 and 3 as 0
// and -1.
TEST(NaiveDft, OracleReproducesKnownSpectra)
{
    const double x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const double expected[8] = {36, -4, -4, 9.65685424949238, -4, 4, -4, 1.6568542494923806};
    const auto packed = naivePackedSpectrum(x, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(double(packed[i]), expected[i], 1e-14);
    const double impulse[4] = {0, 1, 0, 0}; // e^(-2 pi i k / 4): 1, -i, -1
    const auto p = naivePackedSpectrum(impulse, 4);
    EXPECT_NEAR(double(p[0]), 1.0, 1e-18);
    EXPECT_NEAR(double(p[1]), -1.0, 1e-18);
    EXPECT_NEAR(double(p[2]), 0.0, 1e-18);
    EXPECT_NEAR(double(p[3]), -1.0, 1e-18);
}

// Every order up to 11 against the full long-double DFT, forward and inverse,
// between arrays and in place (bit-identical), the source left unchanged.
TEST_F(RealFft, SmallAndMiddleOrdersAgainstNaiveDft)
{
    for (int32_t order = 0; order <= 11; ++order) {
        Fft fft(order);
        const int64_t n = fft.n;
        const size_t bytes = size_t(n) * 8;
        const auto x = randomDoubles(n, 100 + order);
        const auto expected = naivePackedSpectrum(x.data(), n);

        // The in-place buffer starts 8 bytes off the boundary, so the bit comparison below also
        // shows that the result does not depend on the alignment of the data.
        GuardedBuffer src(bytes), dst(bytes), inPlace(bytes, 8);
        std::memcpy(src.data(), x.data(), bytes);
        std::memcpy(inPlace.data(), x.data(), bytes);
        ASSERT_EQ(realFftForward_sse2(src.doubles(), dst.doubles(), fft.record, fft.work.data()), kernelOk);
        ASSERT_EQ(realFftForwardInPlace(inPlace.doubles(), fft.record, fft.work.data()), kernelOk);
        EXPECT_LT(relativeError(dst.doubles(), expected, n), 2e-16 * (order + 1)) << "order " << order;
        EXPECT_EQ(std::memcmp(inPlace.data(), dst.data(), bytes), 0) << "in place, order " << order;
        EXPECT_EQ(std::memcmp(src.data(), x.data(), bytes), 0);

        // The inverse of a packed spectrum is the naive inverse DFT.
        std::vector<long double> expectedBack(n);
        // Without scaling, forward followed by inverse multiplies by n, so the expected output is
        // the input times n. Its tolerance is twice the forward one because the errors of both
        // transforms add up.
        for (int64_t i = 0; i < n; ++i)
            expectedBack[i] = (long double)x[i] * n;
        GuardedBuffer back(bytes);
        ASSERT_EQ(realFftInverse_sse2(dst.doubles(), back.doubles(), fft.record, fft.work.data()), kernelOk);
        // This buffer still holds the forward result, already shown to be identical to dst, so the
        // two inverses start from the same bits.
        ASSERT_EQ(realFftInverseInPlace(inPlace.doubles(), fft.record, fft.work.data()), kernelOk);
        EXPECT_LT(relativeError(back.doubles(), expectedBack, n), 4e-16 * (order + 1)) << "order " << order;
        EXPECT_EQ(std::memcmp(inPlace.data(), back.data(), bytes), 0) << "inverse in place, order " << order;
        EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact() && back.guardsIntact() && inPlace.guardsIntact());
        EXPECT_TRUE(fft.intact());
    }
}

// x = c + A cos(2 pi a n / N) + B sin(2 pi b n / N) has X_0 = N c,
// X_a = N A / 2 and X_b = -i N B / 2, all else zero: an exact oracle for the
// orders too long for the naive DFT.
TEST_F(RealFft, LargeOrdersReproduceTonesAndRoundTrip)
{
    for (int32_t order = 12; order <= 22; ++order) {
        Fft fft(order);
        const int64_t n = fft.n;
        // Both frequencies lie strictly between 0 and n / 2 and differ, so their bins do not
        // overlap. For order 12, a = 1021 puts 0.25 * 4096 = 1024 in element 2042, and b = 17 puts
        // -0.375 * 4096 = -1536 in element 35.
        const int64_t a = n / 4 - 3, b = 5 + order;
        std::vector<double> x(n);
        for (int64_t i = 0; i < n; ++i) {
            const long double t = 2.0L * 3.141592653589793238462643383279502884L / (long double)n;
            // Reducing a * i modulo n in integers is exact and keeps the angle within one turn, so
            // long signals do not lose precision in the argument. The product stays near 2^42 at
            // order 22, well inside int64_t.
            x[i] = double(0.25L + 0.5L * std::cos(t * (long double)((a * i) % n)) +
                          0.75L * std::sin(t * (long double)((b * i) % n)));
        }
        std::vector<double> spectrum(n);
        ASSERT_EQ(realFftForward_sse2(x.data(), spectrum.data(), fft.record, fft.work.data()), kernelOk);
        double worst = 0;
        for (int64_t k = 0; k < n; ++k) {
            double want = 0;
            if (k == 0)
                want = 0.25 * n;
            else if (k == 2 * a)
                want = 0.25 * n;
            else if (k == 2 * b + 1)
                want = -0.375 * n;
            worst = std::max(worst, std::fabs(spectrum[k] - want));
        }
        EXPECT_LT(worst / n, 1e-13) << "order " << order;

        const auto r = randomDoubles(n, 200 + order);
        std::vector<double> data = r;
        ASSERT_EQ(realFftForwardInPlace(data.data(), fft.record, fft.work.data()), kernelOk);
        std::vector<double> separate(n);
        // The separate inverse has to run before the in-place one, which overwrites its input.
        // Comparing the two afterwards also depends on this call leaving data unchanged.
        ASSERT_EQ(realFftInverse_sse2(data.data(), separate.data(), fft.record, fft.work.data()), kernelOk);
        ASSERT_EQ(realFftInverseInPlace(data.data(), fft.record, fft.work.data()), kernelOk);
        EXPECT_EQ(data, separate) << "order " << order;
        double err = 0;
        for (int64_t i = 0; i < n; ++i)
            err = std::max(err, std::fabs(data[i] / double(n) - r[i]));
        EXPECT_LT(err, 1e-14) << "order " << order;
        EXPECT_TRUE(fft.intact());
    }
}

TEST_F(RealFft, ScalingFlags)
{
    // The orders straddle the points where the record changes: codelets up to 5, split tables from
    // 6, bit reversal from 7, level tables from 16 and two-level split tables from 18.
    for (int32_t order : {0, 1, 3, 5, 6, 7, 10, 15, 16, 18}) {
        const int64_t n = int64_t(1) << order;
        const auto x = randomDoubles(n, 300 + order);
        Fft none(order, 8), forward(order, 1), inverse(order, 2), both(order, 4);
        std::vector<double> plain = x, f = x, i = x, b = x;
        realFftForwardInPlace(plain.data(), none.record, none.work.data());
        realFftForwardInPlace(f.data(), forward.record, forward.work.data());
        realFftForwardInPlace(b.data(), both.record, both.work.data());
        const double rootN = std::sqrt(double(n));
        for (int64_t k = 0; k < n; ++k) {
            ASSERT_NEAR(f[k], plain[k] / double(n), 1e-15) << order;
            ASSERT_NEAR(b[k], plain[k] / rootN, 1e-14) << order;
        }
        // Flag 2 scales the inverse alone, so it is fed the unscaled spectrum. The copy must be
        // taken here, before plain is itself inverted in place below.
        i = plain;
        realFftInverseInPlace(i.data(), inverse.record, inverse.work.data());
        realFftInverseInPlace(f.data(), forward.record, forward.work.data());
        realFftInverseInPlace(b.data(), both.record, both.work.data());
        realFftInverseInPlace(plain.data(), none.record, none.work.data());
        for (int64_t k = 0; k < n; ++k) {
            ASSERT_NEAR(i[k], x[k], 1e-14) << order;
            ASSERT_NEAR(f[k], x[k], 1e-14) << order;
            ASSERT_NEAR(b[k], x[k], 1e-14) << order;
            // Flag 8 scales neither direction, which leaves the factor n in the result; the
            // tolerance grows with it.
            ASSERT_NEAR(plain[k], double(n) * x[k], 1e-14 * double(n)) << order;
        }
    }
}

TEST_F(RealFft, ConstantAndAlternatingSequences)
{
    // Starts at 1 because the alternating sequence needs a bin at n / 2, stored in element 1. The
    // comparison is exact: the other bins must cancel to zero with no rounding residue.
    for (int32_t order = 1; order <= 16; ++order) {
        Fft fft(order);
        const int64_t n = fft.n;
        std::vector<double> c(n, 0.5), alt(n);
        for (int64_t i = 0; i < n; ++i)
            alt[i] = i % 2 ? -1.0 : 1.0;
        realFftForwardInPlace(c.data(), fft.record, fft.work.data());
        realFftForwardInPlace(alt.data(), fft.record, fft.work.data());
        for (int64_t k = 0; k < n; ++k) {
            ASSERT_EQ(c[k], k == 0 ? 0.5 * double(n) : 0.0) << order << " " << k;
            ASSERT_EQ(alt[k], k == 1 ? double(n) : 0.0) << order << " " << k;
        }
    }
}

TEST_F(RealFft, WorkBufferHandling)
{
    for (int32_t order : {4, 6, 9, 16}) {
        Fft fft(order);
        const auto x = randomDoubles(fft.n, 400 + order);
        std::vector<double> reference = x;
        ASSERT_EQ(realFftForwardInPlace(reference.data(), fft.record, fft.work.data()), kernelOk);

        // No work buffer: the transform allocates for the call (or needs none).
        std::vector<double> allocated = x;
        ASSERT_EQ(realFftForwardInPlace(allocated.data(), fft.record, nullptr), kernelOk);
        EXPECT_EQ(allocated, reference) << order;

        // A caller's work pointer off a 32-byte boundary is used from the next one.
        GuardedBuffer shifted(Fft::sizes(order, 2), 5);
        std::vector<double> viaShifted = x;
        ASSERT_EQ(realFftForwardInPlace(viaShifted.data(), fft.record, shifted.size() ? shifted.data() : nullptr),
                  kernelOk);
        EXPECT_EQ(viaShifted, reference) << order;
        EXPECT_TRUE(shifted.guardsIntact());
    }
    // The codelet orders never look at the work argument.
    Fft small(3);
    std::vector<double> data = {1, 2, 3, 4, 5, 6, 7, 8};
    // Address 1 cannot be read or written, so the call would crash if a codelet touched the work
    // pointer.
    ASSERT_EQ(realFftForwardInPlace(data.data(), small.record, reinterpret_cast<uint8_t*>(uintptr_t(1))), kernelOk);
    EXPECT_EQ(data[0], 36.0);
}

TEST_F(RealFft, RecordAndPointerChecksInOrder)
{
    Fft fft(8);
    double data[256] = {};
    data[3] = 7.0;
    // Zero bytes give an identifier of 0, which does not match a finished record. The order of
    // checks is a null record, then the identifier, then the data pointer, so a null data pointer
    // with this record still reports the spec error.
    alignas(32) uint8_t bogus[256] = {};
    for (auto op : {realFftForwardInPlace, realFftInverseInPlace}) {
        EXPECT_EQ(op(data, nullptr, nullptr), kernelErrNullPointer);
        EXPECT_EQ(op(nullptr, bogus, nullptr), kernelErrSpec);
        EXPECT_EQ(op(data, bogus, nullptr), kernelErrSpec);
        EXPECT_EQ(op(nullptr, fft.record, nullptr), kernelErrNullPointer);
    }
    EXPECT_EQ(realFftForward_sse2(data, nullptr, fft.record, nullptr), kernelErrNullPointer);
    EXPECT_EQ(realFftInverse_sse2(nullptr, data, fft.record, nullptr), kernelErrNullPointer);
    EXPECT_EQ(data[3], 7.0);
}

// The large-order complex FFT itself: an impulse at element 1 gives
// e^(-2 pi i k / M), in place and between arrays, the source unchanged.
TEST_F(LargeFft, ImpulseAtElementOneInPlaceAndSeparate)
{
    for (int32_t order : {16, 17, 18, 19, 20}) {
        Fft fft(order);
        const RealFftSpec* spec = static_cast<const RealFftSpec*>(fft.record);
        const int32_t L = order - 1;
        // The buffers hold m complex values as 2 * m doubles, so element 1 starts at index 2.
        const int64_t m = int64_t(1) << L;
        std::vector<double> src(2 * m, 0.0), dst(2 * m), inPlace(2 * m, 0.0);
        src[2] = 1.0;
        inPlace[2] = 1.0;
        complexFftLargeForward_sse2(spec, src.data(), dst.data(), L, fft.work.data());
        complexFftLargeForward_sse2(spec, inPlace.data(), inPlace.data(), L, fft.work.data());
        EXPECT_EQ(inPlace, dst) << order;
        EXPECT_EQ(src[2], 1.0);
        double err = 0;
        // Stepping by 97, which is odd, samples the whole range of output positions without
        // checking each bin of up to 2^19.
        for (int64_t k = 0; k < m; k += 97) {
            const double angle = -2.0 * test::kPi * double(k) / double(m);
            err = std::max(err, std::fabs(dst[2 * k] - std::cos(angle)) + std::fabs(dst[2 * k + 1] - std::sin(angle)));
        }
        EXPECT_LT(err, 1e-14) << order;
        // The inverse is unscaled and overwrites its input, so the impulse returns with height m.
        complexFftLargeInverse_sse2(spec, dst.data(), dst.data(), L, fft.work.data());
        for (int64_t k = 0; k < m; ++k)
            ASSERT_NEAR(dst[2 * k], k == 1 ? double(m) : 0.0, 1e-9) << order << " " << k;
        EXPECT_TRUE(fft.intact());
    }
}

} // namespace
} // namespace zyn

namespace zyn {
namespace {

// The real split as its formulas read, one bin at a time in plain doubles:
// the vector code must give the same bits.
struct SplitTwiddle
{
    double c, s; // single-level forward: 0.5 cos and 0.5 - 0.5 sin; else cos and -sin
};

SplitTwiddle splitTwiddle(const double* table, int64_t m, int64_t k)
{
    // The same switch as in the tables: order 17 has m = 65536 and one level, order 18 has m =
    // 131072 and two. In the single-level form k = 4 reads group 1, lane 1, so the cosine is
    // table[5] and its partner table[7].
    if (m < 131072) {
        const double* e = table + 4 * ((k - 1) / 2);
        return {e[(k - 1) % 2], e[2 + (k - 1) % 2]};
    }
    // Splits the bin into a coarse block and a fine offset whose angles add up to k. For k = 514,
    // b = 1 and i = 1: the fine entry holds angle 2, the coarse one 512. The return value is their
    // complex product, with its operations in the order the bits depend on.
    const int64_t b = (k - 1) / 512, i = (k - 1) % 512;
    const double* fine = table + 4 * (i / 2);
    const double fc = fine[i % 2], fs = fine[2 + i % 2];
    const double cb = table[1024 + 2 * b], sb = table[1024 + 2 * b + 1];
    return {cb * fc - sb * fs, cb * fs + sb * fc};
}

void modelSplitForward(std::vector<double>& x, int64_t m, const double* table)
{
    // Bins k and m - k are both read and both written, so the inputs are taken from a copy.
    const std::vector<double> z = x;
    for (int64_t k = 1; k <= m / 2; ++k) {
        const int64_t j = m - k;
        const double rk = z[2 * k], ik = z[2 * k + 1], rj = z[2 * j], ij = z[2 * j + 1];
        const SplitTwiddle w = splitTwiddle(table, m, k);
        if (m < 131072) {
            const double a = rk - rj, b = ik + ij;
            const double t = w.c * b + w.s * a, u = w.s * b - w.c * a;
            // The stored 0.5 - 0.5 sin folds the average into the twiddle term: rj + 0.5 * (rk -
            // rj) is already (rk + rj) / 2. The two-level branch halves its inputs instead. Both
            // are the same formula but round differently, so they cannot be swapped.
            x[2 * k] = rj + t;
            x[2 * k + 1] = u - ij;
            // At k = m / 2 both bins are the same element, and these later writes are the ones
            // that remain. Reordering them would change its last bits.
            x[2 * j] = rk - t;
            x[2 * j + 1] = u - ik;
        } else {
            const double hrk = rk * 0.5, hrj = rj * 0.5, hik = ik * 0.5, hij = ij * 0.5;
            const double a = hrk - hrj, b = hik + hij;
            const double p = b * w.c + a * w.s, q = b * w.s - a * w.c;
            x[2 * k] = (hrk + hrj) + p;
            x[2 * k + 1] = q + (hik - hij);
            x[2 * j] = (hrk + hrj) - p;
            x[2 * j + 1] = q - (hik - hij);
        }
    }
}

void modelSplitInverse(const std::vector<double>& x, std::vector<double>& z, int64_t m, const double* table)
{
    for (int64_t k = 1; k <= m / 2; ++k) {
        const int64_t j = m - k;
        const double rk = x[2 * k], ik = x[2 * k + 1], rj = x[2 * j], ij = x[2 * j + 1];
        const SplitTwiddle w = splitTwiddle(table, m, k);
        // Nothing is halved here, so the result is twice the half-length spectrum. The complex
        // inverse adds a factor m, and 2 * m = n is the gain of the unscaled real inverse.
        const double a = rk - rj, b = ik + ij, s = rk + rj, d = ik - ij;
        const double p = w.s * a - w.c * b, q = w.c * a + w.s * b;
        z[2 * k] = s + p;
        z[2 * k + 1] = q + d;
        z[2 * j] = s - p;
        z[2 * j + 1] = q - d;
    }
}

TEST_F(RealSplit, MatchesItsFormulasBitForBit)
{
    for (int32_t order : {6, 9, 17, 18, 19}) {
        Fft fft(order);
        const RealFftSpec* spec = static_cast<const RealFftSpec*>(fft.record);
        const int64_t n = fft.n, m = n / 2;
        const auto input = randomDoubles(n, 500 + order);

        std::vector<double> got = input, want = input;
        realSplitForward_sse2(got.data(), int32_t(m), spec->splitTwiddlesForward);
        modelSplitForward(want, m, spec->splitTwiddlesForward);
        // Elements 0 and 1 hold the two purely real bins, which the split leaves to its caller;
        // the checks after the loop confirm they are unchanged. Comparing bits also tells -0.0
        // from 0.0, which == would not.
        for (int64_t i = 2; i < n; ++i)
            ASSERT_EQ(test::bitsOf(got[i]), test::bitsOf(want[i])) << "forward, order " << order << " at " << i;
        EXPECT_EQ(got[0], input[0]);
        EXPECT_EQ(got[1], input[1]);

        std::vector<double> inv(n, 0.0), model(n, 0.0);
        realSplitInverse_sse2(input.data(), inv.data(), int32_t(m), spec->splitTwiddlesInverse);
        modelSplitInverse(input, model, m, spec->splitTwiddlesInverse);
        for (int64_t i = 2; i < n; ++i)
            ASSERT_EQ(test::bitsOf(inv[i]), test::bitsOf(model[i])) << "inverse, order " << order << " at " << i;
    }
}

} // namespace
} // namespace zyn
