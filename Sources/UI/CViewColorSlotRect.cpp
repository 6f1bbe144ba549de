/*
 * Cuts a slot's requested rectangle into pieces, one per render tile, so that drawing a tile needs
 * only an array lookup. setRect clips the request to the clip slot, rounds the edges to pixels and
 * fills m_pieces row by row; pieceAt reads them back. The clip slot's own setRect must have run
 * first, because its finished m_rect is read here.
 */
#include "UI/CViewColorSlotRect.h"

#include "Core/CString.h"
#include "Core/Rounding.h"

#include <algorithm>

namespace zyn {

namespace {

// Rounded to tenths, then to a whole pixel, halves away from zero; the value
// is held inside the window's possible extent first.
int32_t pixelEdge(double v)
{
    // NaN passes through clamp, and converting it to an integer is undefined.
    if (v != v)
        return 0;
    v = std::clamp(v, -CViewColorSlotRect::kMaxExtent, CViewColorSlotRect::kMaxExtent);
    // The two steps can differ from rounding once: 10.46 becomes 10.5 and then 11.
    return int32_t(roundHalfAway(roundHalfAway(v * 10.0) * 0.1));
}

} // namespace

void CViewColorSlotRect::setRect()
{
    m_rect = m_requested;
    // Also refuses NaN.
    if (!(m_rect.width >= CViewRect::kEmptyBelow))
        return makeEmpty();
    if (m_clip) {
        if (!(m_rect.height >= CViewRect::kEmptyBelow))
            return makeEmpty();
        // Tests the clip's size instead of isEmpty, since an empty clip may still hold the size
        // that was refused.
        const CViewRect& c = m_clip->m_rect;
        if (c.width < CViewRect::kEmptyBelow || c.height < CViewRect::kEmptyBelow) {
            m_rect = CViewRect{};
            return makeEmpty();
        }
        // Clamping both edges makes a rectangle outside the clip collapse to size 0. With a clip
        // from 0 to 100, a request from 80 to 130 keeps 80 to 100.
        const double left = std::clamp(m_rect.x, c.x, c.x + c.width);
        const double right = std::clamp(m_rect.x + m_rect.width, c.x, c.x + c.width);
        const double top = std::clamp(m_rect.y, c.y, c.y + c.height);
        const double bottom = std::clamp(m_rect.y + m_rect.height, c.y, c.y + c.height);
        m_rect = CViewRect{left, top, right - left, bottom - top};
        if (m_rect.width < CViewRect::kEmptyBelow)
            return makeEmpty();
    }
    if (!(m_rect.height >= CViewRect::kEmptyBelow))
        return makeEmpty();

    // Edges are rounded, not sizes, so rectangles that share an edge value meet without a gap.
    const int32_t left = pixelEdge(m_rect.x);
    const int32_t top = pixelEdge(m_rect.y);
    const int32_t right = pixelEdge(m_rect.x + m_rect.width);
    const int32_t bottom = pixelEdge(m_rect.y + m_rect.height);
    m_firstColumn = std::max(left, 0) / kTileSize;
    m_firstRow = std::max(top, 0) / kTileSize;
    // The right edge is exclusive but still picks the last column. Edges 100 and 300 give columns
    // 0 to 2 with pieces 28, 128 and 44 wide; a right edge of 256 adds a column of width 0, which
    // pieceAt reports as no piece.
    const int32_t lastColumn = std::max(right, 0) / kTileSize;
    const int32_t lastRow = std::max(bottom, 0) / kTileSize;
    const int32_t columns = lastColumn - m_firstColumn + 1;
    const int32_t rows = lastRow - m_firstRow + 1;
    if (columns * rows != m_pieces.count())
        m_pieces.setCount(columns * rows);
    m_columns = columns;
    m_rows = rows;
    for (int32_t r = m_firstRow; r <= lastRow; ++r) {
        for (int32_t c = m_firstColumn; c <= lastColumn; ++c) {
            const int32_t ox = c * kTileSize, oy = r * kTileSize;
            CPixelRect& piece = m_pieces[(r - m_firstRow) * columns + (c - m_firstColumn)];
            if (right - left == 0 || bottom - top == 0) {
                piece = CPixelRect{left - ox, top - oy, right - left, bottom - top};
                continue;
            }
            const int32_t x0 = std::clamp(left, ox, ox + kTileSize), x1 = std::clamp(right, ox, ox + kTileSize);
            const int32_t y0 = std::clamp(top, oy, oy + kTileSize), y1 = std::clamp(bottom, oy, oy + kTileSize);
            piece = CPixelRect{x0 - ox, y0 - oy, x1 - x0, y1 - y0};
        }
    }
}

bool CViewColorSlotRect::pieceAt(int32_t column, int32_t row, CPixelRect& piece) const
{
    // makeEmpty resets only m_columns, so the rows and pieces of an earlier rectangle may remain;
    // the column count keeps them from being returned.
    if (m_columns == 0 || column < m_firstColumn || column >= m_firstColumn + m_columns || row < m_firstRow
        || row >= m_firstRow + m_rows)
        return false;
    piece = m_pieces[(column - m_firstColumn) + m_columns * (row - m_firstRow)];
    return piece.width != 0 && piece.height != 0;
}

} // namespace zyn
