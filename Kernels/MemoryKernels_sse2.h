#pragma once

// The memory kernels that the SSSE3 and SSSE3-with-MOVBE classes share: the
// zero fill and the checked forms around the fills, the copies and the
// scaling. Internal linkage: every file that includes this compiles its own
// copy with its own instruction-set flags.

#include "Kernels/ComplexVector_sse2.h"
#include "Kernels/KernelStatus.h"
#include "Kernels/MemoryKernelCache.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace zyn {
namespace {

constexpr uint32_t kZeroFillBlockLimit = 512 * 1024;

// 1 to 15 bytes: two overlapping 8- or 4-byte stores, or single bytes.
inline void zeroFillShort(uint8_t* p, uint32_t n)
{
    const uint64_t zero8 = 0;
    const uint32_t zero4 = 0;
    if (n >= 8) {
        std::memcpy(p, &zero8, 8);
        std::memcpy(p + n - 8, &zero8, 8);
    } else if (n >= 4) {
        std::memcpy(p, &zero4, 4);
        std::memcpy(p + n - 4, &zero4, 4);
    } else {
        for (uint32_t i = 0; i < n; ++i)
            p[i] = 0;
    }
}

// Zeroes bytes (at least 1) from dst. From 16 bytes on the head up to the
// next 16-byte boundary goes in 1-, 2-, 4- and 8-byte stores, the body in
// aligned stores: 16 at a time below 64 bytes, 64 at a time up to 512 KiB and
// beyond it unless the body reaches the largest cache, which non-temporal
// stores then bypass.
inline void* zeroFillBytesPieces(void* dst, int32_t bytes)
{
    uint8_t* p = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (n < 16) {
        zeroFillShort(p, n);
        return dst;
    }
    const uint16_t zero2 = 0;
    const uint32_t zero4 = 0;
    const uint64_t zero8 = 0;
    if (reinterpret_cast<uintptr_t>(p) & 1) {
        *p = 0;
        p += 1;
        n -= 1;
    }
    if (reinterpret_cast<uintptr_t>(p) & 2) {
        std::memcpy(p, &zero2, 2);
        p += 2;
        n -= 2;
    }
    if (reinterpret_cast<uintptr_t>(p) & 4) {
        std::memcpy(p, &zero4, 4);
        p += 4;
        n -= 4;
    }
    if (reinterpret_cast<uintptr_t>(p) & 8) {
        std::memcpy(p, &zero8, 8);
        p += 8;
        n -= 8;
    }
    const __m128i zero = _mm_setzero_si128();
    bool streamed = false;
    if (n > kZeroFillBlockLimit) {
        const int32_t cache = memoryKernelCacheSize();
        if (cache > 0 && n >= uint32_t(cache)) {
            for (; n >= 16; n -= 16, p += 16)
                _mm_stream_si128(reinterpret_cast<__m128i*>(p), zero);
            _mm_sfence();
            streamed = true;
        }
    }
    if (!streamed && n >= 64) {
        for (; n >= 64; n -= 64, p += 64) {
            _mm_store_si128(reinterpret_cast<__m128i*>(p), zero);
            _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), zero);
            _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), zero);
            _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), zero);
        }
    }
    for (; n >= 16; n -= 16, p += 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(p), zero);
    if (n > 0)
        zeroFillShort(p, n);
    return dst;
}

template <void* (*ZeroFill)(void*, int32_t)>
KernelStatus zeroFillBytesChecked(void* dst, int32_t bytes)
{
    if (!dst)
        return kernelErrNullPointer;
    if (bytes <= 0)
        return kernelErrLength;
    ZeroFill(dst, bytes);
    return kernelOk;
}

// A count whose byte size does not fit the fill's 32-bit count is refused,
// not wrapped.
template <void* (*ZeroFill)(void*, int32_t)>
KernelStatus zeroFillDoubles(double* data, int32_t count)
{
    if (!data)
        return kernelErrNullPointer;
    if (count <= 0 || count > INT32_MAX / int32_t(sizeof(double)))
        return kernelErrLength;
    ZeroFill(data, count * int32_t(sizeof(double)));
    return kernelOk;
}

// A factor of exactly 1 leaves the data as it is, one of exactly 0 (either
// sign) writes +0.0 everywhere; any other, NaN included, multiplies.
template <KernelStatus (*ZeroFillDoubles)(double*, int32_t)>
KernelStatus scaleVector(double scale, double* data, int32_t count)
{
    if (!data)
        return kernelErrNullPointer;
    if (count < 1)
        return kernelErrLength;
    if (scale == 1.0)
        return kernelOk;
    if (scale == 0.0)
        return ZeroFillDoubles(data, count);
    mulConstInPlace_sse2(scale, data, count);
    return kernelOk;
}

template <void* (*Copy)(const void*, void*, int32_t)>
KernelStatus checkedBlockCopy(const void* src, void* dst, int32_t bytes)
{
    if (!src || !dst)
        return kernelErrNullPointer;
    if (bytes <= 0)
        return kernelErrLength;
    Copy(src, dst, bytes);
    return kernelOk;
}

} // namespace
} // namespace zyn
