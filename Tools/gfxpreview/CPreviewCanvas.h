#pragma once

#include "../gfxcommon/CFontFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

// An RGBA picture that previews are painted on: plain fills, decoded layers
// coloured through a ramp, and labels in one of our own fonts.
class CPreviewCanvas
{
public:
    using Ramp = std::array<uint8_t, 768>; // 256 red, 256 green, 256 blue

    CPreviewCanvas(uint32_t width, uint32_t height, uint32_t rgb);

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    const std::vector<uint8_t>& rgba() const { return m_rgba; }

    void fill(int x, int y, int w, int h, uint32_t rgb);
    void checkerboard(int x, int y, int w, int h, int square = 4);
    // Draws a layer variant with its top-left stored pixel at (x, y), grey
    // layers through the ramp and alpha layers in ramp entry 255.
    // zoom > 1 draws every pixel as a zoom x zoom square.
    void drawLayer(const CImageSetFile::Variant& variant, uint32_t bytesPerPixel, int x, int y, const Ramp& ramp,
                   int zoom = 1);
    // Writes a text with the font's glyphs at scale 1; y is the baseline.
    // Returns the pen position after it.
    int text(const CFontFile* font, int x, int y, const std::string& text, uint32_t rgb);

    static Ramp greyRamp();
    static Ramp tintRamp(uint32_t rgb);
    static Ramp flatRamp(uint32_t rgb);

private:
    void blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    uint32_t m_width;
    uint32_t m_height;
    std::vector<uint8_t> m_rgba;
};

} // namespace zyn
