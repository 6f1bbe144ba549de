/*
 * Cuts, shifts and greys pictures of four-byte pixels with straight alpha. Cutting and shifting
 * build a new picture and leave the source alone, while greying rewrites the pixels in place. Both
 * builders work out source positions as signed 64-bit values, so they can step past an edge and
 * test for it before touching a pixel.
 */
#include "CRgbaImage.h"

#include <cmath>

namespace zyn {

CRgbaImage CRgbaImage::crop(int64_t x, int64_t y, uint32_t width, uint32_t height) const
{
    CRgbaImage out(width, height);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t column = 0; column < width; ++column)
        {
            const int64_t sx = x + column, sy = y + row;
            // Skipped pixels keep the zeros of the new image: with x = -2, columns 0 and 1 stay
            // transparent and column 2 takes source column 0.
            if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height)
                continue;
            const uint8_t* in = pixel(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
            uint8_t* to = out.pixel(column, row);
            for (int i = 0; i < 4; ++i)
                to[i] = in[i];
        }
    return out;
}

CRgbaImage CRgbaImage::halfShift(bool shiftX, bool shiftY) const
{
    const uint32_t dx = shiftX ? 1 : 0, dy = shiftY ? 1 : 0;
    CRgbaImage out(m_width + dx, m_height + dy);
    for (uint32_t y = 0; y < out.m_height; ++y)
        for (uint32_t x = 0; x < out.m_width; ++x)
        {
            // Premultiplied average of the source pixels this one straddles.
            double sum[3] = {0, 0, 0}, alpha = 0;
            int taken = 0;
            for (uint32_t oy = 0; oy <= dy; ++oy)
                for (uint32_t ox = 0; ox <= dx; ++ox)
                {
                    // Places outside the image count too, so edges fade: one opaque pixel shifted
                    // right becomes two of alpha 128 (255 / 2, rounded).
                    ++taken;
                    const int64_t sx = int64_t{x} - ox, sy = int64_t{y} - oy;
                    if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height)
                        continue;
                    const uint8_t* p = pixel(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
                    for (int i = 0; i < 3; ++i)
                        sum[i] += p[i] * p[3];
                    alpha += p[3];
                }
            uint8_t* to = out.pixel(x, y);
            const double a = alpha / taken;
            to[3] = static_cast<uint8_t>(std::lround(a));
            // Dividing by the alpha sum instead of the count keeps the colour at full strength
            // beside transparent neighbours.
            for (int i = 0; i < 3; ++i)
                to[i] = alpha > 0 ? static_cast<uint8_t>(std::lround(sum[i] / alpha)) : 0;
        }
    return out;
}

void CRgbaImage::colorsToRampPositions()
{
    for (size_t i = 0; i < m_pixels.size(); i += 4)
    {
        // The weights add up to 1, so white stays 255 without a clamp; pure red gives 76.
        const double luma = 0.114 * m_pixels[i] + 0.587 * m_pixels[i + 1] + 0.299 * m_pixels[i + 2];
        const uint8_t position = static_cast<uint8_t>(std::lround(luma));
        m_pixels[i] = m_pixels[i + 1] = m_pixels[i + 2] = position;
    }
}

} // namespace zyn
