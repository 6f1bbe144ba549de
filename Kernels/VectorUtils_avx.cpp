/*
 * Fills memory with zeros, copies blocks and scales double arrays with AVX stores. Fills and
 * copies share one plan: short counts go by the bits of the count, longer ones first align the
 * destination and then run a block loop whose direction and store width depend on size and
 * alignment. The streaming variants bypass the cache for counts larger than it and otherwise fall
 * back to the ordinary routines. The checked functions test pointer and count and return a status,
 * while the raw ones merely assert their preconditions.
 */
#include "Kernels/VectorUtils_avx.h"

#include "Kernels/KernelAssert.h"
#include "Kernels/MemoryKernelCache.h"

#include <immintrin.h>

#include <cstring>

namespace zyn {

namespace {

constexpr uint32_t kSmallBytes = 256;
// Compared with the bytes left after the destination has been aligned, not with the caller's
// count: a fill of 32770 bytes with a head of 5 leaves 32765 and runs forward.
constexpr uint32_t kFillBackwardFrom = 32768;
constexpr uint32_t kCopyBackwardFrom = 16384;
constexpr uint32_t kStreamingFillAbove = 2097152;
constexpr uint32_t kStreamingCopyAbove = 1048576;

inline void store32(uint8_t* p, __m256d v)
{
    _mm256_storeu_pd(reinterpret_cast<double*>(p), v);
}

inline __m256d load32(const uint8_t* p)
{
    return _mm256_loadu_pd(reinterpret_cast<const double*>(p));
}

// Pieces of 128 down to 1 byte by the bits of n, ascending.
inline void zeroSmall(uint8_t* p, uint32_t n)
{
    const __m256d z = _mm256_setzero_pd();
    // Needs n below 256, as higher bits are ignored. n = 100 is written as 64 + 32 + 4 bytes, and
    // n = 0 writes nothing.
    for (uint32_t piece = 128; piece >= 32; piece /= 2) {
        if (n & piece) {
            for (uint32_t i = 0; i < piece; i += 32)
                store32(p + i, z);
            p += piece;
        }
    }
    if (n & 16) {
        _mm_storeu_pd(reinterpret_cast<double*>(p), _mm_setzero_pd());
        p += 16;
    }
    const uint64_t zero = 0;
    for (uint32_t piece = 8; piece >= 1; piece /= 2) {
        if (n & piece) {
            std::memcpy(p, &zero, piece);
            p += piece;
        }
    }
}

// The same pieces copied; a piece of 32 bytes or more is loaded whole before
// it is stored.
// Named values, no array: nothing of 32 bytes goes through the stack, whose
// alignment the Windows ABI keeps at 16 bytes only.
inline void copySmall(const uint8_t* s, uint8_t* d, uint32_t n)
{
    if (n & 128) {
        const __m256d v0 = load32(s), v1 = load32(s + 32), v2 = load32(s + 64), v3 = load32(s + 96);
        store32(d, v0);
        store32(d + 32, v1);
        store32(d + 64, v2);
        store32(d + 96, v3);
        s += 128;
        d += 128;
    }
    if (n & 64) {
        const __m256d v0 = load32(s), v1 = load32(s + 32);
        store32(d, v0);
        store32(d + 32, v1);
        s += 64;
        d += 64;
    }
    if (n & 32) {
        store32(d, load32(s));
        s += 32;
        d += 32;
    }
    if (n & 16) {
        _mm_storeu_pd(reinterpret_cast<double*>(d), _mm_loadu_pd(reinterpret_cast<const double*>(s)));
        s += 16;
        d += 16;
    }
    for (uint32_t piece = 8; piece >= 1; piece /= 2) {
        if (n & piece) {
            std::memcpy(d, s, piece);
            s += piece;
            d += piece;
        }
    }
}

// Bytes from p to the next multiple of alignment, which must be a power of two. An address 5 past
// a 32-byte boundary gives 27, an aligned one gives 0.
inline uint32_t headBytes(const uint8_t* p, uint32_t alignment)
{
    const uint32_t offset = uint32_t(reinterpret_cast<uintptr_t>(p) & (alignment - 1));
    return offset ? alignment - offset : 0;
}

// Whether the count streams: above the threshold and above a cache the
// processor names.
inline bool streams(uint32_t n, uint32_t above)
{
    if (n <= above)
        return false;
    // Without a known cache size the answer is no, so callers fall back to ordinary stores. The
    // sign test also makes the unsigned conversion below valid.
    int32_t cache = 0;
    if (memoryKernelLargestCache(&cache) != kernelOk || cache <= 0)
        return false;
    return n > uint32_t(cache);
}

// Both ranges are half open, so blocks that merely touch count as apart.
[[maybe_unused]] bool apart(const void* src, const void* dst, int32_t bytes)
{
    const uintptr_t s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
    return s + uint32_t(bytes) <= d || d + uint32_t(bytes) <= s;
}

} // namespace

void* zeroFillBytes_avx(void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(dst && bytes >= 1);
    uint8_t* p = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (n < kSmallBytes) {
        zeroSmall(p, n);
        return dst;
    }
    const __m256d z = _mm256_setzero_pd();
    // Stores a full 32 bytes but advances by the head alone; the next stores overwrite the
    // overlap. At least 256 bytes remain here, so this cannot run past the end.
    if (const uint32_t head = headBytes(p, 32)) {
        store32(p, z);
        p += head;
        n -= head;
    }
    if (n >= kFillBackwardFrom) {
        // Cuts the count to a multiple of 64 so the loop below reaches b = 0 exactly. With n =
        // 32800 the two stores cover bytes 32736 to 32799, and n becomes 32768.
        if (n % 64) {
            store32(p + n - 64, z);
            store32(p + n - 32, z);
            n -= n % 64;
        }
        const __m128d z2 = _mm_setzero_pd();
        // Blocks run from the end to the start, each one filled upwards. The aligned stores rely
        // on the head step above.
        for (uint32_t b = n; b > 0; b -= 64)
            for (uint32_t i = 0; i < 64; i += 16)
                _mm_store_pd(reinterpret_cast<double*>(p + b - 64 + i), z2);
        return dst;
    }
    for (; n >= 256; n -= 256, p += 256)
        for (uint32_t i = 0; i < 256; i += 32)
            _mm256_store_pd(reinterpret_cast<double*>(p + i), z);
    // Fewer than 256 bytes are left, possibly none.
    zeroSmall(p, n);
    return dst;
}

void* zeroFillBytesStreaming_avx(void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(dst && bytes >= 1);
    uint8_t* p = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (!streams(n, kStreamingFillAbove))
        return zeroFillBytes_avx(dst, bytes);
    const __m256d z = _mm256_setzero_pd();
    // The head can be up to 63 bytes, hence two 32-byte stores. Streaming stores fault on an
    // unaligned address, so this has to come first.
    if (const uint32_t head = headBytes(p, 64)) {
        store32(p, z);
        store32(p + 32, z);
        p += head;
        n -= head;
    }
    for (; n >= 64; n -= 64, p += 64) {
        _mm256_stream_pd(reinterpret_cast<double*>(p), z);
        _mm256_stream_pd(reinterpret_cast<double*>(p + 32), z);
    }
    // Fewer than 64 bytes remain and p is still 64-byte aligned, so the 32-byte and then the
    // 16-byte piece can stream as well.
    if (n & 32) {
        _mm256_stream_pd(reinterpret_cast<double*>(p), z);
        p += 32;
    }
    if (n & 16) {
        _mm_stream_pd(reinterpret_cast<double*>(p), _mm_setzero_pd());
        p += 16;
    }
    zeroSmall(p, n & 15);
    // Streaming stores are weakly ordered; the fence puts them ahead of stores that follow the
    // return, such as a flag telling another thread that the memory is ready.
    _mm_sfence();
    return dst;
}

KernelStatus zeroFillBytesChecked_avx(void* dst, int32_t bytes)
{
    if (!dst)
        return kernelErrNullPointer;
    if (bytes < 1)
        return kernelErrLength;
    // The streaming routine repeats this test and adds the cache size, so it may still choose the
    // ordinary fill.
    if (uint32_t(bytes) > kStreamingFillAbove)
        zeroFillBytesStreaming_avx(dst, bytes);
    else
        zeroFillBytes_avx(dst, bytes);
    return kernelOk;
}

// 2^28 doubles and more have no 32-bit byte count: refused like a count
// below 1 rather than wrapped into a wild one.
KernelStatus zeroFillDoubles_avx(double* data, int32_t count)
{
    if (!data)
        return kernelErrNullPointer;
    // The largest count let through is 268435455, which makes 2147483640 bytes.
    if (count < 1 || count > INT32_MAX / int32_t(sizeof(double)))
        return kernelErrLength;
    return zeroFillBytesChecked_avx(data, count * int32_t(sizeof(double)));
}

void* blockCopy_avx(const void* src, void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(src && dst && bytes >= 1 && apart(src, dst, bytes));
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (n < kSmallBytes) {
        copySmall(s, d, n);
        return dst;
    }
    // As in the fill, 32 bytes are copied and the head alone is counted. Copying the overlap again
    // is harmless because source and destination are apart.
    if (const uint32_t head = headBytes(d, 32)) {
        store32(d, load32(s));
        s += head;
        d += head;
        n -= head;
    }
    if (n >= kCopyBackwardFrom) {
        // The tail goes first, through unaligned moves that may overlap the last full block, so
        // that whole 64-byte blocks remain.
        if (n % 64) {
            store32(d + n - 32, load32(s + n - 32));
            store32(d + n - 64, load32(s + n - 64));
            n -= n % 64;
        }
        // Picks the load instruction only; the result is the same either way.
        const bool alignedSource = (reinterpret_cast<uintptr_t>(s) & 31) == 0;
        for (uint32_t b = n; b > 0; b -= 64) {
            for (uint32_t i = 0; i < 64; i += 16) {
                const double* from = reinterpret_cast<const double*>(s + b - 64 + i);
                _mm_store_pd(reinterpret_cast<double*>(d + b - 64 + i),
                             alignedSource ? _mm_load_pd(from) : _mm_loadu_pd(from));
            }
        }
        return dst;
    }
    // The destination is 32-byte aligned by now, so the source alone decides: on a 16-byte
    // boundary it is moved 32 bytes at a time, otherwise 16 at a time. The first loop leaves up to
    // 255 bytes, the second up to 63.
    if ((reinterpret_cast<uintptr_t>(s) & 15) == 0) {
        for (; n >= 256; n -= 256, s += 256, d += 256)
            for (uint32_t i = 0; i < 256; i += 32)
                _mm256_store_pd(reinterpret_cast<double*>(d + i), load32(s + i));
    } else {
        for (; n >= 64; n -= 64, s += 64, d += 64)
            for (uint32_t i = 0; i < 64; i += 16)
                _mm_store_pd(reinterpret_cast<double*>(d + i), _mm_loadu_pd(reinterpret_cast<const double*>(s + i)));
    }
    copySmall(s, d, n);
    return dst;
}

void* blockCopyStreaming_avx(const void* src, void* dst, int32_t bytes)
{
    ZYN_KERNEL_ASSERT(src && dst && bytes >= 1 && apart(src, dst, bytes));
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    uint32_t n = uint32_t(bytes);
    if (!streams(n, kStreamingCopyAbove))
        return blockCopy_avx(src, dst, bytes);
    // Aligns the destination to 64 bytes for the streaming stores; the source may stay unaligned,
    // as load32 accepts that.
    if (const uint32_t head = headBytes(d, 64)) {
        const __m256d v0 = load32(s), v1 = load32(s + 32);
        store32(d, v0);
        store32(d + 32, v1);
        s += head;
        d += head;
        n -= head;
    }
    for (; n >= 64; n -= 64, s += 64, d += 64) {
        _mm256_stream_pd(reinterpret_cast<double*>(d), load32(s));
        _mm256_stream_pd(reinterpret_cast<double*>(d + 32), load32(s + 32));
    }
    if (n & 32) {
        _mm256_stream_pd(reinterpret_cast<double*>(d), load32(s));
        s += 32;
        d += 32;
    }
    if (n & 16) {
        _mm_stream_pd(reinterpret_cast<double*>(d), _mm_loadu_pd(reinterpret_cast<const double*>(s)));
        s += 16;
        d += 16;
    }
    copySmall(s, d, n & 15);
    // Orders the streamed data before later stores, as in the streaming fill.
    _mm_sfence();
    return dst;
}

// Overlapping ranges get no status of their own; keeping them apart is up to the caller.
KernelStatus checkedBlockCopy_avx(const void* src, void* dst, int32_t bytes)
{
    if (!src || !dst)
        return kernelErrNullPointer;
    if (bytes < 1)
        return kernelErrLength;
    if (uint32_t(bytes) > kStreamingCopyAbove)
        blockCopyStreaming_avx(src, dst, bytes);
    else
        blockCopy_avx(src, dst, bytes);
    return kernelOk;
}

// A factor of exactly 1 leaves the data as it is, one of exactly 0 (either
// sign) writes +0.0 everywhere; any other, NaN included, multiplies: single
// elements up to the first 32-byte boundary (all of them when the array is
// not 8-byte aligned), then 16 at a time, then the rest one by one.
KernelStatus scaleVector_avx(double scale, double* data, int32_t count)
{
    if (!data)
        return kernelErrNullPointer;
    if (count < 1)
        return kernelErrLength;
    if (scale == 1.0)
        return kernelOk;
    // True for -0.0 as well and false for NaN. Filling instead of multiplying also turns
    // infinities and NaNs in the data into zeros.
    if (scale == 0.0)
        return zeroFillDoubles_avx(data, count);
    const uintptr_t address = reinterpret_cast<uintptr_t>(data);
    // Held in 64 bits so that k + 16 cannot overflow for counts near INT32_MAX.
    const int64_t n = count;
    if (address & 7) {
        // Element by element through byte copies: no misaligned double access.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
        for (int64_t i = 0; i < n; ++i) {
            double x;
            std::memcpy(&x, bytes + 8 * i, 8);
            x = scale * x;
            std::memcpy(bytes + 8 * i, &x, 8);
        }
        return kernelOk;
    }
    int64_t k = 0;
    // Takes at most three elements, since the address is a multiple of 8: one that lies 8 past a
    // 32-byte boundary needs all three. The aligned loads and stores below depend on it.
    for (; k < n && ((address + 8 * uint64_t(k)) & 31); ++k)
        data[k] = scale * data[k];
    const __m256d f = _mm256_set1_pd(scale);
    for (; k + 16 <= n; k += 16) {
        for (int64_t i = 0; i < 16; i += 4)
            _mm256_store_pd(data + k + i, _mm256_mul_pd(f, _mm256_load_pd(data + k + i)));
    }
    // Up to 15 elements remain.
    for (; k < n; ++k)
        data[k] = scale * data[k];
    return kernelOk;
}

} // namespace zyn
