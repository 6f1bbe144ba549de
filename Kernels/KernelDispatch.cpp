#include "Kernels/KernelDispatch.h"

#include "Kernels/ComplexVector_sse2.h"
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/RealFftSetup_sse2.h"
#include "Kernels/RealFft_sse2.h"

#include <atomic>

namespace zyn {

namespace {

// Written once on the loading thread before any kernel runs, then only read.
std::atomic<int32_t> g_dispatchIndex{0};

inline int32_t dispatchIndex()
{
    return g_dispatchIndex.load(std::memory_order_relaxed);
}

using ComplexVectorOp = KernelStatus (*)(const double*, const double*, double*, int32_t);
using RealFftInPlaceOp = KernelStatus (*)(double*, const void*, uint8_t*);
using BufferSizesOp = KernelStatus (*)(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*);
using InitSpecOp = KernelStatus (*)(void**, int32_t, int32_t, int32_t, uint8_t*, uint8_t*);

// One member per CPU class. Until the SSSE3, SSE4.1 and AVX classes are
// built their slots hold the baseline members; no index above
// kHighestBuiltKernelClass is ever stored, because each class's tables only
// fit its own transforms.
const ComplexVectorOp kComplexMul[6] = {complexMul_sse2, complexMul_sse2, complexMul_sse2,
                                        complexMul_sse2, complexMul_sse2, complexMul_sse2};
const ComplexVectorOp kComplexMulAdd[6] = {complexMulAdd_sse2, complexMulAdd_sse2, complexMulAdd_sse2,
                                           complexMulAdd_sse2, complexMulAdd_sse2, complexMulAdd_sse2};
const RealFftInPlaceOp kForwardInPlace[6] = {
    realFftForwardInPlace_sse2, realFftForwardInPlace_sse2, realFftForwardInPlace_sse2,
    realFftForwardInPlace_sse2, realFftForwardInPlace_sse2, realFftForwardInPlace_sse2};
const RealFftInPlaceOp kInverseInPlace[6] = {
    realFftInverseInPlace_sse2, realFftInverseInPlace_sse2, realFftInverseInPlace_sse2,
    realFftInverseInPlace_sse2, realFftInverseInPlace_sse2, realFftInverseInPlace_sse2};
const BufferSizesOp kBufferSizes[6] = {
    realFftGetBufferSizes_sse2, realFftGetBufferSizes_sse2, realFftGetBufferSizes_sse2,
    realFftGetBufferSizes_sse2, realFftGetBufferSizes_sse2, realFftGetBufferSizes_sse2};
const InitSpecOp kInitSpec[6] = {realFftInitSpec_sse2, realFftInitSpec_sse2, realFftInitSpec_sse2,
                                 realFftInitSpec_sse2, realFftInitSpec_sse2, realFftInitSpec_sse2};

} // namespace

KernelStatus initKernelDispatch()
{
    CCpuidProbe& probe = CCpuidProbe::hardware();
    uint64_t mask = 0;
    getCpuFeatures(&mask);
    const KernelDispatchChoice choice = chooseKernelDispatch(mask, isGenuineIntel(probe));
    const int32_t index = choice.index > kHighestBuiltKernelClass ? kHighestBuiltKernelClass : choice.index;
    g_dispatchIndex.store(index, std::memory_order_relaxed);
    return choice.status;
}

int32_t getKernelDispatchIndex()
{
    return dispatchIndex();
}

bool setKernelDispatchIndexForTesting(int32_t index)
{
    if (index < 0 || index > kHighestBuiltKernelClass)
        return false;
    g_dispatchIndex.store(index, std::memory_order_relaxed);
    return true;
}

KernelStatus complexMul(const double* a, const double* b, double* dst, int32_t len)
{
    return kComplexMul[dispatchIndex()](a, b, dst, len);
}

KernelStatus complexMulAdd(const double* a, const double* b, double* dst, int32_t len)
{
    return kComplexMulAdd[dispatchIndex()](a, b, dst, len);
}

KernelStatus realFftForwardInPlace(double* data, const void* spec, uint8_t* work)
{
    return kForwardInPlace[dispatchIndex()](data, spec, work);
}

KernelStatus realFftInverseInPlace(double* data, const void* spec, uint8_t* work)
{
    return kInverseInPlace[dispatchIndex()](data, spec, work);
}

KernelStatus realFftGetBufferSizes(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                   int32_t* initSize, int32_t* workSize)
{
    return kBufferSizes[dispatchIndex()](order, flag, hint, specSize, initSize, workSize);
}

KernelStatus realFftInitSpec(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                             uint8_t* initBuf)
{
    return kInitSpec[dispatchIndex()](spec, order, flag, hint, specMem, initBuf);
}

} // namespace zyn
