#pragma once

// The real-FFT drivers of the CPU classes that run their middle orders as
// one whole complex transform with a work area and their large orders as the
// large-order transform: the checks, the work area, the codelet orders, the
// fold and unfold around the half-length complex transform, and the real
// split. Internal linkage: every file that includes this compiles its own
// copy with its own instruction-set flags.
//
// A class is a struct of constants and members:
//   kForwardRow, kInverseRow            its rows of fftCodeletTable
//   kHighestIterativeOrder               the last order of the whole transform
//   allocateWork, releaseWork            its work allocation pair
//   complexForward, complexInverse       (src, dst, M, twiddles, bit reversal, work)
//   largeForward, largeInverse           (spec, src, dst, complex order, work)
//   splitForward, splitInverse           (data, M, table), (src, dst, M, table)
//   scale                                (scale, data, count) -> status
// and, where its rows differ from the 24-slot ones (defaults in brackets):
//   kHighestRealCodeletOrder [5]         the real codelets' last order
//   kHighestComplexCodeletOrder [6]      orders run as a complex codelet of
//                                        half length, fold and split
//   kComplexScaledSlotBase [17]          scaled complex codelet of order n at
//                                        slot base + n (unscaled at 11 + n)

#include "Kernels/CFftWorkArea.h"
#include "Kernels/FftCodelets.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/KernelStatus.h"
#include "Kernels/RealFftSpec.h"

#include <cstdint>
#include <cstring>

namespace zyn {
namespace {

// The codelet orders of the 24-slot rows (the MOVBE class's driver reads them too).
constexpr int32_t kRealFftHighestCodeletOrder = 5;
constexpr int32_t kRealFftComplexCodeletOrder = 6;

template <class Class>
constexpr int32_t highestRealCodeletOrder()
{
    if constexpr (requires { Class::kHighestRealCodeletOrder; })
        return Class::kHighestRealCodeletOrder;
    else
        return kRealFftHighestCodeletOrder;
}

template <class Class>
constexpr int32_t highestComplexCodeletOrder()
{
    if constexpr (requires { Class::kHighestComplexCodeletOrder; })
        return Class::kHighestComplexCodeletOrder;
    else
        return kRealFftComplexCodeletOrder;
}

template <class Class>
constexpr int32_t complexScaledSlotBase()
{
    if constexpr (requires { Class::kComplexScaledSlotBase; })
        return Class::kComplexScaledSlotBase;
    else
        return 17;
}

inline KernelStatus checkRealFftArguments(const RealFftSpec* spec, const double* src, const double* dst)
{
    if (!spec)
        return kernelErrNullPointer;
    if (spec->specId != kRealFftSpecId)
        return kernelErrSpec;
    if (!src || !dst)
        return kernelErrNullPointer;
    return kernelOk;
}

// Whether two arrays of n doubles share some but not all of their memory.
inline bool overlapInPart(const double* src, const double* dst, int64_t n)
{
    const uintptr_t s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t bytes = uintptr_t(n) * sizeof(double);
    return s != d && s < d + bytes && d < s + bytes;
}

// The kernels take the same array or disjoint ones. An array that overlaps
// the other in part is moved into place first, and the transform runs in
// place on it: the same bits as from a separate source.
inline const double* sourceForTransform(const double* src, double* dst, int64_t n)
{
    if (!overlapInPart(src, dst, n))
        return src;
    std::memmove(dst, src, size_t(n) * sizeof(double));
    return dst;
}

inline void runRealCodelet(const FftCodeletSlot* row, int32_t slot, int32_t scaledSlot, bool scaled, double scale,
                           const double* src, double* dst)
{
    if (scaled)
        row[scaledSlot].scaled(src, dst, scale);
    else
        row[slot].plain(src, dst);
}

template <class Class, bool Forward>
KernelStatus realFftDriver(const double* src, double* dst, const void* specPtr, uint8_t* work)
{
    const RealFftSpec* spec = static_cast<const RealFftSpec*>(specPtr);
    const KernelStatus status = checkRealFftArguments(spec, src, dst);
    if (status != kernelOk)
        return status;
    const int32_t order = spec->order;
    ZYN_KERNEL_ASSERT(order >= 0 && order <= Class::kHighestOrder);
    const int64_t n = int64_t(1) << order;
    const FftCodeletSlot* row = fftCodeletTable[Forward ? Class::kForwardRow : Class::kInverseRow];
    const bool scaled = (Forward ? spec->forwardScaled : spec->inverseScaled) != 0;
    if (order <= highestRealCodeletOrder<Class>()) {
        src = sourceForTransform(src, dst, n);
        runRealCodelet(row, order, kCodeletScaledRealSlot + order, scaled, spec->scale, src, dst);
        return kernelOk;
    }
    CFftWorkArea<Class::allocateWork, Class::releaseWork> area(spec, work);
    if (area.failed())
        return kernelErrNoMemory;
    ZYN_KERNEL_ASSERT(spec->workSize <= 0 || (reinterpret_cast<uintptr_t>(area.get()) & 31) == 0);
    src = sourceForTransform(src, dst, n);
    const int32_t L = order - 1;
    const int64_t m = int64_t(1) << L;
    ZYN_KERNEL_ASSERT(spec->splitTwiddlesForward && spec->splitTwiddlesInverse);
    if constexpr (!Forward) {
        const double a = src[0], b = src[1];
        dst[0] = a + b;
        dst[1] = a - b;
        Class::splitInverse(src, dst, int32_t(m), spec->splitTwiddlesInverse);
        src = dst;
    }
    if (order <= highestComplexCodeletOrder<Class>()) {
        runRealCodelet(row, kCodeletComplexSlot - 1 + order, complexScaledSlotBase<Class>() + order, scaled,
                       spec->scale, src, dst);
    } else if (order <= Class::kHighestIterativeOrder) {
        ZYN_KERNEL_ASSERT(spec->complexTwiddles && spec->bitReverseTable && spec->workSize >= 16 * m);
        if constexpr (Forward)
            Class::complexForward(src, dst, m, spec->complexTwiddles, spec->bitReverseTable, area.get());
        else
            Class::complexInverse(src, dst, m, spec->complexTwiddles, spec->bitReverseTable, area.get());
        if (scaled)
            Class::scale(spec->scale, dst, int32_t(2 * m));
    } else {
        ZYN_KERNEL_ASSERT(spec->complexTwiddles && spec->bitReverseTable && spec->levelTwiddles[0]);
        if constexpr (Forward)
            Class::largeForward(spec, src, dst, L, area.get());
        else
            Class::largeInverse(spec, src, dst, L, area.get());
    }
    if constexpr (Forward) {
        const double re0 = dst[0], im0 = dst[1];
        dst[0] = re0 + im0;
        dst[1] = re0 - im0;
        Class::splitForward(dst, int32_t(m), spec->splitTwiddlesForward);
    }
    return kernelOk;
}

} // namespace
} // namespace zyn
