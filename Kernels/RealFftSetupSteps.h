#pragma once

// The size query and the spec set-up of the real FFT, in the steps every CPU
// class follows with its own bounds and table builders. Internal linkage: the
// set-up file of each class compiles its own copy.
//
// A class is a struct of constants and members:
//   kHighestOrder               orders above are refused
//   kHighestIterativeOrder      the last order of the whole complex transform
//   kTwoLevelSplitOrder         from here the split tables are two-level
//   kIterativeWork              whether the whole transform takes a work area
//   clearHeader(dst, bytes)     the class's checked zero fill
//   buildBitReverse(k, table)   the whole-length bit-reversal table
//   buildComplexTwiddles(k, sine, d, dst)
//   largeSizes(L, spec, init, work), initLargePlan(spec, L, sine, d, start)
//   buildSplitForward, buildSplitInverse (order, sine, d, dst)
// and optionally (defaults in brackets):
//   kHeaderOnlyOrder [5]        orders up to this set the header alone
//   kSplitOnlyOrder [6]         orders up to this set the split tables alone

#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/RealFftSpec.h"

#include <cmath>
#include <cstdint>

namespace zyn {
namespace {

template <class Class>
constexpr int32_t headerOnlyOrder()
{
    if constexpr (requires { Class::kHeaderOnlyOrder; })
        return Class::kHeaderOnlyOrder;
    else
        return 5; // orders up to this run as real codelets
}

template <class Class>
constexpr int32_t splitOnlyOrder()
{
    if constexpr (requires { Class::kSplitOnlyOrder; })
        return Class::kSplitOnlyOrder;
    else
        return 6; // orders up to this run as complex codelets
}
constexpr int32_t kHighestSizeQueryOrder = 30;

inline uint8_t* alignSpecUp32(const void* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

inline bool validScaleFlag(int32_t flag)
{
    return flag == realFftScaleForward || flag == realFftScaleInverse || flag == realFftScaleBoth ||
           flag == realFftScaleNone;
}

template <class Class>
KernelStatus realFftBufferSizes(int32_t order, int32_t flag, int32_t* specSize, int32_t* initSize,
                                int32_t* workSize)
{
    if (order < 0 || order > kHighestSizeQueryOrder)
        return kernelErrOrder;
    if (!specSize || !initSize || !workSize)
        return kernelErrNullPointer;
    if (!validScaleFlag(flag))
        return kernelErrFlag;
    if (order > Class::kHighestOrder)
        return kernelErrOrder;
    if (order <= headerOnlyOrder<Class>()) {
        *specSize = kRealFftSpecHeaderSize + 32;
        *initSize = 0;
        *workSize = 0;
        return kernelOk;
    }
    const int64_t n = int64_t(1) << order;
    const int32_t L = order - 1;
    const int64_t split = order < Class::kTwoLevelSplitOrder ? 4 * n : (int64_t(1) << (order - 7)) + 8192;
    int64_t complexPart = 0;
    int64_t work = 0;
    if (order > Class::kHighestIterativeOrder) {
        int32_t specPart = 0, initPart = 0, workPart = 0;
        Class::largeSizes(L, &specPart, &initPart, &workPart);
        complexPart = specPart;
        work = workPart;
    } else if (order > splitOnlyOrder<Class>()) {
        complexPart = 17 * (int64_t(1) << L) + 64;
        work = Class::kIterativeWork ? 16 * (int64_t(1) << L) : 0;
    }
    *specSize = int32_t(complexPart + 2 * split + 192);
    *initSize = order <= kConstantSineTableOrder ? 0 : int32_t(2 * n + 64);
    *workSize = work > 0 ? int32_t(work + 32) : 0;
    return kernelOk;
}

template <class Class>
KernelStatus realFftBuildSpec(void** specOut, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                              uint8_t* initBuf)
{
    if (!specOut)
        return kernelErrNullPointer;
    if (order < 0 || order > Class::kHighestOrder)
        return kernelErrOrder;
    if (!specMem)
        return kernelErrNullPointer;

    RealFftSpec* spec = reinterpret_cast<RealFftSpec*>(alignSpecUp32(specMem));
    Class::clearHeader(spec, kRealFftSpecHeaderSize);
    spec->order = order;
    spec->hint = hint;
    spec->reserved0 = 0;

    const int64_t n = int64_t(1) << order;
    switch (flag) {
    case realFftScaleNone:
        spec->specId = kRealFftSpecId;
        break;
    case realFftScaleBoth:
        spec->specId = kRealFftSpecId;
        spec->forwardScaled = 1;
        spec->inverseScaled = 1;
        spec->scale = 1.0 / std::sqrt(double(n));
        break;
    case realFftScaleForward:
        spec->specId = kRealFftSpecId;
        spec->forwardScaled = 1;
        spec->scale = 1.0 / double(n);
        break;
    case realFftScaleInverse:
        spec->specId = kRealFftSpecId;
        spec->inverseScaled = 1;
        spec->scale = 1.0 / double(n);
        break;
    default:
        spec->specId = 0;
        return kernelErrFlag;
    }

    if (order <= headerOnlyOrder<Class>()) {
        spec->workSize = 0;
        *specOut = spec;
        return kernelOk;
    }

    const double* sine = constantSineTable1024();
    int32_t d = kConstantSineTableOrder;
    if (order > kConstantSineTableOrder) {
        if (!initBuf) {
            // A record without its tables must not pass for a valid one.
            spec->specId = 0;
            return kernelErrNullPointer;
        }
        double* table = reinterpret_cast<double*>(alignSpecUp32(initBuf));
        buildSinCosTable_sse2(order, table);
        sine = table;
        d = order;
    }

    uint8_t* behindHeader = reinterpret_cast<uint8_t*>(spec) + kRealFftSpecHeaderSize;
    uint8_t* next = nullptr;
    const int32_t L = order - 1;
    if (order <= splitOnlyOrder<Class>()) {
        spec->workSize = 0;
        next = alignSpecUp32(behindHeader);
    } else if (order <= Class::kHighestIterativeOrder) {
        int32_t* table = reinterpret_cast<int32_t*>(behindHeader);
        spec->bitReverseTable = table;
        double* twiddles = reinterpret_cast<double*>(Class::buildBitReverse(L, table));
        spec->complexTwiddles = twiddles;
        next = Class::buildComplexTwiddles(L, sine, d, twiddles);
        spec->workSize = Class::kIterativeWork ? 16 * (int32_t(1) << L) : 0;
    } else {
        next = Class::initLargePlan(spec, L, sine, d, behindHeader);
    }

    double* forward = reinterpret_cast<double*>(alignSpecUp32(next));
    spec->splitTwiddlesForward = forward;
    double* inverse = reinterpret_cast<double*>(Class::buildSplitForward(order, sine, d, forward));
    spec->splitTwiddlesInverse = inverse;
    Class::buildSplitInverse(order, sine, d, inverse);

    *specOut = spec;
    return kernelOk;
}

} // namespace
} // namespace zyn
