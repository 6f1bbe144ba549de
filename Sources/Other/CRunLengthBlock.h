#pragma once

#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;

// The run-length pixel block of an image layer: a u16 row count, one u32
// byte offset per row (0: a row that is never read), then the rows' runs.
// A run header is one byte, or two (little-endian) when bit 2 of the first is
// set; kind = header & 3 (0 transparent, 1 blended, 2 opaque), length =
// header >> 3 pixels. Transparent runs carry no bytes, blended runs
// bytesPerPixel per pixel, opaque runs bytesPerPixel - 1.
class CRunLengthBlock
{
public:
    enum Kind : int32_t { kTransparent = 0, kBlended = 1, kOpaque = 2 };
    static constexpr int32_t kMaxRunLength = 8191;
    // The widest layer a block may describe.
    static constexpr int32_t kMaxWidth = 65535;

    static uint32_t readU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
    static uint32_t readU32(const uint8_t* p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    static uint32_t rowCount(const uint8_t* block) { return readU16(block); }
    static uint32_t rowOffset(const uint8_t* block, int32_t row) { return readU32(block + 2 + 4 * row); }
    static int32_t headerBytes(uint8_t first) { return (first & 4) ? 2 : 1; }
    // Decodes the run header at p (both bytes must be readable when bit 2 of
    // the first is set); returns the header's byte count.
    static int32_t decodeHeader(const uint8_t* p, int32_t& kind, int32_t& length)
    {
        const int32_t bytes = headerBytes(p[0]);
        const uint32_t header = bytes == 2 ? readU16(p) : p[0];
        kind = int32_t(header & 3);
        length = int32_t(header >> 3);
        return bytes;
    }
    // Pixel bytes per pixel of a run of the kind; a kind-3 header counts as
    // transparent.
    static int32_t dataStride(int32_t kind, int32_t bytesPerPixel)
    {
        return kind == kBlended ? bytesPerPixel : kind == kOpaque ? bytesPerPixel - 1 : 0;
    }

    // Refuses a block that drawing could not walk safely: fewer bytes than
    // the row table needs, a row count other than storedHeight, bytes per
    // pixel other than 1, 2 or 4, a run of kind 3, or a read row (offset not
    // 0) whose runs leave the block or do not add up to storedWidth.
    ZYN_MUST_CHECK static CError* validate(const uint8_t* block, int32_t size, int32_t bytesPerPixel,
                                           int32_t storedWidth, int32_t storedHeight);

    // The ramp position an area fill in the layer's colour uses: 255 for a
    // block without rows; else, from the first row's runs (the block start
    // when that row's offset is 0), the byte two places after the first of
    // the bytes 0, 2, ... 18 whose low bits are 1 or 2; 128 when none is, or
    // when the probe would leave the block.
    static int32_t probeFillRampPos(const uint8_t* block, int32_t size);
};

} // namespace zyn
