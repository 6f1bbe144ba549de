#pragma once

#include <cstdint>

namespace zyn {

// Row loops of the software drawing in SSE2, which every x86-64 processor
// has. Each colour byte d moves towards s by w/256 as
// (d x (256 - w) + s x w) >> 8, the same as (d x 256 + (s - d) x w) >> 8;
// the fourth byte of every pixel stays. Colours are packed as
// red << 16 | green << 8 | blue.

// count pixels towards one colour by alpha.
void fillRowBlend_sse2(uint8_t* pixels, int32_t count, uint32_t color, uint32_t alpha);

// count pixels of a blended 2-byte run (ramp position, alpha per pixel)
// towards their packed ramp entries.
void blendRampRun_sse2(uint8_t* pixels, const uint8_t* data, int32_t count, const uint32_t* packedRamp);

// The same runs drawn at a layer weight below full (weight < 32640, in units
// of 1/32768): each byte moves by weight x alpha in units of 1/2^23, as
// (d x 2^23 + (s - d) x weight x alpha) >> 23.
void blendRampRunScaled_sse2(uint8_t* pixels, const uint8_t* data, int32_t count, const uint32_t* packedRamp,
                             int32_t weight);

// count pixels of an opaque 2-byte run (one ramp position per pixel) at a
// layer weight below full: (d x 2^15 + (s - d) x weight) >> 15.
void opaqueRampRunScaled_sse2(uint8_t* pixels, const uint8_t* data, int32_t count, const uint32_t* packedRamp,
                              int32_t weight);

} // namespace zyn
