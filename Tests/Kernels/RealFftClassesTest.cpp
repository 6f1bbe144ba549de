#include "Kernels/KernelDispatch.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/RealFft_sse2.h"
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

constexpr double kUlp = 2.220446049250313e-16; // 2^-52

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
        : order(order_), n(int64_t(1) << order_), spec(size(order_, 0)), work(size(order_, 2))
    {
        GuardedBuffer init(size(order_, 1));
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

// The highest order of the tests that compare every order; the debug and
// sanitizer builds, whose kernels run unoptimised, stop earlier.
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

INSTANTIATE_TEST_SUITE_P(Classes, RealFftClass, ::testing::Values(2, 3), [](const auto& info) {
    return "Index" + std::to_string(info.param);
});

} // namespace
} // namespace zyn
