/*
 * Routes each public kernel call to the implementation of one CPU class through a table of
 * function pointers. initKernelDispatch reads the processor's features, picks a class and stores
 * its index; from then on each call looks up the row and forwards its arguments and status
 * unchanged. Until it has run, the index is 0 and the baseline row serves. Buffer sizes, spec and
 * transforms of one FFT must all be obtained under the same index, since the row is looked up anew
 * in each call.
 */
#include "Kernels/KernelDispatch.h"

#include "Kernels/ComplexVector_avx.h"
#include "Kernels/ComplexVector_movbe.h"
#include "Kernels/ComplexVector_sse2.h"
#include "Kernels/ComplexVector_ssse3.h"
#include "Kernels/KernelCpuFeatures.h"
#include "Kernels/KernelDispatchTesting.h"
#include "Kernels/RealFftSetup_sse2.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/RealFftSetupAvx.h"
#include "Kernels/RealFftSetupMovbe.h"
#include "Kernels/RealFftSetupSse41.h"
#include "Kernels/RealFftSetupSsse3.h"
#include "Kernels/RealFft_avx.h"
#include "Kernels/RealFft_movbe.h"
#include "Kernels/RealFft_sse2.h"
#include "Kernels/RealFft_sse41.h"
#include "Kernels/RealFft_ssse3.h"

#include <atomic>

namespace zyn {

namespace {

// Written once on the loading thread before any kernel runs, then only read.
std::atomic<int32_t> g_dispatchIndex{0};

inline int32_t dispatchIndex()
{
    // Relaxed order is enough because the index publishes no other data: the table it selects from
    // is constant.
    return g_dispatchIndex.load(std::memory_order_relaxed);
}

// The members of one CPU class: every dispatched operation's implementation.
struct KernelClassMembers
{
    // Rows are filled by position, and several neighbouring members share a signature, such as
    // complexMul and complexMulAdd or the forward and inverse transforms. A swapped pair would
    // compile and silently run the wrong operation, so the order here and in the rows must change
    // together.
    KernelStatus (*complexMul)(const double*, const double*, double*, int32_t);
    KernelStatus (*complexMulAdd)(const double*, const double*, double*, int32_t);
    KernelStatus (*complexMulPair)(const double*, const double*, const double*, const double*, double*, int32_t);
    KernelStatus (*complexMulAddPair)(const double*, const double*, const double*, const double*, double*, int32_t);
    KernelStatus (*realFftForwardInPlace)(double*, const void*, uint8_t*);
    KernelStatus (*realFftInverseInPlace)(double*, const void*, uint8_t*);
    KernelStatus (*realFftGetBufferSizes)(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*);
    KernelStatus (*realFftInitSpec)(void**, int32_t, int32_t, int32_t, uint8_t*, uint8_t*);
};

constexpr KernelClassMembers kBaselineMembers = {
    complexMul_sse2,
    complexMulAdd_sse2,
    complexMulPair_sse2,
    complexMulAddPair_sse2,
    realFftForwardInPlace_sse2,
    realFftInverseInPlace_sse2,
    realFftGetBufferSizes_sse2,
    realFftInitSpec_sse2,
};

// One row per CPU class, by dispatch index. A class whose row is empty is not
// built: the dispatch never selects it, because each class's spec records
// only fit its own transforms.
constexpr int32_t kKernelClassCount = 6;
// Row positions are the indices that chooseKernelDispatch returns and kernelClassFeatures
// describes; moving a row means changing both.
const KernelClassMembers kKernelClasses[kKernelClassCount] = {
    kBaselineMembers, // 0: SSE2
    kBaselineMembers, // 1: SSE3 runs the baseline members
    {complexMul_sse2, complexMulAdd_ssse3, complexMulPair_sse2, complexMulAddPair_sse2, realFftForwardInPlace_ssse3,
     realFftInverseInPlace_ssse3, realFftGetBufferSizes_ssse3, realFftInitSpec_ssse3}, // 2: SSSE3
    {complexMul_movbe, complexMulAdd_ssse3, complexMulPair_sse2, complexMulAddPair_sse2, realFftForwardInPlace_movbe,
     realFftInverseInPlace_movbe, realFftGetBufferSizes_movbe, realFftInitSpec_movbe}, // 3: SSSE3 with MOVBE
    // 4: SSE4.1, with the SSSE3 class's complexMulAdd (the baseline's bits)
    {complexMul_sse2, complexMulAdd_ssse3, complexMulPair_sse2, complexMulAddPair_sse2, realFftForwardInPlace_sse41,
     realFftInverseInPlace_sse41, realFftGetBufferSizes_sse41, realFftInitSpec_sse41},
    {complexMul_avx, complexMulAdd_avx, complexMulPair_avx, complexMulAddPair_avx, realFftForwardInPlace_avx,
     realFftInverseInPlace_avx, realFftGetBufferSizes_avx, realFftInitSpec_avx}, // 5: AVX
};

const KernelClassMembers& members()
{
    return kKernelClasses[dispatchIndex()];
}

} // namespace

bool isKernelClassBuilt(int32_t index)
{
    // complexMul stands for the whole row, so a row must be either filled completely or left
    // empty. The range is tested first to keep the table access in bounds.
    return index >= 0 && index < kKernelClassCount && kKernelClasses[index].complexMul != nullptr;
}

// Clamps to the last row, then steps down to the nearest filled one: 9 becomes 5, and would become
// 4 if row 5 were empty. Negative values become 0, and row 0 is accepted without a test, so it has
// to stay filled.
int32_t builtKernelClassFor(int32_t chosen)
{
    int32_t index = chosen < kKernelClassCount ? chosen : kKernelClassCount - 1;
    while (index > 0 && !isKernelClassBuilt(index))
        --index;
    return index < 0 ? 0 : index;
}

KernelStatus initKernelDispatch()
{
    CCpuidProbe& probe = CCpuidProbe::hardware();
    uint64_t mask = 0;
    // The returned status can be ignored, because a null mask pointer is the one error this query
    // reports.
    getCpuFeatures(&mask);
    const KernelDispatchChoice choice = chooseKernelDispatch(mask, isGenuineIntel(probe));
    // The index is stored whatever the status says: a processor from another vendor with SSE4.1
    // runs class 4, and the caller merely receives the warning.
    g_dispatchIndex.store(builtKernelClassFor(choice.index), std::memory_order_relaxed);
    return choice.status;
}

int32_t getKernelDispatchIndex()
{
    return dispatchIndex();
}

// An index without a built row is refused and the current one stays. Specs initialised before a
// successful change belong to the former class and must not be passed to the transforms
// afterwards.
bool setKernelDispatchIndexForTesting(int32_t index)
{
    if (!isKernelClassBuilt(index))
        return false;
    g_dispatchIndex.store(index, std::memory_order_relaxed);
    return true;
}

KernelStatus complexMul(const double* a, const double* b, double* dst, int32_t len)
{
    return members().complexMul(a, b, dst, len);
}

KernelStatus complexMulAdd(const double* a, const double* b, double* dst, int32_t len)
{
    return members().complexMulAdd(a, b, dst, len);
}

KernelStatus complexMulPair(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                            int32_t len)
{
    return members().complexMulPair(a1, b1, a2, b2, dst, len);
}

KernelStatus complexMulAddPair(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                               int32_t len)
{
    return members().complexMulAddPair(a1, b1, a2, b2, dst, len);
}

KernelStatus realFftForwardInPlace(double* data, const void* spec, uint8_t* work)
{
    return members().realFftForwardInPlace(data, spec, work);
}

KernelStatus realFftInverseInPlace(double* data, const void* spec, uint8_t* work)
{
    return members().realFftInverseInPlace(data, spec, work);
}

// The sizes hold for the class selected now, so realFftInitSpec has to follow under the same
// index.
KernelStatus realFftGetBufferSizes(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                   int32_t* initSize, int32_t* workSize)
{
    return members().realFftGetBufferSizes(order, flag, hint, specSize, initSize, workSize);
}

KernelStatus realFftInitSpec(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                             uint8_t* initBuf)
{
    return members().realFftInitSpec(spec, order, flag, hint, specMem, initBuf);
}

// Checks the buffers against the header of an initialised spec without running a transform. The
// steps build on each other: the byte count is tested before the header is read, and the header's
// fields before they are used for the size limits.
KernelStatus realFftCheckBuffers(const void* specPtr, int64_t specBytes, int64_t dataBytes, int64_t workBytes)
{
    if (!specPtr)
        return kernelErrNullPointer;
    if (specBytes < kRealFftSpecHeaderSize)
        return kernelErrSpec;
    const RealFftSpec* spec = static_cast<const RealFftSpec*>(specPtr);
    // The bounds on order also protect the shift below, which would be undefined for a negative
    // count.
    if (spec->specId != kRealFftSpecId || spec->order < 0 || spec->order > kRealFftHighestOrder || spec->workSize < 0)
        return kernelErrSpec;
    // 2^order doubles are needed: order 10 asks for 8 << 10 = 8192 bytes. A negative dataBytes
    // fails here too.
    if (dataBytes < (int64_t(8) << spec->order))
        return kernelErrLength;
    // The transform starts the caller's work area at its next 32-byte boundary.
    if (spec->workSize > 0 && workBytes < int64_t(spec->workSize) + 32)
        return kernelErrLength;
    return kernelOk;
}

} // namespace zyn
