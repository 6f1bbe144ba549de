/*
 * Plain kernels for scaling, filling and copying, plus transform work buffers. The checked forms
 * validate their arguments and report a status; the raw fill and copy they call return the
 * destination.
 */
#include "Kernels/VectorUtils_sse2.h"

#include "Kernels/ComplexVector_sse2.h"
#include "Kernels/KernelMemory.h"

#include <cstring>

namespace zyn {

KernelStatus scaleVector_sse2(double scale, double* data, int32_t count)
{
    // The pointer is tested first, so null with a zero count reports the null pointer.
    if (!data)
        return kernelErrNullPointer;
    if (count < 1)
        return kernelErrLength;
    mulConstInPlace_sse2(scale, data, count);
    return kernelOk;
}

void* zeroFillBytes_sse2(void* dst, int32_t count)
{
    // Without this guard a negative count would become an enormous size_t.
    if (count > 0)
        std::memset(dst, 0, size_t(count));
    return dst;
}

KernelStatus zeroFillBytesChecked_sse2(void* dst, int32_t count)
{
    if (!dst)
        return kernelErrNullPointer;
    if (count < 1)
        return kernelErrLength;
    zeroFillBytes_sse2(dst, count);
    return kernelOk;
}

KernelStatus checkedBlockCopy_sse2(const void* src, void* dst, int32_t count)
{
    if (!src || !dst)
        return kernelErrNullPointer;
    if (count < 1)
        return kernelErrLength;
    blockCopy_sse2(src, dst, count);
    return kernelOk;
}

void* blockCopy_sse2(const void* src, void* dst, int32_t count)
{
    if (count > 0)
        std::memcpy(dst, src, size_t(count));
    return dst;
}

void* fftWorkAlloc_sse2(int32_t count)
{
    if (count < 1)
        return nullptr;
    return kernelAlignedAlloc(count);
}

void fftWorkFree_sse2(void* block) noexcept
{
    // Takes blocks obtained from fftWorkAlloc_sse2, whose allocator this call pairs with.
    kernelAlignedFree(block);
}

} // namespace zyn
