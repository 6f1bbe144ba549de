#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyn {

// Pixels with straight (not premultiplied) alpha, four bytes each in the
// order the layer encoder takes them: b0, b1, b2, alpha (blue, green, red for
// colour; b0 also carries the ramp position of grey layers).
class CRgbaImage
{
public:
    CRgbaImage() = default;
    CRgbaImage(uint32_t width, uint32_t height) : m_width(width), m_height(height), m_pixels(size_t{width} * height * 4)
    {
    }

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint8_t* pixel(uint32_t x, uint32_t y) { return &m_pixels[(size_t{y} * m_width + x) * 4]; }
    const uint8_t* pixel(uint32_t x, uint32_t y) const { return &m_pixels[(size_t{y} * m_width + x) * 4]; }
    const uint8_t* data() const { return m_pixels.data(); }

    // The rectangle at (x, y); pixels outside this image are transparent.
    CRgbaImage crop(int64_t x, int64_t y, uint32_t width, uint32_t height) const;
    // The image moved half a pixel right (shiftX) and/or down (shiftY),
    // growing by one pixel in that direction; neighbours are averaged with
    // their alpha as weight.
    CRgbaImage halfShift(bool shiftX, bool shiftY) const;
    // Grey layers keep a ramp position in b0: the luma of the colour.
    void colorsToRampPositions();

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace zyn
