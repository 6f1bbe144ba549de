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

// One colour byte moved by w in units of 1/2^23 (w below 2^23): the sum
// stays below 255 x 2^23, so 32 bits hold it.
inline uint8_t blendByte23(uint32_t d, uint32_t s, uint32_t w)
{
    return uint8_t((d * ((1u << 23) - w) + s * w) >> 23);
}

inline void blendPixel23(uint8_t* p, uint32_t s, uint32_t w)
{
    p[0] = blendByte23(p[0], s & 0xFF, w);
    p[1] = blendByte23(p[1], s >> 8 & 0xFF, w);
    p[2] = blendByte23(p[2], s >> 16 & 0xFF, w);
}

// d + floor((s - d) x w / 2^23) in 16-bit lanes, with w given per lane as
// high = w >> 8 (below 2^15) and low2 = (w & 255) x 2. Since (s - d) x high
// is whole, floor((s - d) x w / 2^23) equals
// floor(((s - d) x high + floor((s - d) x low / 256)) / 2^15): the inner
// floor is one high-half multiply of (s - d) x 128 by low2, and the sum, at
// most 255 x 2^15 in size, is one multiply-add into 32-bit lanes.
inline __m128i blendHalf23(__m128i d, __m128i s, __m128i high, __m128i low2)
{
    const __m128i one = _mm_set1_epi16(1);
    const __m128i diff = _mm_sub_epi16(s, d);
    const __m128i fraction = _mm_mulhi_epi16(_mm_slli_epi16(diff, 7), low2);
    const __m128i sumLo = _mm_madd_epi16(_mm_unpacklo_epi16(diff, fraction), _mm_unpacklo_epi16(high, one));
    const __m128i sumHi = _mm_madd_epi16(_mm_unpackhi_epi16(diff, fraction), _mm_unpackhi_epi16(high, one));
    return _mm_add_epi16(d, _mm_packs_epi32(_mm_srai_epi32(sumLo, 15), _mm_srai_epi32(sumHi, 15)));
}

// Four pixels towards four packed colours; the weights' 16-bit lanes are
// laid out as the pixels' bytes, 0 on the fourth byte so that it stays.
inline void blendFour23(uint8_t* p, __m128i s, __m128i highLo, __m128i highHi, __m128i low2Lo, __m128i low2Hi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = blendHalf23(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), highLo, low2Lo);
    const __m128i hi = blendHalf23(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), highHi, low2Hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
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

void blendRampRunScaled_sse2(uint8_t* pixels, const uint8_t* data, int32_t count, const uint32_t* packedRamp,
                             int32_t weight)
{
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i weights = _mm_set1_epi16(int16_t(weight));
    const __m128i lowMask = _mm_set1_epi16(0x1FE);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t* q = data + i * 2;
        const __m128i s = _mm_setr_epi32(int32_t(packedRamp[q[0]]), int32_t(packedRamp[q[2]]),
                                         int32_t(packedRamp[q[4]]), int32_t(packedRamp[q[6]]));
        int64_t raw;
        std::memcpy(&raw, q, 8);
        const __m128i alphas = _mm_srli_epi16(_mm_cvtsi64_si128(raw), 8);
        // weight x alpha < 2^23 per pixel, split into its high 15 bits and
        // its low byte (doubled).
        const __m128i productLow = _mm_mullo_epi16(alphas, weights);
        const __m128i productHigh = _mm_mulhi_epu16(alphas, weights);
        const __m128i high = _mm_or_si128(_mm_slli_epi16(productHigh, 8), _mm_srli_epi16(productLow, 8));
        const __m128i low2 = _mm_and_si128(_mm_slli_epi16(productLow, 1), lowMask);
        const __m128i highPairs = _mm_unpacklo_epi16(high, high);
        const __m128i lowPairs = _mm_unpacklo_epi16(low2, low2);
        blendFour23(pixels + i * 4, s, _mm_and_si128(_mm_unpacklo_epi32(highPairs, highPairs), colourLanes),
                    _mm_and_si128(_mm_unpackhi_epi32(highPairs, highPairs), colourLanes),
                    _mm_and_si128(_mm_unpacklo_epi32(lowPairs, lowPairs), colourLanes),
                    _mm_and_si128(_mm_unpackhi_epi32(lowPairs, lowPairs), colourLanes));
    }
    for (; i < count; ++i) {
        const uint8_t* q = data + i * 2;
        blendPixel23(pixels + i * 4, packedRamp[q[0]], uint32_t(weight) * q[1]);
    }
}

void opaqueRampRunScaled_sse2(uint8_t* pixels, const uint8_t* data, int32_t count, const uint32_t* packedRamp,
                              int32_t weight)
{
    // weight / 2^15 is weight x 256 / 2^23: high part weight, low part 0.
    const int16_t w = int16_t(weight);
    const __m128i high = _mm_setr_epi16(w, w, w, 0, w, w, w, 0);
    const __m128i low2 = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t* q = data + i;
        const __m128i s = _mm_setr_epi32(int32_t(packedRamp[q[0]]), int32_t(packedRamp[q[1]]),
                                         int32_t(packedRamp[q[2]]), int32_t(packedRamp[q[3]]));
        blendFour23(pixels + i * 4, s, high, high, low2, low2);
    }
    for (; i < count; ++i)
        blendPixel23(pixels + i * 4, packedRamp[data[i]], uint32_t(weight) << 8);
}

} // namespace zyn
