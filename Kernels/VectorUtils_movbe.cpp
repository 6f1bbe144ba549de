/*
 * Zero-fills, scales and copies memory, and hands out transform work buffers. The checked entry
 * points instantiate shared templates with this file's own raw kernels: scaling is given the
 * double fill, which is itself given the byte fill. The block copy aligns its destination, moves
 * the bulk in 16-byte stores and passes the remainder down to smaller copy helpers.
 */
#include "Kernels/VectorUtils_movbe.h"

#include "Kernels/KernelAssert.h"
#include "Kernels/KernelMemory.h"
#include "Kernels/MemoryKernels_sse2.h"

namespace zyn {

namespace {

constexpr uint32_t kBlockCopyLimit = 128 * 1024;

inline __m128i load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Below 16 bytes: 8 and 4 bytes as the count's bits ask, then the last one
// to three bytes one at a time from the end.
inline void copyShort(const uint8_t* s, uint8_t* d, uint32_t n)
{
    if (n & 8) {
        std::memcpy(d, s, 8);
        s += 8;
        d += 8;
    }
    if (n & 4) {
        std::memcpy(d, s, 4);
        s += 4;
        d += 4;
    }
    for (uint32_t i = n & 3; i > 0; --i)
        d[i - 1] = s[i - 1];
}

// Below 128 bytes with an aligned destination: 64, 32 and 16 bytes as the
// count's bits ask, then the short copy.
inline void copyBelow128(const uint8_t* s, uint8_t* d, uint32_t n)
{
    // Each chunk is a multiple of 16, so the destination stays aligned for the aligned stores.
    // With n = 100 this moves 64 and then 32 bytes, leaving 4 for the short copy.
    for (uint32_t chunk = 64; chunk >= 16; chunk /= 2) {
        if (n & chunk) {
            for (uint32_t i = 0; i < chunk; i += 16)
                _mm_store_si128(reinterpret_cast<__m128i*>(d + i), load(s + i));
            s += chunk;
            d += chunk;
        }
    }
    copyShort(s, d, n & 15);
}

// AlignedSource may be true only for a source on a 16-byte boundary, because _mm_load_si128 can
// fault elsewhere. The destination must be aligned in both forms.
template <bool AlignedSource>
void copy128Blocks(const uint8_t* s, uint8_t* d, uint32_t blocks)
{
    for (uint32_t b = 0; b < blocks; ++b, s += 128, d += 128) {
        __m128i v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = AlignedSource ? _mm_load_si128(reinterpret_cast<const __m128i*>(s + 16 * i)) : load(s + 16 * i);
        for (int i = 0; i < 8; ++i)
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 16 * i), v[i]);
    }
}

} // namespace

void* zeroFillBytes_movbe(void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(dst && bytes >= 1);
    return zeroFillBytesPieces(dst, bytes);
}

KernelStatus zeroFillBytesChecked_movbe(void* dst, int32_t bytes)
{
    return zeroFillBytesChecked<zeroFillBytes_movbe>(dst, bytes);
}

KernelStatus zeroFillDoubles_movbe(double* data, int32_t count)
{
    return zeroFillDoubles<zeroFillBytes_movbe>(data, count);
}

KernelStatus scaleVector_movbe(double scale, double* data, int32_t count)
{
    return scaleVector<zeroFillDoubles_movbe>(scale, data, count);
}

KernelStatus checkedBlockCopy_movbe(const void* src, void* dst, int32_t bytes)
{
    return checkedBlockCopy<blockCopy_movbe>(src, dst, bytes);
}

// The count is taken as unsigned. From 16 bytes the destination is aligned
// first; then 128-byte blocks, or, above 128 KiB and above half the largest
// cache, non-temporal 16-byte stores.
void* blockCopy_movbe(const void* src, void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(src && dst && bytes != 0);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (n < 16) {
        copyShort(s, d, n);
        return dst;
    }
    // Testing the advanced pointer each time accounts for carries: an address 5 past a boundary
    // takes 1, 2 and 8 bytes, 11 in all. At most 15 bytes go here, so n, at least 16, cannot wrap.
    for (uint32_t step = 1; step <= 8; step *= 2) {
        if (reinterpret_cast<uintptr_t>(d) & step) {
            std::memcpy(d, s, step);
            s += step;
            d += step;
            n -= step;
        }
    }
    if (n < 128) {
        copyBelow128(s, d, n);
        return dst;
    }
    if (n > kBlockCopyLimit) {
        const int32_t cache = memoryKernelCacheSize();
        // A cache size of zero or below rules out streaming, and is caught before the cast to
        // unsigned could make it huge.
        if (cache > 0 && n > uint32_t(cache) / 2) {
            for (; n >= 16; n -= 16, s += 16, d += 16)
                _mm_stream_si128(reinterpret_cast<__m128i*>(d), load(s));
            // Non-temporal stores are weakly ordered, so the fence puts them ahead of any later
            // store.
            _mm_sfence();
            copyShort(s, d, n);
            return dst;
        }
    }
    const uint32_t blocks = n / 128;
    if ((reinterpret_cast<uintptr_t>(s) & 15) == 0)
        copy128Blocks<true>(s, d, blocks);
    else
        copy128Blocks<false>(s, d, blocks);
    // Whole blocks keep the destination aligned, as this tail copy requires.
    copyBelow128(s + 128 * blocks, d + 128 * blocks, n % 128);
    return dst;
}

void* fftWorkAlloc_movbe(int32_t bytes)
{
    if (bytes < 1)
        return nullptr;
    return kernelAlignedAlloc(bytes);
}

void fftWorkFree_movbe(void* block) noexcept
{
    kernelAlignedFree(block);
}

} // namespace zyn
