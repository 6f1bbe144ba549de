#pragma once

#include "Tests/Other/CGfxTestSupport.h"

#include <cstdint>
#include <vector>

namespace zyn {

// One variant record of a layer, as the ".is" format stores it.
struct SVariantRecord
{
    double key = 1.0;
    int32_t width = 0;
    int32_t height = 0;
    double advance = 0.0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t storedWidth = 0;
    int32_t storedHeight = 0;
    Bytes block;
};

// A block of rows rows, each one opaque run of width pixels at bytes per
// pixel bpp, ramp position (or blue, green, red) shade.
inline Bytes opaqueBlock(int32_t width, int32_t rows, int32_t bpp, uint8_t shade = 7)
{
    CByteBuilder b;
    b.u16(uint32_t(rows));
    Bytes row;
    if (width < 32) {
        row.push_back(uint8_t(2 | width << 3));
    } else {
        row.push_back(uint8_t((2 | 4 | width << 3) & 255));
        row.push_back(uint8_t(width >> 5));
    }
    row.insert(row.end(), size_t(width) * size_t(bpp - 1), shade);
    for (int32_t r = 0; r < rows; ++r)
        b.u32(uint32_t(2 + 4 * rows + r * int32_t(row.size())));
    for (int32_t r = 0; r < rows; ++r)
        b.raw(row);
    return b.bytes;
}

inline SVariantRecord opaqueVariant(double key, int32_t width, int32_t rows, int32_t bpp)
{
    SVariantRecord v;
    v.key = key;
    v.width = width;
    v.height = rows;
    v.storedWidth = width;
    v.storedHeight = rows;
    v.block = opaqueBlock(width, rows, bpp);
    return v;
}

inline void addLayerRecord(CByteBuilder& b, uint32_t colorIndex, uint32_t bpp,
                           const std::vector<SVariantRecord>& variants)
{
    b.u32(colorIndex).u32(bpp).u32(uint32_t(variants.size()));
    for (const SVariantRecord& v : variants)
        b.f64(v.key);
    for (const SVariantRecord& v : variants) {
        b.u32(uint32_t(v.width)).u32(uint32_t(v.height)).f64(v.advance);
        b.u32(uint32_t(v.offsetX)).u32(uint32_t(v.offsetY));
        b.u32(uint32_t(v.storedWidth)).u32(uint32_t(v.storedHeight)).u32(uint32_t(v.block.size())).raw(v.block);
    }
}

} // namespace zyn
