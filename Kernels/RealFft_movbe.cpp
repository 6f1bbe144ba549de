#include "Kernels/RealFft_movbe.h"

#include "Kernels/BitReverse_movbe.h"
#include "Kernels/CFftWorkArea.h"
#include "Kernels/ComplexFft_movbe.h"
#include "Kernels/LargeFftPlanMovbe.h"
#include "Kernels/LargeFft_movbe.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/VectorUtils_movbe.h"

namespace zyn {

namespace {

// From this many complex bins (real order 18) the split tables are two-level.
constexpr int64_t kTwoLevelSplitBins = 131072;
constexpr int64_t kFineBins = 512;

struct Factor
{
    double u; // cos theta
    double v; // -sin theta
};

// coarse(k / 512) times fine(k mod 512).
inline Factor twoLevelFactor(const double* table, int64_t k)
{
    const double* fine = table + 2 * (k % kFineBins);
    const double* coarse = table + 2 * kFineBins + 2 * (k / kFineBins);
    const double fr = fine[0], fi = fine[1], cr = coarse[0], ci = coarse[1];
    return {fr * cr - fi * ci, fr * ci + fi * cr};
}

template <bool TwoLevel>
void splitForward(double* data, int64_t m, const double* table)
{
    for (int64_t k = 1; k < m / 2; ++k) {
        double* zk = data + 2 * k;
        double* zj = data + 2 * (m - k);
        const double a = zk[0], b = zk[1], c = zj[0], d = zj[1];
        if constexpr (TwoLevel) {
            const Factor f = twoLevelFactor(table, k);
            const double er = (a + c) * 0.5, ei = (b - d) * 0.5, p = (a - c) * 0.5, q = (b + d) * 0.5;
            const double t = f.v * p + f.u * q, w = f.v * q - f.u * p;
            zk[0] = er + t;
            zk[1] = ei + w;
            zj[0] = er - t;
            zj[1] = w - ei;
        } else {
            const double A = table[2 * k], B = table[2 * k + 1];
            const double t1 = B * (a - c) + A * (b + d), t2 = B * (b + d) - A * (a - c);
            zk[0] = c + t1;
            zk[1] = t2 - d;
            zj[0] = a - t1;
            zj[1] = t2 - b;
        }
    }
    data[m + 1] = -data[m + 1];
}

template <bool TwoLevel>
void splitInverse(const double* src, double* dst, int64_t m, const double* table)
{
    for (int64_t k = 1; k < m / 2; ++k) {
        const double* xk = src + 2 * k;
        const double* xj = src + 2 * (m - k);
        const double a = xk[0], b = xk[1], c = xj[0], d = xj[1];
        const Factor f = TwoLevel ? twoLevelFactor(table, k) : Factor{table[2 * k], table[2 * k + 1]};
        const double h = f.v * (a - c) - f.u * (b + d), w = f.u * (a - c) + f.v * (b + d);
        dst[2 * k] = (a + c) + h;
        dst[2 * k + 1] = (b - d) + w;
        dst[2 * (m - k)] = (a + c) - h;
        dst[2 * (m - k) + 1] = w - (b - d);
    }
    const double re = src[m], im = src[m + 1];
    dst[m] = re + re;
    dst[m + 1] = -(im + im);
}

[[maybe_unused]] bool validSplit(const void* data, int32_t m, const double* table)
{
    return data && table && m >= 32 && (m & (m - 1)) == 0;
}

template <bool Forward>
KernelStatus driver(const double* src, double* dst, const void* specPtr, uint8_t* work)
{
    const RealFftSpec* spec = static_cast<const RealFftSpec*>(specPtr);
    const KernelStatus status = checkRealFftArguments(spec, src, dst);
    if (status != kernelOk)
        return status;
    const int32_t order = spec->order;
    ZYN_KERNEL_ASSERT(order >= 0 && order <= kRealFftHighestOrder_movbe);
    const int64_t n = int64_t(1) << order;
    const FftCodeletSlot* row = fftCodeletTable[Forward ? kCodeletRowForward_movbe : kCodeletRowInverse_movbe];
    const bool scaled = (Forward ? spec->forwardScaled : spec->inverseScaled) != 0;
    if (order <= kRealFftHighestCodeletOrder) {
        src = sourceForTransform(src, dst, n);
        runRealCodelet(row, order, kCodeletScaledRealSlot + order, scaled, spec->scale, src, dst);
        return kernelOk;
    }
    CFftWorkArea<fftWorkAlloc_movbe, fftWorkFree_movbe> area(spec, work);
    if (area.failed())
        return kernelErrNoMemory;
    src = sourceForTransform(src, dst, n);
    const int32_t L = order - 1;
    const int64_t m = int64_t(1) << L;
    ZYN_KERNEL_ASSERT(spec->splitTwiddlesForward && spec->splitTwiddlesInverse);
    if constexpr (!Forward) {
        const double a = src[0], b = src[1];
        dst[0] = a + b;
        dst[1] = a - b;
        realSplitInverse_movbe(src, dst, int32_t(m), spec->splitTwiddlesInverse);
        src = dst;
    }
    if (order == kRealFftComplexCodeletOrder) {
        runRealCodelet(row, kCodeletComplex32Slot, kCodeletComplex32ScaledSlot, scaled, spec->scale, src, dst);
    } else if (order <= kBlockFftLimit_movbe + 1) {
        ZYN_KERNEL_ASSERT(spec->complexTwiddles && spec->bitReverseTable && spec->bitReverseTable[m / 4] == 0);
        if (src == dst)
            bitReverseInPlace_movbe(dst, m, spec->bitReverseTable);
        else
            bitReverseCopy_movbe(src, dst, m, spec->bitReverseTable);
        if constexpr (Forward)
            complexFftForward_movbe(dst, m, spec->complexTwiddles);
        else
            complexFftInverse_movbe(dst, m, spec->complexTwiddles);
        if (scaled)
            scaleVector_movbe(spec->scale, dst, int32_t(2 * m));
    } else {
        if constexpr (Forward)
            complexFftLargeForward_movbe(spec, src, dst, L, area.get());
        else
            complexFftLargeInverse_movbe(spec, dst, dst, L, area.get());
    }
    if constexpr (Forward) {
        const double re0 = dst[0], im0 = dst[1];
        dst[0] = re0 + im0;
        dst[1] = re0 - im0;
        realSplitForward_movbe(dst, int32_t(m), spec->splitTwiddlesForward);
    }
    return kernelOk;
}

} // namespace

void realSplitForward_movbe(double* data, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(validSplit(data, halfLength, table));
    if (halfLength < kTwoLevelSplitBins)
        splitForward<false>(data, halfLength, table);
    else
        splitForward<true>(data, halfLength, table);
}

void realSplitInverse_movbe(const double* src, double* dst, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(validSplit(src, halfLength, table) && dst);
    if (halfLength < kTwoLevelSplitBins)
        splitInverse<false>(src, dst, halfLength, table);
    else
        splitInverse<true>(src, dst, halfLength, table);
}

KernelStatus realFftForward_movbe(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return driver<true>(src, dst, spec, work);
}

KernelStatus realFftInverse_movbe(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return driver<false>(src, dst, spec, work);
}

KernelStatus realFftForwardInPlace_movbe(double* data, const void* spec, uint8_t* work)
{
    return realFftForward_movbe(data, data, spec, work);
}

KernelStatus realFftInverseInPlace_movbe(double* data, const void* spec, uint8_t* work)
{
    return realFftInverse_movbe(data, data, spec, work);
}

} // namespace zyn
