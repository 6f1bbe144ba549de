/*
 * Stores a glyph's alpha row by row in a box addressed by pen column and baseline row. Reading
 * outside the box gives 0, while writing ink there replaces the box with a larger one.
 */
#include "CGlyphInk.h"

#include <algorithm>

namespace zyn {

CGlyphInk::CGlyphInk(long advance, long left, long top, uint32_t width, uint32_t height)
    : m_advance(advance), m_left(left), m_top(top), m_width(width), m_height(height),
      m_alpha(static_cast<size_t>(width) * height)
{
}

uint8_t CGlyphInk::alpha(long column, long row) const
{
    if (column < m_left || column > right() || row < m_top || row > bottom())
        return 0;
    return m_alpha[static_cast<size_t>(row - m_top) * m_width + static_cast<size_t>(column - m_left)];
}

void CGlyphInk::setAlpha(long column, long row, uint8_t alpha)
{
    const bool inside = hasInk() && column >= m_left && column <= right() && row >= m_top && row <= bottom();
    if (!inside)
    {
        if (alpha == 0)
            return;
        const long left = hasInk() ? std::min(m_left, column) : column;
        const long top = hasInk() ? std::min(m_top, row) : row;
        const long last = hasInk() ? std::max(right(), column) : column;
        const long lowest = hasInk() ? std::max(bottom(), row) : row;
        // The new box is the smallest holding the old one and the pixel: columns 2 to 5 and a
        // pixel at 7 give left 2, width 6. Its added pixels start clear.
        CGlyphInk grown(m_advance, left, top, static_cast<uint32_t>(last - left + 1),
                        static_cast<uint32_t>(lowest - top + 1));
        // An empty box has nothing to copy, and its old position does not count.
        for (long y = m_top; hasInk() && y <= bottom(); ++y)
            for (long x = m_left; x <= right(); ++x)
                grown.m_alpha[static_cast<size_t>(y - top) * grown.m_width + static_cast<size_t>(x - left)] =
                    this->alpha(x, y);
        *this = std::move(grown);
    }
    // After growing, the members describe the new box, so one index formula serves both cases.
    m_alpha[static_cast<size_t>(row - m_top) * m_width + static_cast<size_t>(column - m_left)] = alpha;
}

} // namespace zyn
