#include "Kernels/RealFftSetup_sse2.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlan_sse2.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/VectorUtils_sse2.h"

#include <cmath>

namespace zyn {

namespace {

constexpr int32_t kHeaderOnlyOrder = 5;   // orders up to this run as codelets
constexpr int32_t kHighestIterativeOrder = 15;
constexpr int32_t kHighestConstantSineOrder = kConstantSineTableOrder;

uint8_t* alignUp32(const void* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

bool validFlag(int32_t flag)
{
    return flag == realFftScaleForward || flag == realFftScaleInverse || flag == realFftScaleBoth ||
           flag == realFftScaleNone;
}

} // namespace

KernelStatus realFftGetBufferSizes_sse2(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                        int32_t* initSize, int32_t* workSize)
{
    if (order < 0 || order > 30)
        return kernelErrOrder;
    if (!specSize || !initSize || !workSize)
        return kernelErrNullPointer;
    if (!validFlag(flag))
        return kernelErrFlag;
    if (order > kRealFftHighestOrder)
        return kernelErrOrder;
    if (order <= kHeaderOnlyOrder) {
        *specSize = kRealFftSpecHeaderSize + 32;
        *initSize = 0;
        *workSize = 0;
        return kernelOk;
    }
    const int64_t n = int64_t(1) << order;
    const int32_t L = order - 1;
    const int64_t split = order < kTwoLevelSplitOrder_sse2 ? 4 * n : (int64_t(1) << (order - 7)) + 8192;
    int64_t complexPart = 0;
    int64_t work = 0;
    if (order > kHighestIterativeOrder) {
        int32_t specPart = 0, initPart = 0, workPart = 0;
        realFftLargeSizes_sse2(L, &specPart, &initPart, &workPart);
        complexPart = specPart;
        work = workPart;
    } else if (order > 6) {
        complexPart = 17 * (int64_t(1) << L) + 64;
        work = 16 * (int64_t(1) << L);
    }
    *specSize = int32_t(complexPart + 2 * split + 192);
    *initSize = order <= kHighestConstantSineOrder ? 0 : int32_t(2 * n + 64);
    *workSize = work > 0 ? int32_t(work + 32) : 0;
    return kernelOk;
}

KernelStatus realFftInitSpec_sse2(void** specOut, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                  uint8_t* initBuf)
{
    if (!specOut)
        return kernelErrNullPointer;
    if (order < 0 || order > kRealFftHighestOrder)
        return kernelErrOrder;
    if (!specMem)
        return kernelErrNullPointer;

    RealFftSpec* spec = reinterpret_cast<RealFftSpec*>(alignUp32(specMem));
    zeroFillBytesChecked_sse2(spec, kRealFftSpecHeaderSize);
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

    if (order <= kHeaderOnlyOrder) {
        spec->workSize = 0;
        *specOut = spec;
        return kernelOk;
    }

    const double* sine = constantSineTable1024();
    int32_t d = kConstantSineTableOrder;
    if (order > kHighestConstantSineOrder) {
        if (!initBuf) {
            // A record without its tables must not pass for a valid one.
            spec->specId = 0;
            return kernelErrNullPointer;
        }
        double* table = reinterpret_cast<double*>(alignUp32(initBuf));
        buildSinCosTable_sse2(order, table);
        sine = table;
        d = order;
    }

    uint8_t* behindHeader = reinterpret_cast<uint8_t*>(spec) + kRealFftSpecHeaderSize;
    uint8_t* next = nullptr;
    const int32_t L = order - 1;
    if (order == 6) {
        spec->workSize = 0;
        next = alignUp32(behindHeader);
    } else if (order <= kHighestIterativeOrder) {
        int32_t* table = reinterpret_cast<int32_t*>(behindHeader);
        spec->bitReverseTable = table;
        double* twiddles = reinterpret_cast<double*>(initBitReverseTable(L, table));
        spec->complexTwiddles = twiddles;
        next = buildComplexTwiddles_sse2(L, sine, d, twiddles);
        spec->workSize = 16 * (int32_t(1) << L);
    } else {
        next = initLargeFftPlan_sse2(spec, L, sine, d, behindHeader);
    }

    double* forward = reinterpret_cast<double*>(alignUp32(next));
    spec->splitTwiddlesForward = forward;
    double* inverse = reinterpret_cast<double*>(buildSplitTwiddlesForward_sse2(order, sine, d, forward));
    spec->splitTwiddlesInverse = inverse;
    buildSplitTwiddlesInverse_sse2(order, sine, d, inverse);

    *specOut = spec;
    return kernelOk;
}

} // namespace zyn
