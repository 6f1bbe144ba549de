#pragma once

#include "Core/CArray.h"
#include "UI/CPixelRect.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

// The rectangle of one colour slot of a view, clipped to the view's first
// slot and cut into one piece per 128 x 128 render tile it touches, so that
// drawing into a tile needs one lookup. Window pixels; pieces in tile pixels.
class CViewColorSlotRect
{
public:
    static constexpr int32_t kTileSize = 128;
    // Edges are held within this distance of the window origin before the
    // rectangle is cut (no window reaches beyond 32767 pixels), so that a
    // stray huge rectangle cannot ask for millions of pieces.
    static constexpr double kMaxExtent = 32768.0;

    explicit CViewColorSlotRect(CViewColorSlotRect* clip = nullptr) : m_clip(clip) {}

    CViewColorSlotRect* clip() const { return m_clip; }
    const CViewRect& requested() const { return m_requested; }
    void setRequested(const CViewRect& rect) { m_requested = rect; }
    // Recomputes the clipped rectangle, the covered tiles and their pieces
    // from the requested rectangle and the clip.
    void setRect();

    const CViewRect& rect() const { return m_rect; }
    bool isEmpty() const { return m_columns == 0; }
    int32_t firstColumn() const { return m_firstColumn; }
    int32_t firstRow() const { return m_firstRow; }
    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    // The piece in tile (column, row), or false when the slot has none there.
    bool pieceAt(int32_t column, int32_t row, CPixelRect& piece) const;
    const CArray<CPixelRect>& pieces() const { return m_pieces; }

private:
    void makeEmpty() { m_columns = 0; }

    CViewColorSlotRect* m_clip;
    CViewRect m_rect;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_firstColumn = 0;
    int32_t m_firstRow = 0;
    CArray<CPixelRect> m_pieces;
    CViewRect m_requested;
};

} // namespace zyn
