#include "UI/PixelRows_sse2.h"

#include <emmintrin.h>

#include <cstring>

namespace zyn {

namespace {

// One colour byte, scalar, for the pixels after the last group of four.
inline uint8_t blendByte(uint32_t d, uint32_t s, uint32_t w)
{
    return uint8_t((d * (256 - w) + s * w) >> 8);
}

// Products and sums stay below 2^16 (255 x 256), so 16-bit lanes are exact.
inline __m128i blendHalf(__m128i d, __m128i s, __m128i w)
{
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_mullo_epi16(s, w)), 8);
}

} // namespace

void fillRowBlend_sse2(uint8_t* pixels, int32_t count, uint32_t color, uint32_t alpha)
{
    const int16_t a = int16_t(alpha);
    const __m128i weights = _mm_setr_epi16(a, a, a, 0, a, a, a, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(color)), zero);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint8_t* p = pixels + i * 4;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lo = blendHalf(_mm_unpacklo_epi8(d, zero), source, weights);
        const __m128i hi = blendHalf(_mm_unpackhi_epi8(d, zero), source, weights);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        p[0] = blendByte(p[0], color & 0xFF, alpha);
        p[1] = blendByte(p[1], color >> 8 & 0xFF, alpha);
        p[2] = blendByte(p[2], color >> 16 & 0xFF, alpha);
    }
}

void blendRampRun_sse2(uint8_t* pixels, const uint8_t* data, int32_t count, const uint32_t* packedRamp)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t* q = data + i * 2;
        uint8_t* p = pixels + i * 4;
        const __m128i s = _mm_setr_epi32(int32_t(packedRamp[q[0]]), int32_t(packedRamp[q[2]]),
                                         int32_t(packedRamp[q[4]]), int32_t(packedRamp[q[6]]));
        // The alphas are the high bytes of the four (position, alpha) words.
        __m128i alphas;
        {
            int64_t raw;
            std::memcpy(&raw, q, 8);
            alphas = _mm_srli_epi16(_mm_cvtsi64_si128(raw), 8);
        }
        const __m128i pairs = _mm_unpacklo_epi16(alphas, alphas);
        const __m128i wLo = _mm_and_si128(_mm_unpacklo_epi32(pairs, pairs), colourLanes);
        const __m128i wHi = _mm_and_si128(_mm_unpackhi_epi32(pairs, pairs), colourLanes);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lo = blendHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wLo);
        const __m128i hi = blendHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), wHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i) {
        const uint8_t* q = data + i * 2;
        uint8_t* p = pixels + i * 4;
        const uint32_t s = packedRamp[q[0]];
        p[0] = blendByte(p[0], s & 0xFF, q[1]);
        p[1] = blendByte(p[1], s >> 8 & 0xFF, q[1]);
        p[2] = blendByte(p[2], s >> 16 & 0xFF, q[1]);
    }
}

} // namespace zyn
