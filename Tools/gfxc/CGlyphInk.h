#pragma once

#include <cstdint>
#include <vector>

namespace zyn {

// A glyph's ink: alpha pixels in a box placed from the pen (columns to the
// right of it) and from the baseline (rows below it, negative above it), and
// how far the pen moves after the glyph.
class CGlyphInk
{
public:
    CGlyphInk() = default;
    // An empty box of that size at (left, top).
    CGlyphInk(long advance, long left, long top, uint32_t width, uint32_t height);

    long advance() const { return m_advance; }
    bool hasInk() const { return m_width > 0 && m_height > 0; }
    long left() const { return m_left; }
    long top() const { return m_top; }
    long right() const { return m_left + static_cast<long>(m_width) - 1; }
    long bottom() const { return m_top + static_cast<long>(m_height) - 1; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

    // 0 outside the box.
    uint8_t alpha(long column, long row) const;
    // A pixel outside the box grows the box to hold it, unless it is clear.
    void setAlpha(long column, long row, uint8_t alpha);

private:
    long m_advance = 0;
    long m_left = 0;
    long m_top = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint8_t> m_alpha;
};

} // namespace zyn
