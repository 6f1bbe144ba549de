#include "Kernels/BitReverse_movbe.h"
#include "Kernels/CCpuidProbe.h"
#include "Kernels/ComplexFft_avx.h"
#include "Kernels/ComplexFft_movbe.h"
#include "Kernels/ComplexFft_ssse3.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/RealFft_avx.h"
#include "Kernels/RealFft_movbe.h"
#include "Kernels/RealFft_sse2.h"
#include "Kernels/RealFft_sse41.h"
#include "Kernels/RealFft_ssse3.h"
#include "Kernels/VectorUtils_avx.h"
#include "Kernels/VectorUtils_movbe.h"
#include "Kernels/VectorUtils_ssse3.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The real FFT of the CPU classes above the baseline, each through its
// pinned dispatch index, against the baseline and the long-double DFT.

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::randomDoubles;

using test::kUlp;

// A spec record of the pinned class with its work area, both guarded. Build
// it after pinning the class it is for.
struct ClassFft
{
    int32_t order;
    int64_t n;
    int32_t sizes[3] = {};
    GuardedBuffer spec;
    GuardedBuffer work;
    void* record = nullptr;

    explicit ClassFft(int32_t order_, int32_t flag = realFftScaleNone)
        : order(order_), n(int64_t(1) << order_), spec(size(order_, 0), 0, false), work(size(order_, 2), 0, false)
    {
        GuardedBuffer init(size(order_, 1), 0, false);
        EXPECT_EQ(realFftInitSpec(&record, order, flag, 1, spec.data(), init.size() ? init.data() : nullptr),
                  kernelOk);
        EXPECT_TRUE(init.guardsIntact());
    }

    static size_t size(int32_t order, int which)
    {
        int32_t s[3] = {};
        EXPECT_EQ(realFftGetBufferSizes(order, realFftScaleNone, 1, &s[0], &s[1], &s[2]), kernelOk);
        return size_t(s[which]);
    }

    bool intact() const { return spec.guardsIntact() && work.guardsIntact(); }
    const RealFftSpec* header() const { return static_cast<const RealFftSpec*>(record); }
};

// Forward or inverse of in through the pinned class, in place in out (whose
// memory is reused: fresh pages are slow to come by).
void transform(ClassFft& fft, const std::vector<double>& in, std::vector<double>& out, bool forward)
{
    out.resize(in.size());
    std::memcpy(out.data(), in.data(), in.size() * sizeof(double));
    uint8_t* work = fft.work.size() ? fft.work.data() : nullptr;
    const KernelStatus status = forward ? realFftForwardInPlace(out.data(), fft.record, work)
                                        : realFftInverseInPlace(out.data(), fft.record, work);
    EXPECT_EQ(status, kernelOk);
}

// The long-double DFT of x at a spread of bins (all of them up to 2^10
// points, always the DC, the Nyquist and the first bins), and the long-double
// inverse of a packed spectrum at a spread of samples.
struct Oracle
{
    std::vector<int64_t> bins;
    std::vector<test::LComplex> spectrum;
    std::vector<int64_t> samples;
    std::vector<long double> inverse;

    Oracle(const std::vector<double>& x, const std::vector<double>& packed)
    {
        const int64_t n = int64_t(x.size());
        const test::LongDoubleRoots roots(n);
        const int64_t step = n <= 1024 ? 1 : n / 13 + 1;
        for (int64_t k = 0; k <= n / 2; k += step)
            bins.push_back(k);
        for (int64_t k : {int64_t(1), int64_t(2), n / 2 - 1, n / 2})
            if (k >= 0 && k <= n / 2)
                bins.push_back(k);
        for (int64_t k : bins)
            spectrum.push_back(roots.realBin(x.data(), k));
        for (int64_t j = 0; j < n; j += step)
            samples.push_back(j);
        for (int64_t j : samples)
            inverse.push_back(roots.inverseSample(packed.data(), j));
    }

    // Largest deviation of a packed spectrum from the DFT times scale, over
    // the bins, relative to their largest magnitude.
    double forwardError(const std::vector<double>& got, double scale) const
    {
        const int64_t n = int64_t(got.size());
        long double peak = 0, err = 0;
        for (size_t i = 0; i < bins.size(); ++i) {
            const int64_t k = bins[i];
            const test::LComplex want = spectrum[i] * (long double)scale;
            test::LComplex have;
            if (n == 1 || k == 0)
                have = got[0];
            else if (k == n / 2)
                have = got[1];
            else
                have = {got[2 * k], got[2 * k + 1]};
            peak = std::max(peak, std::abs(want));
            err = std::max(err, std::abs(want - have));
        }
        return double(peak > 0 ? err / peak : err);
    }

    double inverseError(const std::vector<double>& got, double scale) const
    {
        long double peak = 0, err = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const long double want = inverse[i] * (long double)scale;
            peak = std::max(peak, std::fabs(want));
            err = std::max(err, std::fabs(want - (long double)got[samples[i]]));
        }
        return double(peak > 0 ? err / peak : err);
    }
};

double maxRelativeDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double peak = 0, err = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        peak = std::max(peak, std::fabs(b[i]));
        err = std::max(err, std::fabs(a[i] - b[i]));
    }
    return peak > 0 ? err / peak : err;
}

double flagScale(int32_t flag, int64_t n, bool forward)
{
    if (flag == realFftScaleBoth)
        return 1.0 / std::sqrt(double(n));
    if ((flag == realFftScaleForward && forward) || (flag == realFftScaleInverse && !forward))
        return 1.0 / double(n);
    return 1.0;
}

class RealFftClass : public ::testing::TestWithParam<int32_t>
{
};

// Rounding in a transform of 2^p points grows with the p butterfly levels
// it passes through, each adding a few half-units of the last place of the
// largest value (plus the twiddles' own error of about one unit), so the
// results stay within a small multiple of p 2^-52 of the largest magnitude.
// The classes order the operations inside a butterfly differently from the
// baseline, so they agree with it only to the same bound, doubled: both
// deviate from the exact transform.
double dftBound(int32_t order)
{
    return 2.0 * (order + 1) * kUlp;
}

// The highest order of the tests that compare every order; the debug builds,
// the sanitizer's among them, stop earlier.
#ifdef NDEBUG
constexpr int32_t kHighestComparedOrder = 22;
#else
constexpr int32_t kHighestComparedOrder = 19;
#endif

// Forward of random samples and inverse of one random packed spectrum. From
// order 17 on every flag scales the same way (in the large orders' blocks or
// after the whole transform), so one scaled flag covers them.
TEST_P(RealFftClass, EveryOrderAndFlagAgainstTheBaselineAndTheLongDoubleDft)
{
    const int32_t index = GetParam();
    for (int32_t order = 0; order <= kHighestComparedOrder; ++order) {
        const int64_t n = int64_t(1) << order;
        const auto x = randomDoubles(size_t(n), 600 + order);
        const auto packed = randomDoubles(size_t(n), 700 + order);
        const Oracle oracle(x, packed);
        std::vector<double> baseForward, baseInverse, forward, inverse;
        for (int32_t flag : {realFftScaleNone, realFftScaleForward, realFftScaleInverse, realFftScaleBoth}) {
            if (order > 16 && (flag == realFftScaleForward || flag == realFftScaleInverse))
                continue;
            {
                test::CForcedKernelClass baseline(0);
                ClassFft base(order, flag);
                transform(base, x, baseForward, true);
                transform(base, packed, baseInverse, false);
            }
            ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
            ClassFft fft(order, flag);
            transform(fft, x, forward, true);
            transform(fft, packed, inverse, false);
            EXPECT_LT(oracle.forwardError(forward, flagScale(flag, n, true)), dftBound(order))
                << "order " << order << " flag " << flag;
            EXPECT_LT(oracle.inverseError(inverse, flagScale(flag, n, false)), dftBound(order))
                << "order " << order << " flag " << flag;
            EXPECT_LT(maxRelativeDifference(forward, baseForward), 2 * dftBound(order))
                << "order " << order << " flag " << flag;
            EXPECT_LT(maxRelativeDifference(inverse, baseInverse), 2 * dftBound(order))
                << "order " << order << " flag " << flag;
            EXPECT_TRUE(fft.intact()) << order;
        }
    }
}

using Driver = KernelStatus (*)(const double*, double*, const void*, uint8_t*);

Driver forwardDriver(int32_t index)
{
    switch (index) {
    case 2: return realFftForward_ssse3;
    case 3: return realFftForward_movbe;
    case 4: return realFftForward_sse41;
    case 5: return realFftForward_avx;
    default: return realFftForward_sse2;
    }
}

Driver inverseDriver(int32_t index)
{
    switch (index) {
    case 2: return realFftInverse_ssse3;
    case 3: return realFftInverse_movbe;
    case 4: return realFftInverse_sse41;
    case 5: return realFftInverse_avx;
    default: return realFftInverse_sse2;
    }
}

// The SSSE3, SSE4.1 and AVX classes run the whole transform and the split in
// the pair form; the MOVBE class has its own.
bool pairedClass(int32_t index)
{
    return index != 3;
}

using SplitForward = void (*)(double*, int32_t, const double*);
using SplitInverse = void (*)(const double*, double*, int32_t, const double*);

SplitForward splitForwardOf(int32_t index)
{
    const SplitForward splits[6] = {nullptr, nullptr, realSplitForward_ssse3, realSplitForward_movbe,
                                    realSplitForward_sse41, realSplitForward_avx};
    return splits[index];
}

SplitInverse splitInverseOf(int32_t index)
{
    const SplitInverse splits[6] = {nullptr, nullptr, realSplitInverse_ssse3, realSplitInverse_movbe,
                                    realSplitInverse_sse41, realSplitInverse_avx};
    return splits[index];
}

// The whole complex transform and the scaling of a paired class.
using WholeFft = void (*)(const double*, double*, int64_t, const double*, const int32_t*, uint8_t*);
using Scale = KernelStatus (*)(double, double*, int32_t);

WholeFft wholeFftOf(int32_t index, bool forward)
{
    if (index == 5)
        return forward ? complexFftForward_avx : complexFftInverse_avx;
    return forward ? complexFftForward_ssse3 : complexFftInverse_ssse3;
}

Scale scaleOf(int32_t index)
{
    return index == 5 ? scaleVector_avx : scaleVector_ssse3;
}

// In place and between arrays, aligned and 8, 16 or 24 bytes off a 32-byte
// boundary: the same bits, the source unchanged, nothing written outside.
TEST_P(RealFftClass, InPlaceAndMisalignedGiveTheSameBits)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    for (int32_t order = 0; order <= kHighestComparedOrder; ++order) {
        ClassFft fft(order);
        const size_t bytes = size_t(fft.n) * 8;
        const auto x = randomDoubles(size_t(fft.n), 800 + order);
        for (bool forward : {true, false}) {
            const Driver drive = forward ? forwardDriver(index) : inverseDriver(index);
            GuardedBuffer src(bytes), reference(bytes);
            std::memcpy(src.data(), x.data(), bytes);
            ASSERT_EQ(drive(src.doubles(), reference.doubles(), fft.record, fft.work.data()), kernelOk);
            ASSERT_EQ(std::memcmp(src.data(), x.data(), bytes), 0) << "source written, order " << order;
            // Fresh pages are slow to come by: the long transforms take two offsets.
            const std::vector<size_t> offsets = order <= 16 ? std::vector<size_t>{0, 8, 16, 24} : std::vector<size_t>{8};
            for (size_t offset : offsets) {
                GuardedBuffer inPlace(bytes, offset), from(bytes, 24 - offset), to(bytes, offset);
                std::memcpy(inPlace.data(), x.data(), bytes);
                std::memcpy(from.data(), x.data(), bytes);
                ASSERT_EQ(drive(inPlace.doubles(), inPlace.doubles(), fft.record, fft.work.data()), kernelOk);
                ASSERT_EQ(drive(from.doubles(), to.doubles(), fft.record, fft.work.data()), kernelOk);
                ASSERT_EQ(std::memcmp(inPlace.data(), reference.data(), bytes), 0)
                    << "in place, order " << order << " offset " << offset << (forward ? " forward" : " inverse");
                ASSERT_EQ(std::memcmp(to.data(), reference.data(), bytes), 0)
                    << "between arrays, order " << order << " offset " << offset;
                ASSERT_TRUE(inPlace.guardsIntact() && from.guardsIntact() && to.guardsIntact());
            }
        }
        ASSERT_TRUE(fft.intact());
    }
}

// A destination that overlaps the source in part is moved into place first:
// the transform runs in place on it and gives the in-place bits, where the
// kernels alone would read values they had already overwritten.
TEST_P(RealFftClass, PartlyOverlappingArraysGiveTheInPlaceResult)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    for (int32_t order : {1, 3, 6, 7, 12, 14, 15, 18}) {
        ClassFft fft(order);
        const int64_t n = fft.n;
        const auto x = randomDoubles(size_t(n), 900 + order);
        for (bool forward : {true, false}) {
            const Driver drive = forward ? forwardDriver(index) : inverseDriver(index);
            std::vector<double> reference = x;
            ASSERT_EQ(drive(reference.data(), reference.data(), fft.record, fft.work.data()), kernelOk);
            for (int64_t shift : {int64_t(1), int64_t(n / 2 + 1), int64_t(n - 1), int64_t(-1), int64_t(1 - n)}) {
                if (shift == 0 || (shift > 0 ? shift : -shift) >= n)
                    continue;
                std::vector<double> area(size_t(3 * n), 0.0);
                double* src = area.data() + n;
                double* dst = src + shift;
                std::memcpy(src, x.data(), size_t(n) * 8);
                ASSERT_EQ(drive(src, dst, fft.record, fft.work.data()), kernelOk);
                ASSERT_EQ(std::memcmp(dst, reference.data(), size_t(n) * 8), 0)
                    << "order " << order << " shift " << shift << (forward ? " forward" : " inverse");
            }
        }
    }
}

// With the caller's work area a transform allocates nothing; without one it
// allocates exactly its own for the call and gives the same bits.
TEST_P(RealFftClass, AWorkAreaMeansNoAllocation)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    for (int32_t order = 0; order <= 20; ++order) {
        ClassFft fft(order);
        const auto x = randomDoubles(size_t(fft.n), 1000 + order);
        std::vector<double> given = x, allocated = x;
        const int64_t before = kernelAllocationCountForTesting();
        ASSERT_EQ(realFftForwardInPlace(given.data(), fft.record, fft.work.data()), kernelOk);
        ASSERT_EQ(realFftInverseInPlace(given.data(), fft.record, fft.work.data()), kernelOk);
        EXPECT_EQ(kernelAllocationCountForTesting(), before) << "order " << order;
        ASSERT_EQ(realFftForwardInPlace(allocated.data(), fft.record, nullptr), kernelOk);
        ASSERT_EQ(realFftInverseInPlace(allocated.data(), fft.record, nullptr), kernelOk);
        EXPECT_EQ(kernelAllocationCountForTesting(), before + (fft.header()->workSize > 0 ? 2 : 0)) << order;
        EXPECT_EQ(given, allocated) << "order " << order;
    }
}

TEST_P(RealFftClass, ChecksInOrderWriteNothing)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    ClassFft fft(9);
    double data[512] = {};
    data[3] = 7.0;
    alignas(32) uint8_t bogus[256] = {};
    for (Driver drive : {forwardDriver(index), inverseDriver(index)}) {
        EXPECT_EQ(drive(data, data, nullptr, nullptr), kernelErrNullPointer);
        EXPECT_EQ(drive(nullptr, nullptr, bogus, nullptr), kernelErrSpec);
        EXPECT_EQ(drive(data, data, bogus, nullptr), kernelErrSpec);
        EXPECT_EQ(drive(nullptr, data, fft.record, nullptr), kernelErrNullPointer);
        EXPECT_EQ(drive(data, nullptr, fft.record, nullptr), kernelErrNullPointer);
    }
    EXPECT_EQ(data[3], 7.0);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(data[i], i == 3 ? 7.0 : 0.0);
}

// The check a caller makes before a transform: the record must be a prepared
// one readable in full, the data must hold its length and the work area what
// the transform needs (plus the slack for aligning it), so that nothing is
// allocated; otherwise it says why.
TEST_P(RealFftClass, BufferCheckBeforeATransform)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    for (int32_t order : {3, 6, 12, 16, 20}) {
        ClassFft fft(order);
        const int64_t specBytes = int64_t(fft.spec.size()) - 31, data = int64_t(8) << order;
        const int64_t work = int64_t(fft.work.size());
        EXPECT_EQ(realFftCheckBuffers(fft.record, specBytes, data, work), kernelOk) << order;
        EXPECT_EQ(realFftCheckBuffers(nullptr, specBytes, data, work), kernelErrNullPointer);
        EXPECT_EQ(realFftCheckBuffers(fft.record, kRealFftSpecHeaderSize - 1, data, work), kernelErrSpec);
        EXPECT_EQ(realFftCheckBuffers(fft.record, specBytes, data - 8, work), kernelErrLength) << order;
        if (work > 0)
            EXPECT_EQ(realFftCheckBuffers(fft.record, specBytes, data, work - 1), kernelErrLength) << order;
        else
            EXPECT_EQ(realFftCheckBuffers(fft.record, specBytes, data, 0), kernelOk) << order;
    }
    alignas(32) uint8_t bogus[kRealFftSpecHeaderSize] = {};
    EXPECT_EQ(realFftCheckBuffers(bogus, sizeof bogus, 1 << 20, 1 << 20), kernelErrSpec);
    RealFftSpec forged{};
    forged.specId = kRealFftSpecId;
    for (int32_t order : {-1, 29}) {
        forged.order = order;
        EXPECT_EQ(realFftCheckBuffers(&forged, sizeof forged, int64_t(1) << 40, 1 << 20), kernelErrSpec) << order;
    }
    forged.order = 4;
    forged.workSize = -1;
    EXPECT_EQ(realFftCheckBuffers(&forged, sizeof forged, 128, 0), kernelErrSpec);
}

// An impulse, a constant and the alternating sequence through every path
// of the class: exact spectra.
TEST_P(RealFftClass, ImpulseConstantAndAlternatingSequences)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    for (int32_t order = 1; order <= 18; ++order) {
        ClassFft fft(order);
        const int64_t n = fft.n;
        std::vector<double> impulse(size_t(n), 0.0), constant(size_t(n), 0.5), out;
        std::vector<double> alternating(static_cast<size_t>(n));
        impulse[0] = 1.0;
        for (int64_t i = 0; i < n; ++i)
            alternating[size_t(i)] = i % 2 ? -1.0 : 1.0;
        transform(fft, impulse, out, true);
        for (int64_t k = 0; k < n; ++k)
            ASSERT_EQ(out[size_t(k)], (k < 2 || k % 2 == 0) ? 1.0 : 0.0) << "impulse, order " << order << " " << k;
        transform(fft, constant, out, true);
        for (int64_t k = 0; k < n; ++k)
            ASSERT_EQ(out[size_t(k)], k == 0 ? 0.5 * double(n) : 0.0) << "constant, order " << order << " " << k;
        transform(fft, alternating, out, true);
        for (int64_t k = 0; k < n; ++k)
            ASSERT_EQ(out[size_t(k)], k == 1 ? double(n) : 0.0) << "alternating, order " << order << " " << k;
    }
}

// Where the middle orders apply the scale: on the whole complex result,
// after the transform and before the fold and split forward, as the last
// step inverse. Rebuilt from the class's own members, the same bits.
TEST_P(RealFftClass, MiddleOrdersScaleTheComplexResult)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    const int32_t order = 11;
    const int64_t n = int64_t(1) << order, m = n / 2;
    ClassFft forwardScaled(order, realFftScaleForward), inverseScaled(order, realFftScaleInverse);
    const RealFftSpec* fs = forwardScaled.header();
    const RealFftSpec* is = inverseScaled.header();
    const auto x = randomDoubles(size_t(n), 1100);

    std::vector<double> want = x, got;
    if (pairedClass(index)) {
        wholeFftOf(index, true)(want.data(), want.data(), m, fs->complexTwiddles, fs->bitReverseTable,
                                forwardScaled.work.data());
        scaleOf(index)(fs->scale, want.data(), int32_t(n));
    } else {
        bitReverseInPlace_movbe(want.data(), m, fs->bitReverseTable);
        complexFftForward_movbe(want.data(), m, fs->complexTwiddles);
        scaleVector_movbe(fs->scale, want.data(), int32_t(n));
    }
    const double re0 = want[0], im0 = want[1];
    want[0] = re0 + im0;
    want[1] = re0 - im0;
    splitForwardOf(index)(want.data(), int32_t(m), fs->splitTwiddlesForward);
    transform(forwardScaled, x, got, true);
    EXPECT_EQ(got, want);

    want.assign(size_t(n), 0.0);
    want[0] = x[0] + x[1];
    want[1] = x[0] - x[1];
    splitInverseOf(index)(x.data(), want.data(), int32_t(m), is->splitTwiddlesInverse);
    if (pairedClass(index)) {
        wholeFftOf(index, false)(want.data(), want.data(), m, is->complexTwiddles, is->bitReverseTable,
                                 inverseScaled.work.data());
        scaleOf(index)(is->scale, want.data(), int32_t(n));
    } else {
        bitReverseInPlace_movbe(want.data(), m, is->bitReverseTable);
        complexFftInverse_movbe(want.data(), m, is->complexTwiddles);
        scaleVector_movbe(is->scale, want.data(), int32_t(n));
    }
    transform(inverseScaled, x, got, false);
    EXPECT_EQ(got, want);
}

// The real split by its formulas, one bin at a time in plain doubles (the
// SSSE3, SSE4.1 and AVX classes in bin pairs, two-level from 2^16, 2^18 and
// 2^16 bins;
// the MOVBE class by bin, two-level from 2^17 bins, with its own halving and
// middle bin).
struct SplitModel
{
    int32_t index;
    const double* table;
    int64_t m;

    bool twoLevel() const { return m >= (index == 2 || index == 5 ? 65536 : index == 4 ? 262144 : 131072); }

    // (c, s): the short forward table's (0.5 cos, 0.5 - 0.5 sin), else (cos, -sin).
    std::pair<double, double> factor(int64_t k, bool forward) const
    {
        if (!twoLevel()) {
            if (pairedClass(index)) {
                const double* e = table + 4 * ((k - 1) / 2);
                return {e[(k - 1) % 2], e[2 + (k - 1) % 2]};
            }
            return {table[2 * k], table[2 * k + 1]};
        }
        (void)forward;
        double fc, fs, cc, cs;
        if (pairedClass(index)) {
            const int64_t b = (k - 1) / 512, i = (k - 1) % 512;
            const double* fine = table + 4 * (i / 2);
            fc = fine[i % 2];
            fs = fine[2 + i % 2];
            cc = table[1024 + 2 * b];
            cs = table[1024 + 2 * b + 1];
            return {cc * fc - cs * fs, cc * fs + cs * fc};
        }
        fc = table[2 * (k % 512)];
        fs = table[2 * (k % 512) + 1];
        cc = table[1024 + 2 * (k / 512)];
        cs = table[1024 + 2 * (k / 512) + 1];
        return {fc * cc - fs * cs, fc * cs + fs * cc};
    }

    void forward(std::vector<double>& x) const
    {
        const std::vector<double> z = x;
        for (int64_t k = 1; k <= m / 2; ++k) {
            const int64_t j = m - k;
            const double a = z[2 * k], b = z[2 * k + 1], c = z[2 * j], d = z[2 * j + 1];
            if (index == 3 && k == m / 2) {
                x[2 * k + 1] = -b;
                continue;
            }
            const auto [u, v] = factor(k, true);
            if (!twoLevel()) {
                const double t1 = pairedClass(index) ? u * (b + d) + v * (a - c) : v * (a - c) + u * (b + d);
                const double t2 = v * (b + d) - u * (a - c);
                x[2 * k] = c + t1;
                x[2 * k + 1] = t2 - d;
                x[2 * j] = a - t1;
                x[2 * j + 1] = t2 - b;
            } else if (pairedClass(index)) {
                const double ha = a * 0.5, hb = b * 0.5, hc = c * 0.5, hd = d * 0.5;
                const double p = (hb + hd) * u + (ha - hc) * v, q = (hb + hd) * v - (ha - hc) * u;
                x[2 * k] = (ha + hc) + p;
                x[2 * k + 1] = q + (hb - hd);
                x[2 * j] = (ha + hc) - p;
                x[2 * j + 1] = q - (hb - hd);
            } else {
                const double er = (a + c) * 0.5, ei = (b - d) * 0.5, p = (a - c) * 0.5, q = (b + d) * 0.5;
                const double t = v * p + u * q, w = v * q - u * p;
                x[2 * k] = er + t;
                x[2 * k + 1] = ei + w;
                x[2 * j] = er - t;
                x[2 * j + 1] = w - ei;
            }
        }
    }

    void inverse(const std::vector<double>& x, std::vector<double>& z) const
    {
        for (int64_t k = 1; k <= m / 2; ++k) {
            const int64_t j = m - k;
            const double a = x[2 * k], b = x[2 * k + 1], c = x[2 * j], d = x[2 * j + 1];
            if (index == 3 && k == m / 2) {
                z[2 * k] = a + a;
                z[2 * k + 1] = -(b + b);
                continue;
            }
            const auto [u, v] = factor(k, false);
            if (pairedClass(index)) {
                const double p = v * (a - c) - u * (b + d), q = u * (a - c) + v * (b + d);
                z[2 * k] = (a + c) + p;
                z[2 * k + 1] = q + (b - d);
                z[2 * j] = (a + c) - p;
                z[2 * j + 1] = q - (b - d);
            } else {
                const double h = v * (a - c) - u * (b + d), w = u * (a - c) + v * (b + d);
                z[2 * k] = (a + c) + h;
                z[2 * k + 1] = (b - d) + w;
                z[2 * j] = (a + c) - h;
                z[2 * j + 1] = w - (b - d);
            }
        }
    }
};

TEST_P(RealFftClass, RealSplitMatchesItsFormulasBitForBit)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    for (int32_t order : {6, 9, 16, 17, 18, 19}) {
        ClassFft fft(order);
        const RealFftSpec* spec = fft.header();
        const int64_t m = fft.n / 2;
        const auto input = randomDoubles(size_t(fft.n), 1200 + order);
        std::vector<double> got = input, want = input;
        splitForwardOf(index)(got.data(), int32_t(m), spec->splitTwiddlesForward);
        SplitModel{index, spec->splitTwiddlesForward, m}.forward(want);
        for (int64_t i = 0; i < fft.n; ++i)
            ASSERT_EQ(test::bitsOf(got[size_t(i)]), test::bitsOf(want[size_t(i)])) << "forward, order " << order << " at " << i;

        std::vector<double> inv(size_t(fft.n), 0.0), model(size_t(fft.n), 0.0), inPlace = input;
        splitInverseOf(index)(input.data(), inv.data(), int32_t(m), spec->splitTwiddlesInverse);
        splitInverseOf(index)(inPlace.data(), inPlace.data(), int32_t(m), spec->splitTwiddlesInverse);
        SplitModel{index, spec->splitTwiddlesInverse, m}.inverse(input, model);
        for (int64_t i = 2; i < fft.n; ++i) {
            ASSERT_EQ(test::bitsOf(inv[size_t(i)]), test::bitsOf(model[size_t(i)])) << "inverse, order " << order << " at " << i;
            ASSERT_EQ(test::bitsOf(inPlace[size_t(i)]), test::bitsOf(inv[size_t(i)])) << "in place, order " << order;
        }
    }
}

// Whether this build runs the transforms whose data exceed 256 MiB: only the
// optimised Linux build, not the sanitizer or the Windows one.
#if defined(NDEBUG) && !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kRunsHugeOrders = true;
#else
constexpr bool kRunsHugeOrders = false;
#endif

// The first order of every path and plan change of the class's large
// orders. An impulse at sample 1 has X_k = e^(-2 pi i k / N): every twiddle of
// every pass shapes the result, the input costs nothing to make and the
// oracle can be asked at a spread of bins. Between arrays (gathered from the
// source, or copied first with the cache named and not, where the streaming
// copies switch) the same bits; back to N times the impulse; and random
// samples round trip where the data are small enough to make quickly.
TEST_P(RealFftClass, LargeOrdersAtEveryPlanChange)
{
    const int32_t index = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
    // SSE4.1: the tiled permutation from 19, the deeper join from 20 and the
    // nested level from 26 (which copies first, as every order from 24 does);
    // AVX: the large orders from 19, the last of the shallow join at 22, the
    // deeper join at 23, the copy first from 24, the nested level at 27.
    const std::vector<int32_t> orders = index == 2   ? std::vector<int32_t>{18, 19, 21, 22, 23, 26}
                                        : index == 4 ? std::vector<int32_t>{18, 19, 20, 26}
                                        : index == 5 ? std::vector<int32_t>{19, 22, 23, 24, 27}
                                                     : std::vector<int32_t>{14, 15, 16, 20, 21, 22, 23, 26, 27};
    const int32_t copiesFirstFrom = index == 3 ? 22 : index == 2 ? 23 : 24;
    for (int32_t order : orders) {
        if (order > 25 && !kRunsHugeOrders)
            continue; // more than 256 MiB of data: the optimised Linux build only
        ClassFft fft(order);
        const int64_t n = fft.n;
        const size_t count = static_cast<size_t>(n);
        // Left as allocated where every element is written before it is read.
        std::vector<double> impulse(count, 0.0);
        std::unique_ptr<double[]> data(new double[count]), other(new double[count]);
        impulse[1] = 1.0;
        std::memcpy(data.get(), impulse.data(), count * 8);
        ASSERT_EQ(realFftForwardInPlace(data.get(), fft.record, fft.work.data()), kernelOk);
        long double worst = std::fabs((long double)data[0] - 1.0L) + std::fabs((long double)data[1] + 1.0L);
        for (int64_t k = 1; k < n / 2; k += 997) {
            const test::LComplex w = test::unitRoot(k, n, -1);
            worst = std::max(worst, std::fabs((long double)data[size_t(2 * k)] - w.real()) +
                                        std::fabs((long double)data[size_t(2 * k + 1)] - w.imag()));
        }
        EXPECT_LT(double(worst), dftBound(order)) << "order " << order;

        for (uint8_t cache : {uint8_t(0), uint8_t(0x45)}) {
            // The unnamed cache before the copies, the named one from them
            // (the huge orders take only the named one).
            if ((cache && order < copiesFirstFrom) || (!cache && order > 25))
                continue;
            test::CCacheProbe probe(cache);
            ASSERT_EQ(forwardDriver(index)(impulse.data(), other.get(), fft.record, fft.work.data()), kernelOk);
            EXPECT_EQ(std::memcmp(other.get(), data.get(), count * 8), 0)
                << "between arrays, order " << order << " cache " << int(cache);
        }

        ASSERT_EQ(realFftInverseInPlace(data.get(), fft.record, fft.work.data()), kernelOk);
        double err = 0;
        for (int64_t j = 0; j < n; ++j)
            err = std::max(err, std::fabs(data[size_t(j)] / double(n) - impulse[size_t(j)]));
        EXPECT_LT(err, dftBound(order)) << "back, order " << order;

        if (order <= 23) {
            const auto x = randomDoubles(count, 1300 + order);
            std::memcpy(data.get(), x.data(), count * 8);
            ASSERT_EQ(realFftForwardInPlace(data.get(), fft.record, fft.work.data()), kernelOk);
            ASSERT_EQ(realFftInverseInPlace(data.get(), fft.record, fft.work.data()), kernelOk);
            err = 0;
            for (int64_t j = 0; j < n; ++j)
                err = std::max(err, std::fabs(data[size_t(j)] / double(n) - x[size_t(j)]));
            EXPECT_LT(err, 2 * dftBound(order)) << "round trip, order " << order;
        }
        EXPECT_TRUE(fft.intact());
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, RealFftClass, ::testing::Values(2, 3, 4, 5),
                         [](const auto& info) { return "Index" + std::to_string(info.param); });

} // namespace
} // namespace zyn
