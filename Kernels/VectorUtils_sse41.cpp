#include "Kernels/VectorUtils_sse41.h"

#include "Kernels/KernelAssert.h"
#include "Kernels/MemoryKernels_sse2.h"

#include <smmintrin.h>

namespace zyn {

namespace {

constexpr uint32_t kCopyStreamingFrom = 1024 * 1024;
constexpr uint32_t kReadAheadBlock = 256 * 1024;
constexpr uint32_t kReadAheadLine = 64;
constexpr uintptr_t kPageOffsetMask = 4095;

// Every byte the streaming copy has read ahead, XORed together (the seam's
// value). Updated once per 256 KiB, through the compiler's atomic builtin: a
// library atomic would bring an inline function into this flagged file.
uint32_t g_readAheadXor = 0;

inline __m128i loadUnaligned(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i loadAligned(const uint8_t* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

inline void storeUnaligned(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline void storeAligned(uint8_t* p, __m128i v)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

inline bool onSixteen(const uint8_t* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

[[maybe_unused]] bool rangesApart(const void* src, const void* dst, int32_t bytes)
{
    const uintptr_t s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
    return s + uint32_t(bytes) <= d || d + uint32_t(bytes) <= s;
}

// Below 64 bytes: 32, 16, 8 and 4 bytes by the count's bits, ascending, then
// the last one to three bytes from the end backward.
inline void copySmallStep(const uint8_t* s, uint8_t* d, uint32_t n)
{
    if (n & 32) {
        const __m128i a = loadUnaligned(s), b = loadUnaligned(s + 16);
        storeUnaligned(d, a);
        storeUnaligned(d + 16, b);
        s += 32;
        d += 32;
    }
    if (n & 16) {
        storeUnaligned(d, loadUnaligned(s));
        s += 16;
        d += 16;
    }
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

// One piece of a power of two up to 32 bytes.
inline void copyPiece(const uint8_t* s, uint8_t* d, uint32_t piece)
{
    switch (piece) {
    case 32: {
        const __m128i a = loadUnaligned(s), b = loadUnaligned(s + 16);
        storeUnaligned(d, a);
        storeUnaligned(d + 16, b);
        break;
    }
    case 16: storeUnaligned(d, loadUnaligned(s)); break;
    case 8: std::memcpy(d, s, 8); break;
    case 4: std::memcpy(d, s, 4); break;
    case 2: std::memcpy(d, s, 2); break;
    default: *d = *s; break;
    }
}

inline void copyBlockBothAligned(const uint8_t* s, uint8_t* d)
{
    const __m128i a = loadAligned(s), b = loadAligned(s + 16), c = loadAligned(s + 32), e = loadAligned(s + 48);
    storeAligned(d, a);
    storeAligned(d + 16, b);
    storeAligned(d + 32, c);
    storeAligned(d + 48, e);
}

// Source and destination both 16-byte aligned. Forwards when the source's
// page offset lies 1 to 160 bytes above the destination's or more than 3936
// below it; otherwise the loads would wait on the stores just made to the
// same page offsets, so the range is walked from its end: the odd pieces
// first, then the 64-byte blocks toward the start.
void copyByPageOffsets(const uint8_t* s, uint8_t* d, uint32_t n)
{
    const intptr_t delta = intptr_t(reinterpret_cast<uintptr_t>(s) & kPageOffsetMask) -
                           intptr_t(reinterpret_cast<uintptr_t>(d) & kPageOffsetMask);
    if ((delta > 0 && delta <= 160) || delta < -3936) {
        for (; n >= 64; n -= 64, s += 64, d += 64)
            copyBlockBothAligned(s, d);
        for (uint32_t piece = 32; piece >= 1; piece /= 2) {
            if (n & piece) {
                copyPiece(s, d, piece);
                s += piece;
                d += piece;
            }
        }
        return;
    }
    uint32_t end = n;
    for (uint32_t piece = 1; piece <= 32; piece *= 2) {
        if (n & piece) {
            end -= piece;
            copyPiece(s + end, d + end, piece);
        }
    }
    for (; end > 0; end -= 64)
        copyBlockBothAligned(s + end - 64, d + end - 64);
}

// A source Shift bytes past a 16-byte boundary under an aligned destination:
// aligned loads from the boundary below the source, each output word joined
// from two of them. Runs while a block and 16 bytes more remain, so that the
// last load ends inside the source; the caller has already copied the first
// 16 bytes, so the first load starts inside it too.
template <int Shift>
void copyJoined(const uint8_t*& s, uint8_t*& d, uint32_t& n)
{
    const uint8_t* base = s - Shift;
    __m128i previous = loadAligned(base);
    for (; n >= 80; n -= 64, base += 64, d += 64) {
        const __m128i x1 = loadAligned(base + 16), x2 = loadAligned(base + 32);
        const __m128i x3 = loadAligned(base + 48), x4 = loadAligned(base + 64);
        storeAligned(d, _mm_alignr_epi8(x1, previous, Shift));
        storeAligned(d + 16, _mm_alignr_epi8(x2, x1, Shift));
        storeAligned(d + 32, _mm_alignr_epi8(x3, x2, Shift));
        storeAligned(d + 48, _mm_alignr_epi8(x4, x3, Shift));
        previous = x4;
    }
    s = base + Shift;
}

// Destination 16-byte aligned, source not (at least 64 bytes).
void copyFromMisalignedSource(const uint8_t* s, uint8_t* d, uint32_t n)
{
    const uint32_t offset = uint32_t(reinterpret_cast<uintptr_t>(s) & 15);
    if ((offset & 3) == 0) {
        storeAligned(d, loadUnaligned(s));
        s += 16;
        d += 16;
        n -= 16;
        switch (offset) {
        case 4: copyJoined<4>(s, d, n); break;
        case 8: copyJoined<8>(s, d, n); break;
        default: copyJoined<12>(s, d, n); break;
        }
    }
    for (; n >= 64; n -= 64, s += 64, d += 64) {
        const __m128i a = loadUnaligned(s), b = loadUnaligned(s + 16);
        const __m128i c = loadUnaligned(s + 32), e = loadUnaligned(s + 48);
        storeAligned(d, a);
        storeAligned(d + 16, b);
        storeAligned(d + 32, c);
        storeAligned(d + 48, e);
    }
    copySmallStep(s, d, n);
}

// Non-temporal stores to an aligned destination. Each 256 KiB block of the
// source is first read one byte per 64-byte line, so that the lines stream in
// before the copy needs them; the rest is read ahead from its end. The reads
// are volatile: their values serve nothing else, and the optimiser would drop
// plain ones.
void copyStreaming(const uint8_t* s, uint8_t* d, uint32_t n)
{
    uint32_t seen = 0;
    for (; n >= kReadAheadBlock; n -= kReadAheadBlock, s += kReadAheadBlock, d += kReadAheadBlock) {
        const volatile uint8_t* line = s;
        for (uint32_t i = 0; i < kReadAheadBlock; i += kReadAheadLine)
            seen ^= line[i];
        __atomic_signal_fence(__ATOMIC_SEQ_CST);
        for (uint32_t i = 0; i < kReadAheadBlock; i += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), loadUnaligned(s + i));
    }
    if (n > 0) {
        const volatile uint8_t* line = s;
        for (int64_t i = int64_t(n) - kReadAheadLine; i >= 0; i -= kReadAheadLine)
            seen ^= line[i];
        __atomic_signal_fence(__ATOMIC_SEQ_CST);
    }
    const uint32_t whole = n & ~uint32_t(15);
    for (uint32_t i = 0; i < whole; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), loadUnaligned(s + i));
    _mm_sfence();
    __atomic_fetch_xor(&g_readAheadXor, seen, __ATOMIC_RELAXED);
    if (n & 15)
        copySmallStep(s + whole, d + whole, n & 15);
}

} // namespace

void* zeroFillBytes_sse41(void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(dst && bytes >= 1);
    return zeroFillBytesPieces(dst, bytes);
}

KernelStatus zeroFillBytesChecked_sse41(void* dst, int32_t bytes)
{
    return zeroFillBytesChecked<zeroFillBytes_sse41>(dst, bytes);
}

KernelStatus zeroFillDoubles_sse41(double* data, int32_t count)
{
    return zeroFillDoubles<zeroFillBytes_sse41>(data, count);
}

KernelStatus scaleVector_sse41(double scale, double* data, int32_t count)
{
    return scaleVector<zeroFillDoubles_sse41>(scale, data, count);
}

KernelStatus checkedBlockCopy_sse41(const void* src, void* dst, int32_t bytes)
{
    return checkedBlockCopy<blockCopy_sse41>(src, dst, bytes);
}

// Below 64 bytes the small step. Otherwise the destination is brought to a
// 16-byte boundary with one unaligned move; when that leaves the source
// aligned the copy never streams. From 1 MiB the copy streams when the count
// reaches half the largest cache.
void* blockCopy_sse41(const void* src, void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(src && dst && bytes >= 1 && rangesApart(src, dst, bytes));
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (n < 64) {
        copySmallStep(s, d, n);
        return dst;
    }
    if (const uint32_t offset = uint32_t(reinterpret_cast<uintptr_t>(d) & 15)) {
        storeUnaligned(d, loadUnaligned(s));
        s += 16 - offset;
        d += 16 - offset;
        n -= 16 - offset;
        if (n < 64) {
            copySmallStep(s, d, n);
            return dst;
        }
        if (onSixteen(s)) {
            copyByPageOffsets(s, d, n);
            return dst;
        }
    }
    if (n >= kCopyStreamingFrom) {
        const int32_t cache = memoryKernelCacheSize();
        if (cache > 0 && n >= uint32_t(cache) / 2) {
            copyStreaming(s, d, n);
            return dst;
        }
    }
    if (onSixteen(s))
        copyByPageOffsets(s, d, n);
    else
        copyFromMisalignedSource(s, d, n);
    return dst;
}

uint32_t blockCopyReadAheadXorForTesting_sse41()
{
    return __atomic_load_n(&g_readAheadXor, __ATOMIC_RELAXED);
}

} // namespace zyn
