#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"
#include "UI/CPixelRect.h"

#include <cstdint>

namespace zyn {

class CBrush;
class CColor;
class CError;
class CImageLayer;
class CStrokeMask;

// A 32-bit pixel buffer drawn in software: rows top to bottom without gaps,
// bytes blue, green, red and a fourth byte without meaning (fills, layers and
// strokes leave it alone; copies and cross-fades carry it; xorRect flips it).
// A weight w in units of 1/2^n moves a byte d towards s as
// (d x 2^n + (s - d) x w) >> n. Rectangles must lie inside the bitmap (and
// inside the source for copies and cross-fades): callers clip first.
class CLinearBitmap : public CCheckedObject
{
public:
    CLinearBitmap() = default;
    ~CLinearBitmap() override;
    CLinearBitmap(const CLinearBitmap&) = delete;
    CLinearBitmap& operator=(const CLinearBitmap&) = delete;

    // A new size with undefined content; the same size keeps the pixels, a
    // width or height of 0 empties the bitmap. When the pixels cannot be
    // had (or the size is negative) the bitmap is empty and an error says so.
    ZYN_MUST_CHECK virtual CError* resize(int32_t width, int32_t height);

    // Takes the source's size when it differs, then copies every pixel (or
    // the rectangle, to the same place). A failed resize copies nothing and
    // is returned, so that a cache filled this way is not taken as valid.
    ZYN_MUST_CHECK CError* copyAllFrom(const CLinearBitmap& source);
    ZYN_MUST_CHECK CError* copyFrom(const CLinearBitmap& source, const CPixelRect& rect);

    // Blends ramp entry rampPos of the colour over the rectangle at alpha
    // round(255 x opacity x colour opacity), weight alpha/256; alpha 255
    // writes the colour.
    void fillRect(const CPixelRect& rect, const CColor& color, int32_t rampPos, double opacity);
    // Sets the colour bytes of the rectangle, held inside the bitmap, to 0;
    // the fourth byte stays, as with every drawing operation.
    void clearRect(const CPixelRect& rect);
    // Draws the layer's runs with its origin at x, y, inside clip, colourised
    // by the colour (ramp entry 255 for 1-byte pixels, the pixel's ramp
    // position for 2-byte ones; 4-byte pixels carry their colour). The weight
    // floor(32768 x colour opacity x opacity) draws as opaque from 32640 on,
    // and always with ignoreOpacity.
    void drawImageLayer(const CImageLayer& layer, int32_t x, int32_t y, const CPixelRect& clip, const CColor& color,
                        double opacity, bool ignoreOpacity);
    void xorRect(const CPixelRect& rect, uint32_t fourth, uint32_t red, uint32_t green, uint32_t blue);
    // Moves every byte of the rectangle towards the source's by
    // round(amount x 65536)/65536, rounding halves up; nothing when the
    // sizes differ.
    void blendFrom(const CLinearBitmap& source, double amount, const CPixelRect& rect);
    // Strokes the polyline (count points as x, y pairs, each moved by dx, dy)
    // with the brush's stamps into the bitmap's stroke mask, then blends the
    // mask in with ramp entry rampPos of the colour.
    void drawPolyline(const double* points, int32_t count, int32_t dx, int32_t dy, const CBrush& brush,
                      const CPixelRect& clip, const CColor& color, int32_t rampPos, double opacity);

    uint8_t* pixels() const { return m_pixels; }
    uint8_t* pixel(int32_t x, int32_t y) const { return m_pixels + int64_t(y) * m_stride + int64_t(x) * 4; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t stride() const { return m_stride; }
    bool isEmpty() const { return m_pixels == nullptr; }
    // Null until the first stroke.
    const CStrokeMask* strokeMask() const { return m_strokeMask; }

protected:
    // For subclasses whose pixels live elsewhere: takes the pixels without
    // owning them (null empties the bitmap).
    void setForeignPixels(uint8_t* pixels, int32_t width, int32_t height);

private:
    void freePixels();

    uint8_t* m_pixels = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    CStrokeMask* m_strokeMask = nullptr;
    bool m_ownsPixels = false;
};

} // namespace zyn
