#include "Kernels/VectorUtils_ssse3.h"

#include "Kernels/KernelAssert.h"
#include "Kernels/MemoryKernels_sse2.h"

#include <tmmintrin.h>

namespace zyn {

namespace {

constexpr uint32_t kStreamingFloor = 1024 * 1024;
constexpr uint32_t kStreamingPiece = 256 * 1024;
constexpr uint32_t kCacheLine = 64;
constexpr uintptr_t kPageMask = 4095;

inline __m128i load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Below 64 bytes: 32, 16, 8 and 4 bytes as the count's bits ask, then the
// last one to three bytes one at a time.
inline void copyShort(const uint8_t* s, uint8_t* d, uint32_t n)
{
    if (n & 32) {
        const __m128i a = load(s), b = load(s + 16);
        store(d, a);
        store(d + 16, b);
        s += 32;
        d += 32;
    }
    if (n & 16) {
        store(d, load(s));
        s += 16;
        d += 16;
    }
    if (n & 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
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

// Reads one byte of every 64-byte line ahead of the copy that streams it.
inline void touchLines(const uint8_t* s, uint32_t n)
{
    const volatile uint8_t* line = s;
    for (uint32_t i = 0; i < n; i += kCacheLine)
        (void)line[i];
}

// Copies the 16-byte units of n bytes to an aligned destination with
// non-temporal stores, reading each 256 KiB piece ahead; returns the bytes
// left below 16.
uint32_t copyStreaming(const uint8_t*& s, uint8_t*& d, uint32_t n)
{
    while (n >= 16) {
        const uint32_t piece = n >= kStreamingPiece ? kStreamingPiece : n & ~uint32_t(15);
        touchLines(s, piece);
        for (uint32_t i = 0; i < piece; i += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), load(s + i));
        s += piece;
        d += piece;
        n -= piece;
    }
    _mm_sfence();
    return n;
}

inline void copyBlock64Aligned(const uint8_t* s, uint8_t* d)
{
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i e = _mm_load_si128(reinterpret_cast<const __m128i*>(s + 48));
    _mm_store_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), e);
}

// Source and destination both 16-byte aligned: the whole 64-byte blocks
// forwards or, when the two page offsets would make the loads wait on the
// stores just made, backwards from the end.
void copyAlignedBlocks(const uint8_t* s, uint8_t* d, uint32_t blocks)
{
    const intptr_t delta = intptr_t(reinterpret_cast<uintptr_t>(s) & kPageMask) -
                           intptr_t(reinterpret_cast<uintptr_t>(d) & kPageMask);
    if ((delta >= 1 && delta <= 160) || delta < -3936) {
        for (uint32_t b = 0; b < blocks; ++b)
            copyBlock64Aligned(s + 64 * b, d + 64 * b);
    } else {
        for (uint32_t b = blocks; b > 0; --b)
            copyBlock64Aligned(s + 64 * (b - 1), d + 64 * (b - 1));
    }
}

// A source Shift bytes past a 16-byte boundary: aligned loads from the
// boundary, joined pairwise. The first load starts Shift bytes before the
// source and the last may end up to 16 - Shift bytes behind it, always inside
// the 16-byte granules that hold source bytes (so on their pages); the
// address checker cannot see that, hence it is not instrumented.
template <int Shift>
__attribute__((no_sanitize_address)) void copyRealigned(const uint8_t* s, uint8_t* d, uint32_t blocks)
{
    const __m128i* a = reinterpret_cast<const __m128i*>(s - Shift);
    __m128i previous = _mm_load_si128(a);
    for (uint32_t b = 0; b < blocks; ++b, a += 4, d += 64) {
        const __m128i x1 = _mm_load_si128(a + 1), x2 = _mm_load_si128(a + 2);
        const __m128i x3 = _mm_load_si128(a + 3), x4 = _mm_load_si128(a + 4);
        _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_alignr_epi8(x1, previous, Shift));
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), _mm_alignr_epi8(x2, x1, Shift));
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), _mm_alignr_epi8(x3, x2, Shift));
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), _mm_alignr_epi8(x4, x3, Shift));
        previous = x4;
    }
}

void copyUnalignedBlocks(const uint8_t* s, uint8_t* d, uint32_t blocks)
{
    for (uint32_t b = 0; b < blocks; ++b, s += 64, d += 64) {
        const __m128i x0 = load(s), x1 = load(s + 16), x2 = load(s + 32), x3 = load(s + 48);
        _mm_store_si128(reinterpret_cast<__m128i*>(d), x0);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), x1);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), x2);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), x3);
    }
}

} // namespace

void* zeroFillBytes_ssse3(void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(dst && bytes >= 1);
    return zeroFillBytesPieces(dst, bytes);
}

KernelStatus zeroFillBytesChecked_ssse3(void* dst, int32_t bytes)
{
    return zeroFillBytesChecked<zeroFillBytes_ssse3>(dst, bytes);
}

KernelStatus zeroFillDoubles_ssse3(double* data, int32_t count)
{
    return zeroFillDoubles<zeroFillBytes_ssse3>(data, count);
}

KernelStatus scaleVector_ssse3(double scale, double* data, int32_t count)
{
    return scaleVector<zeroFillDoubles_ssse3>(scale, data, count);
}

KernelStatus checkedBlockCopy_ssse3(const void* src, void* dst, int32_t bytes)
{
    return checkedBlockCopy<blockCopy_ssse3>(src, dst, bytes);
}

void* blockCopy_ssse3(const void* src, void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(src && dst && bytes >= 1);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (n < 64) {
        copyShort(s, d, n);
        return dst;
    }
    if (const uint32_t head = uint32_t(reinterpret_cast<uintptr_t>(d) & 15)) {
        store(d, load(s));
        s += 16 - head;
        d += 16 - head;
        n -= 16 - head;
        if (n < 64) {
            copyShort(s, d, n);
            return dst;
        }
    }
    if (n >= kStreamingFloor) {
        const int32_t cache = memoryKernelCacheSize();
        if (cache > 0 && n >= uint32_t(cache) / 2) {
            n = copyStreaming(s, d, n);
            copyShort(s, d, n);
            return dst;
        }
    }
    const uint32_t blocks = n / 64;
    switch (reinterpret_cast<uintptr_t>(s) & 15) {
    case 0:
        copyAlignedBlocks(s, d, blocks);
        break;
    case 4:
        copyRealigned<4>(s, d, blocks);
        break;
    case 8:
        copyRealigned<8>(s, d, blocks);
        break;
    case 12:
        copyRealigned<12>(s, d, blocks);
        break;
    default:
        copyUnalignedBlocks(s, d, blocks);
        break;
    }
    s += 64 * blocks;
    d += 64 * blocks;
    copyShort(s, d, n % 64);
    return dst;
}

} // namespace zyn
