#include "Kernels/FftCodelets.h"

namespace zyn {

namespace {

constexpr FftCodeletSlot plain(FftCodelet c)
{
    return {c, nullptr};
}

constexpr FftCodeletSlot scaled(FftCodeletScaled c)
{
    return {nullptr, c};
}

constexpr FftCodeletSlot kNone = {nullptr, nullptr};

} // namespace

// The rows of the SSSE3, SSSE3-with-MOVBE, SSE4.1 and AVX classes are filled
// when those classes are built; no driver reads them before.
const FftCodeletSlot fftCodeletTable[kFftCodeletRows][kFftCodeletSlots] = {
    // 0: forward, baseline
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletForward4_sse41),
     plain(realCodeletForward8_sse2), plain(realCodeletForward16_sse2), plain(realCodeletForward32_sse2),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletForwardScaled4_sse2),
     scaled(realCodeletForwardScaled8_sse2), scaled(realCodeletForwardScaled16_sse2),
     scaled(realCodeletForwardScaled32_sse2), kNone, kNone, kNone, kNone, kNone,
     plain(complexCodeletForward32_sse2), kNone, kNone, kNone, kNone, kNone,
     scaled(complexCodeletForwardScaled32_sse2), kNone, kNone},
    {}, {}, {}, {},
    // 5: inverse, baseline
    {plain(realCodelet1_avx), plain(realCodelet2_sse41), plain(realCodeletInverse4_sse41),
     plain(realCodeletInverse8_sse2), plain(realCodeletInverse16_sse2), plain(realCodeletInverse32_sse2),
     scaled(realCodeletScaled1_sse41), scaled(realCodeletScaled2_ssse3), scaled(realCodeletInverseScaled4_sse2),
     scaled(realCodeletInverseScaled8_sse2), scaled(realCodeletInverseScaled16_sse2),
     scaled(realCodeletInverseScaled32_sse2), kNone, kNone, kNone, kNone, kNone,
     plain(complexCodeletInverse32_sse2), kNone, kNone, kNone, kNone, kNone,
     scaled(complexCodeletInverseScaled32_sse2), kNone, kNone},
    {}, {}, {}, {},
};

} // namespace zyn
