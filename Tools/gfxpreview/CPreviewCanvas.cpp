/*
 * Paints previews into one RGBA buffer, with each pixel passing through blend(), which clips it
 * and mixes it in. Layers are decoded from their run-length blocks and coloured through a ramp of
 * three 256-byte planes, and text is drawn as glyph layers with a one-colour ramp. The constructor
 * fills the whole picture first, so it is opaque from the start and later calls paint over earlier
 * ones.
 */
#include "CPreviewCanvas.h"

#include "../gfxcommon/CRunLengthDecoder.h"

#include <cmath>

namespace zyn {

CPreviewCanvas::CPreviewCanvas(uint32_t width, uint32_t height, uint32_t rgb)
    : m_width(width), m_height(height), m_rgba(size_t{width} * height * 4)
{
    fill(0, 0, static_cast<int>(width), static_cast<int>(height), rgb);
}

// Works at full alpha, so it replaces what was there. Parts outside the picture are clipped, and a
// width or height of 0 or less paints nothing.
void CPreviewCanvas::fill(int x, int y, int w, int h, uint32_t rgb)
{
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            blend(column, row, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                  static_cast<uint8_t>(rgb), 255);
}

void CPreviewCanvas::checkerboard(int x, int y, int w, int h, int square)
{
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
        {
            // Counted from the area's own corner, so the pattern does not depend on where it is
            // placed. With squares of 4, column 5 of row 0 gives 1 + 0, which is odd and light.
            // The square size must not be 0.
            const uint8_t v = (((column - x) / square + (row - y) / square) & 1) ? 0x9a : 0x7a;
            blend(column, row, v, v, v, 255);
        }
}

void CPreviewCanvas::drawLayer(const CImageSetFile::Variant& variant, uint32_t bytesPerPixel, int x, int y,
                               const Ramp& ramp, int zoom)
{
    // Throws if the block does not match the variant's stored size or the given depth.
    const std::vector<uint8_t> pixels =
        CRunLengthDecoder::decode(variant.block, variant.storedWidth, variant.storedHeight, bytesPerPixel);
    for (uint32_t row = 0; row < variant.storedHeight; ++row)
        for (uint32_t column = 0; column < variant.storedWidth; ++column)
        {
            const uint8_t* p = &pixels[(size_t{row} * variant.storedWidth + column) * 4];
            if (p[3] == 0)
                continue;
            for (int zy = 0; zy < zoom; ++zy)
                for (int zx = 0; zx < zoom; ++zx)
                {
                    const int cx = x + static_cast<int>(column) * zoom + zx, cy = y + static_cast<int>(row) * zoom + zy;
                    // Four-byte layers hold blue, green, red, so the order is turned round here
                    // and the ramp is not used.
                    if (bytesPerPixel == 4)
                        blend(cx, cy, p[2], p[1], p[0], p[3]);
                    else
                        blend(cx, cy, ramp[p[0]], ramp[256 + p[0]], ramp[512 + p[0]], p[3]);
                }
        }
}

int CPreviewCanvas::text(const CFontFile* font, int x, int y, const std::string& text, uint32_t rgb)
{
    // Labels are optional: without a font nothing is drawn and the pen stays put.
    if (!font)
        return x;
    const Ramp ramp = flatRamp(rgb);
    for (const char c : text)
    {
        // Each byte is one character code. The cast keeps codes above 127 from turning negative
        // where char is signed.
        const auto found = font->glyphs.images.find(static_cast<unsigned char>(c));
        if (found == font->glyphs.images.end() || found->second.empty())
            continue;
        const CImageSetFile::Layer& layer = found->second[0];
        // Only the variant stored at exactly scale 1 is drawn and moves the pen. A glyph without
        // one takes no space.
        for (const CImageSetFile::Variant& variant : layer.variants)
            if (variant.key == 1.0)
            {
                drawLayer(variant, layer.bytesPerPixel, x + variant.offsetX, y + variant.offsetY, ramp);
                x += static_cast<int>(variant.advance);
            }
    }
    return x;
}

CPreviewCanvas::Ramp CPreviewCanvas::greyRamp()
{
    Ramp ramp;
    for (int i = 0; i < 256; ++i)
        ramp[static_cast<size_t>(i)] = ramp[static_cast<size_t>(256 + i)] = ramp[static_cast<size_t>(512 + i)] =
            static_cast<uint8_t>(i);
    return ramp;
}

CPreviewCanvas::Ramp CPreviewCanvas::tintRamp(uint32_t rgb)
{
    // Dark at 0, the colour at 128, light at 255, like the palettes' shaded ramps.
    Ramp ramp;
    const double channels[3] = {static_cast<double>((rgb >> 16) & 255), static_cast<double>((rgb >> 8) & 255),
                                static_cast<double>(rgb & 255)};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
        {
            const double base = channels[c];
            // Two straight lines that meet at 128. For a channel of 208, entry 0 is 62, entry 128
            // is 208, and entry 255 is 236, which is 60 percent of the way to white.
            const double v = i <= 128 ? base * (0.3 + 0.7 * i / 128.0) : base + (255 - base) * 0.6 * (i - 128) / 127.0;
            ramp[static_cast<size_t>(256 * c + i)] = static_cast<uint8_t>(std::lround(v));
        }
    return ramp;
}

CPreviewCanvas::Ramp CPreviewCanvas::flatRamp(uint32_t rgb)
{
    Ramp ramp;
    for (int i = 0; i < 256; ++i)
    {
        ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(rgb >> 16);
        ramp[static_cast<size_t>(256 + i)] = static_cast<uint8_t>(rgb >> 8);
        ramp[static_cast<size_t>(512 + i)] = static_cast<uint8_t>(rgb);
    }
    return ramp;
}

void CPreviewCanvas::blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Must come before the index below, where a negative coordinate would turn into a huge one.
    if (x < 0 || y < 0 || x >= static_cast<int>(m_width) || y >= static_cast<int>(m_height))
        return;
    uint8_t* p = &m_rgba[(size_t(y) * m_width + size_t(x)) * 4];
    const uint8_t in[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>((p[i] * (255 - a) + in[i] * a + 127) / 255);
    p[3] = 255;
}

} // namespace zyn
