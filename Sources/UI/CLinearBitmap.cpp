/*
 * Draws in software into a buffer of 32-bit pixels: fills, run-length layers, xor, cross-fades and
 * strokes. The buffer is either allocated by resize or lent through setForeignPixels, and both
 * routes first drop the old one through freePixels. The drawing methods find their rows with
 * pixel(), which checks no bounds, so rectangles have to be clipped beforehand. Layers pass
 * through a row function chosen once per call, and polylines through a stroke mask kept from one
 * call to the next. Colours travel as packed words whose fourth byte is 0, so that the
 * destination's own can be put back.
 */
#include "UI/CLinearBitmap.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/Rounding.h"
#include "Other/CBrush.h"
#include "Other/CColor.h"
#include "Other/CImageLayer.h"
#include "Other/CRunLengthBlock.h"
#include "UI/CStrokeMask.h"
#include "UI/PixelRows_sse2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zyn {

namespace {

// Weight of drawImageLayer at which drawing counts as opaque (255 x 128).
constexpr int32_t kOpaqueLayerWeight = 32640;
// Weight 1.0 in units of 1/2^15, the scale that blend<15> takes directly and blend<23> takes
// multiplied by an 8-bit alpha.
constexpr int32_t kFullLayerWeight = 32768;

// Opacities multiply into 0..1; NaN (from a colour read from a file) counts
// as invisible.
double unitProduct(double a, double b)
{
    // NaN fails p >= 0.0 and so ends at 0.0. Turned round to test p < 0.0 first, the same
    // expression would let NaN come out as 1.0, fully visible.
    const double p = a * b;
    return p >= 0.0 ? (p <= 1.0 ? p : 1.0) : 0.0;
}

// Ramp positions run from 0 to 255: 300 becomes 255 and -4 becomes 0.
int32_t clampRampPos(int32_t rampPos)
{
    return std::clamp(rampPos, 0, 255);
}

// Pixels as little-endian words: blue in the low byte, then green, red and
// the fourth byte.
inline uint32_t loadPixel(const uint8_t* p)
{
    // memcpy reads the word without the alignment and aliasing conditions that a cast to uint32_t*
    // would bring.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void storePixel(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Each part must be at most 255, or it spills into its neighbour. The top byte stays 0, which lets
// callers OR the destination's fourth byte in.
inline uint32_t packRgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red << 16 | green << 8 | blue;
}

// Moves each colour byte d of the pixel towards the byte s of the packed
// colour by w in units of 1/2^N: (d x 2^N + (s - d) x w) >> N, computed as
// (d x (2^N - w) + s x w) >> N, which is the same non-negative sum. Two
// colour bytes share one multiply: 16 bits apart for N = 8 (a lane holds at
// most 255 x 256), 32 bits apart above. The fourth byte is kept.
template <int N>
inline uint32_t blend(uint32_t d, uint32_t s, uint32_t w)
{
    if constexpr (N <= 8) {
        // w must not exceed 2^N, or keep wraps around. With N = 8, d = 100, s = 200 and w = 128
        // the sum is (12800 + 25600) >> 8 = 150. The mask after the shift removes red's fraction
        // bits, which land between the two colour bytes.
        const uint32_t keep = (1u << N) - w;
        const uint32_t rb = (((d & 0xFF00FFu) * keep + (s & 0xFF00FFu) * w) >> N) & 0xFF00FFu;
        const uint32_t g = (((d & 0xFF00u) * keep + (s & 0xFF00u) * w) >> N) & 0xFF00u;
        return (d & 0xFF000000u) | rb | g;
    } else {
        const uint64_t keep = (uint64_t(1) << N) - w;
        // Blue stays at bit 0 and red moves from bit 16 to bit 32. A lane holds at most 255 x
        // 2^23, which is below 2^32, so blue cannot carry into red. After the shift red's fraction
        // starts at bit 9 or higher, clear of blue's byte.
        const uint64_t drb = (d & 0xFFu) | uint64_t(d & 0xFF0000u) << 16;
        const uint64_t srb = (s & 0xFFu) | uint64_t(s & 0xFF0000u) << 16;
        const uint64_t rb = (drb * keep + srb * w) >> N;
        const uint64_t g = (uint64_t((d >> 8) & 0xFFu) * keep + uint64_t((s >> 8) & 0xFFu) * w) >> N;
        return (d & 0xFF000000u) | uint32_t(rb & 0xFFu) | uint32_t(rb >> 16 & 0xFF0000u) | uint32_t(g & 0xFFu) << 8;
    }
}

// One row of a layer; dst is the first visible pixel, skip the pixels of the
// row before it. Kinds 0 and 3 draw nothing; data strides follow the run
// kind. Scaled rows multiply per-pixel alpha by weight (n = 23) and draw
// opaque runs at weight (n = 15); plain rows use alpha alone (n = 8) and
// write opaque runs.
template <int Bpp, bool Scaled>
void drawLayerRow(uint8_t* dst, const uint8_t* run, int32_t skip, int32_t remaining, const uint8_t* ramp,
                  const uint32_t* packed, int32_t weight)
{
    // The ramp is three tables of 256 bytes one after the other, red, green, blue, so these are
    // the last entries of each.
    const uint32_t fixed = packRgb(ramp[255], ramp[511], ramp[767]);
    auto colorOf = [&](const uint8_t* data) {
        if constexpr (Bpp == 2)
            return packed ? packed[data[0]] : packRgb(ramp[data[0]], ramp[256 + data[0]], ramp[512 + data[0]]);
        else if constexpr (Bpp == 4)
            return packRgb(data[2], data[1], data[0]);
        else
            return fixed;
    };
    // remaining counts from the row's first stored pixel, so skipped pixels are taken off it too.
    // With skip 5, remaining 12 and runs of 3 and 10 pixels, the first run leaves skip 2 and
    // remaining 9, the second is entered 2 pixels in, and 7 pixels are drawn. dst does not move
    // while skipping because it already points at the first visible pixel.
    while (remaining > 0) {
        int32_t kind = 0;
        int32_t length = 0;
        run += CRunLengthBlock::decodeHeader(run, kind, length);
        const int32_t stride = CRunLengthBlock::dataStride(kind, Bpp);
        if (skip > 0) {
            if (skip >= length) {
                run += length * stride;
                remaining -= length;
                skip -= length;
                continue;
            }
            run += skip * stride;
            remaining -= skip;
            length -= skip;
            skip = 0;
        }
        // The last run may reach beyond the visible part and is cut there.
        const int32_t n = std::min(remaining, length);
        if (kind == CRunLengthBlock::kBlended && Bpp == 2 && packed) {
            if constexpr (Scaled)
                blendRampRunScaled_sse2(dst, run, n, packed, weight);
            else
                blendRampRun_sse2(dst, run, n, packed);
            dst += n * 4;
            run += n * Bpp;
        } else if (kind == CRunLengthBlock::kOpaque && Bpp == 2 && Scaled && packed) {
            opaqueRampRunScaled_sse2(dst, run, n, packed, weight);
            dst += n * 4;
            run += n * (Bpp - 1);
        } else if (kind == CRunLengthBlock::kBlended) {
            for (int32_t i = 0; i < n; ++i, dst += 4, run += Bpp) {
                const uint32_t alpha = run[Bpp - 1];
                const uint32_t d = loadPixel(dst);
                // weight is in 1/2^15 and alpha in 1/2^8, so their product is in 1/2^23: 16384 x
                // 128 = 2097152 is a quarter. The largest, 32768 x 255, still stays below 2^23 as
                // blend requires.
                if constexpr (Scaled)
                    storePixel(dst, blend<23>(d, colorOf(run), uint32_t(weight) * alpha));
                else
                    storePixel(dst, blend<8>(d, colorOf(run), alpha));
            }
        } else if (kind == CRunLengthBlock::kOpaque) {
            // Opaque pixels store no alpha, so their data is one byte shorter than Bpp. With Bpp 1
            // nothing is stored at all and the colour is the fixed one.
            for (int32_t i = 0; i < n; ++i, dst += 4, run += Bpp - 1) {
                const uint32_t d = loadPixel(dst);
                if constexpr (Scaled)
                    storePixel(dst, blend<15>(d, colorOf(run), uint32_t(weight)));
                else
                    storePixel(dst, (d & 0xFF000000u) | colorOf(run));
            }
        } else {
            // Pixels of the other kinds stay as they are, but both pointers must still advance to
            // keep the following runs in place.
            dst += n * 4;
            run += n * stride;
        }
        remaining -= n;
    }
}

using LayerRowFn = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t, const uint8_t*, const uint32_t*, int32_t);

// From this many drawn pixels on, a 2-byte layer packs the ramp first.
constexpr int64_t kPackRampPixels = 1024;

// Chosen once per layer, so that pixel size and scaling are settled at compile time inside the row
// loops. A pixel size other than 1, 2 or 4 gives null, and the layer is then not drawn.
LayerRowFn layerRowFunction(int32_t bytesPerPixel, bool scaled)
{
    switch (bytesPerPixel) {
    case 1:
        return scaled ? &drawLayerRow<1, true> : &drawLayerRow<1, false>;
    case 2:
        return scaled ? &drawLayerRow<2, true> : &drawLayerRow<2, false>;
    case 4:
        return scaled ? &drawLayerRow<4, true> : &drawLayerRow<4, false>;
    default:
        return nullptr;
    }
}

// Number of bits needed to hold the value, at least 1: 0 and 1 give 1, 255 gives 8, 256 gives 9.
// The limit of 31 keeps the shift within the type's width.
int32_t bitLength(int32_t value)
{
    int32_t bits = 1;
    while (bits < 31 && (value >> bits) != 0)
        ++bits;
    return bits;
}

} // namespace

CLinearBitmap::~CLinearBitmap()
{
    freePixels();
    delete m_strokeMask;
}

// Borrowed pixels are only forgotten, not deleted. The sizes must go to 0 with them, because
// resize compares against them and would otherwise return early without a buffer. The stroke mask
// is kept.
void CLinearBitmap::freePixels()
{
    if (m_ownsPixels)
        delete[] m_pixels;
    m_pixels = nullptr;
    m_ownsPixels = false;
    m_width = 0;
    m_height = 0;
    m_stride = 0;
}

// freePixels has cleared m_ownsPixels, and it stays false here, so the lender remains responsible
// for the memory. The lent rows must follow each other without gaps, width x 4 bytes apart.
void CLinearBitmap::setForeignPixels(uint8_t* pixels, int32_t width, int32_t height)
{
    freePixels();
    if (!pixels)
        return;
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_stride = width * 4;
}

CError* CLinearBitmap::resize(int32_t width, int32_t height)
{
    if (width == m_width && height == m_height)
        return nullptr;
    // The old pixels go before the new ones are requested, so the two buffers never exist together
    // and every failure below leaves the bitmap empty.
    freePixels();
    if (width == 0 || height == 0)
        return nullptr;
    // Row addressing is 32-bit: stride x height must stay below 2^31.
    const int64_t bytes = int64_t(width) * 4 * int64_t(height);
    // Stays null for a negative size, for too many bytes and for a failed allocation, so one
    // branch reports all three. 20000 x 20000 pixels take 1600000000 bytes and pass, while 30000 x
    // 30000 would take 3600000000 and are refused.
    uint8_t* pixels = nullptr;
    if (width > 0 && height > 0 && bytes <= 0x7FFFFFFF)
        pixels = new (std::nothrow) uint8_t[size_t(bytes)];
    if (!pixels)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CLinearBitmap_resize_NoMemory Unable to allocate a bitmap of %1 x %2 pixels.",
                           CString::fromInt(width), CString::fromInt(height));
    m_pixels = pixels;
    m_ownsPixels = true;
    m_width = width;
    m_height = height;
    m_stride = width * 4;
    return nullptr;
}

CError* CLinearBitmap::copyAllFrom(const CLinearBitmap& source)
{
    if (source.m_width != m_width || source.m_height != m_height) {
        if (CError* e = resize(source.m_width, source.m_height))
            return CError::add(e, ZYN_HERE);
    }
    // Two empty bitmaps have equal sizes and arrive here without pixels.
    if (!m_pixels || !source.m_pixels)
        return nullptr;
    if (m_stride == source.m_stride) {
        std::memcpy(m_pixels, source.m_pixels, size_t(m_stride) * size_t(m_height));
        return nullptr;
    }
    for (int32_t row = 0; row < m_height; ++row)
        std::memcpy(pixel(0, row), source.pixel(0, row), size_t(m_width) * 4);
    return nullptr;
}

// When the size changes, only the rectangle holds defined pixels afterwards; the rest is whatever
// the new buffer contained.
CError* CLinearBitmap::copyFrom(const CLinearBitmap& source, const CPixelRect& rect)
{
    if (source.m_width != m_width || source.m_height != m_height) {
        if (CError* e = resize(source.m_width, source.m_height))
            return CError::add(e, ZYN_HERE);
    }
    // A negative width would turn into a huge byte count in the size_t conversion below.
    if (!m_pixels || !source.m_pixels || rect.width <= 0)
        return nullptr;
    for (int32_t row = rect.y; row < rect.y + rect.height; ++row)
        std::memcpy(pixel(rect.x, row), source.pixel(rect.x, row), size_t(rect.width) * 4);
    return nullptr;
}

void CLinearBitmap::clearRect(const CPixelRect& rect)
{
    const int32_t x0 = std::max(rect.x, 0);
    const int32_t y0 = std::max(rect.y, 0);
    // The right and lower edges are added in 64 bits so that a large rectangle cannot overflow. x
    // = -10 with width 30 clears columns 0 to 19.
    const int64_t x1 = std::min(int64_t(rect.x) + rect.width, int64_t(m_width));
    const int64_t y1 = std::min(int64_t(rect.y) + rect.height, int64_t(m_height));
    if (!m_pixels || x1 <= x0)
        return;
    for (int64_t row = y0; row < y1; ++row) {
        uint8_t* p = pixel(x0, int32_t(row));
        for (int64_t i = x0; i < x1; ++i, p += 4)
            storePixel(p, loadPixel(p) & 0xFF000000u);
    }
}

void CLinearBitmap::fillRect(const CPixelRect& rect, const CColor& color, int32_t rampPos, double opacity)
{
    // Opacity 0.5 with an opaque colour gives 127.5, rounded to 128. An alpha that rounds to 0
    // draws nothing.
    const int32_t alpha = int32_t(roundHalfAway(255.0 * unitProduct(opacity, color.opacity()))) & 255;
    if (alpha == 0 || rect.width <= 0 || rect.height <= 0)
        return;
    const int32_t shade = clampRampPos(rampPos);
    const uint32_t color32 = packRgb(color.red(shade), color.green(shade), color.blue(shade));
    for (int32_t row = rect.y; row < rect.y + rect.height; ++row) {
        uint8_t* p = pixel(rect.x, row);
        // Alpha 255 needs its own path: as a weight of 255/256 it would take a byte from 0 to only
        // 254 when the colour byte is 255.
        if (alpha == 255) {
            for (int32_t i = 0; i < rect.width; ++i, p += 4)
                storePixel(p, (loadPixel(p) & 0xFF000000u) | color32);
            continue;
        }
        fillRowBlend_sse2(p, rect.width, color32, uint32_t(alpha));
    }
}

void CLinearBitmap::drawImageLayer(const CImageLayer& layer, int32_t x, int32_t y, const CPixelRect& clip,
                                   const CColor& color, double opacity, bool ignoreOpacity)
{
    const uint8_t* block = layer.block();
    if (clip.width == 0 || clip.height == 0 || !block || !m_pixels)
        return;
    // Placement in 64 bits: offsets come from files.
    const int64_t storedWidth = layer.storedWidth();
    const int64_t storedHeight = layer.storedHeight();
    const int64_t left = int64_t(x) + layer.offsetX();
    // skipX and visibleW both count from the layer's left edge. With left -5, 40 stored pixels and
    // a clip from 0 to 20, skipX is 5, overX is 15 and visibleW is 25, so 20 pixels are drawn.
    // Rows work the same way with skipY and lastRows.
    const int64_t skipX = left < clip.x ? clip.x - left : 0;
    if (skipX >= storedWidth)
        return;
    const int64_t overX = left + storedWidth - (int64_t(clip.x) + clip.width);
    const int64_t visibleW = overX > 0 ? storedWidth - overX : storedWidth;
    if (visibleW <= 0)
        return;
    const int64_t top = int64_t(y) + layer.offsetY();
    const int64_t skipY = top < clip.y ? clip.y - top : 0;
    if (skipY >= storedHeight)
        return;
    const int64_t overY = top + storedHeight - (int64_t(clip.y) + clip.height);
    const int64_t lastRows = overY > 0 ? storedHeight - overY : storedHeight;
    if (lastRows <= 0)
        return;

    // Limiting the product first keeps the conversion to int32_t in range. A product of 0.5 gives
    // weight 16384, 0.995 gives 32604 and is still scaled, and 0.997 gives 32669 and draws as
    // opaque.
    const double product = std::clamp(color.opacity() * opacity, -1.0, 2.0);
    int32_t weight = product > 0.0 ? int32_t(std::floor(32768.0 * product)) : 0;
    const bool plain = ignoreOpacity || weight > kFullLayerWeight || weight >= kOpaqueLayerWeight;
    if (plain)
        weight = kFullLayerWeight;
    const LayerRowFn drawRow = layerRowFunction(layer.bytesPerPixel(), !plain);
    if (!drawRow)
        return;
    const uint8_t* ramp = color.ramp();
    uint32_t packedRamp[256];
    const uint32_t* packed = nullptr;
    // Packing costs 256 steps whatever the layer's size, so it waits for enough pixels; a visible
    // part of 32 x 32 just reaches the limit. Below it packed stays null, and the row functions
    // read the three ramp tables instead.
    if (layer.bytesPerPixel() == 2 && (visibleW - skipX) * (lastRows - skipY) >= kPackRampPixels) {
        for (int32_t i = 0; i < 256; ++i)
            packedRamp[i] = packRgb(ramp[i], ramp[256 + i], ramp[512 + i]);
        packed = packedRamp;
    }
    for (int64_t row = skipY; row < lastRows; ++row) {
        // Offset 0 marks a row without runs.
        const uint32_t offset = CRunLengthBlock::rowOffset(block, int32_t(row));
        if (offset == 0)
            continue;
        uint8_t* first = pixel(int32_t(left + skipX), int32_t(top + row));
        drawRow(first, block + offset, int32_t(skipX), int32_t(visibleW), ramp, packed, weight);
    }
}

void CLinearBitmap::xorRect(const CPixelRect& rect, uint32_t fourth, uint32_t red, uint32_t green, uint32_t blue)
{
    if (rect.width <= 0)
        return;
    // The mask lies in memory order, blue first, and i & 3 selects the right byte because each row
    // starts on a whole pixel. Applying the same call twice restores the pixels.
    const uint8_t mask[4] = {uint8_t(blue), uint8_t(green), uint8_t(red), uint8_t(fourth)};
    for (int32_t row = rect.y; row < rect.y + rect.height; ++row) {
        uint8_t* p = pixel(rect.x, row);
        for (int32_t i = 0; i < rect.width * 4; ++i)
            p[i] ^= mask[i & 3];
    }
}

void CLinearBitmap::blendFrom(const CLinearBitmap& source, double amount, const CPixelRect& rect)
{
    if (source.m_width != m_width || source.m_height != m_height || !m_pixels || rect.width <= 0)
        return;
    const double unit = amount >= 0.0 ? (amount <= 1.0 ? amount : 1.0) : 0.0;
    // k runs from 0, which keeps the destination, to 65536, which gives exactly the source. A NaN
    // amount counts as 0.
    const int32_t k = int32_t(roundHalfAway(unit * 65536.0));
    for (int32_t row = rect.y; row < rect.y + rect.height; ++row) {
        uint8_t* d = pixel(rect.x, row);
        const uint8_t* s = source.pixel(rect.x, row);
        // For d = 10, s = 20 and k = 16384 the sum is 655360 + 163840 + 32768 = 851968, which
        // shifts down to 13. The sum is not negative, as the blended value lies between d and s.
        for (int32_t i = 0; i < rect.width * 4; ++i)
            d[i] = uint8_t((d[i] * 65536 + (s[i] - d[i]) * k + 32768) >> 16);
    }
}

void CLinearBitmap::drawPolyline(const double* points, int32_t count, int32_t dx, int32_t dy, const CBrush& brush,
                                 const CPixelRect& clip, const CColor& color, int32_t rampPos, double opacity)
{
    if (!m_pixels)
        return;
    // The mask takes its size as bit counts, 10 for a width of 800. It outlives a resize of the
    // bitmap, so it has to be fitted again before each stroke.
    const int32_t widthBits = bitLength(m_width);
    const int32_t heightBits = bitLength(m_height);
    if (!m_strokeMask)
        m_strokeMask = new CStrokeMask(widthBits, heightBits);
    else
        m_strokeMask->fitBits(widthBits, heightBits);
    // The stroke is gathered in the mask first and blended into the pixels in a single step
    // afterwards.
    m_strokeMask->rasterize(points, count, double(dx), double(dy), brush, clip);
    m_strokeMask->composite(*this, clip, color, clampRampPos(rampPos), opacity);
}

} // namespace zyn
