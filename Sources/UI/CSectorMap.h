#pragma once

#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

class CError;
class CSectorMapTile;
class CView;

// The back buffer of a window as a grid of 128 x 128 tiles. Views tell it
// when they appear, move, change or go away; it keeps, per tile, the views
// that touch it and what must be redrawn, lists the dirty tiles, and finds
// the view under a point. Owned by the window's root view and sized by the
// window. User-interface thread only.
class CSectorMap : public CCheckedObject
{
public:
    static constexpr int32_t kTileSize = 128;
    // Sizes are held within what a window can be before they become tile
    // counts.
    static constexpr double kMaxExtent = 32768.0;

    struct TilePos
    {
        int32_t column;
        int32_t row;
    };

    CSectorMap() = default;
    ~CSectorMap() override;
    CSectorMap(const CSectorMap&) = delete;
    CSectorMap& operator=(const CSectorMap&) = delete;

    // Rebuilds the grid for a root view of that size when the tile counts
    // change, registering the shown views and listing every tile. When a tile
    // cannot be made the grid is left with 0 x 0 tiles and the error is
    // returned.
    ZYN_MUST_CHECK CError* resize(CView* rootView, double width, double height);
    // Every tile under the rectangle is redrawn whole.
    void invalidateRect(const CViewRect& rect);
    // The view's rectangle is redrawn in every tile under it.
    void markViewDirty(const CViewRect& rect, CView* view);
    // For a view going away: its rectangle is redrawn and it leaves the tiles.
    void invalidateViewRect(CView* view, const CViewRect& rect);
    // Follows a change of the view's clip rectangle.
    void moveView(CView* view, const CViewRect& oldRect, const CViewRect& newRect);
    // The view under the point (window pixels), or null.
    CView* findViewAt(double x, double y, bool wantHint) const;
    // The tiles under a rectangle; empty as first 0, last -1.
    void tileRange(const CViewRect& rect, int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow,
                   int32_t& lastRow) const;
    bool isViewCached(int32_t column, int32_t row, const CView* view) const;
    void addViewTree(int32_t column, int32_t row, CView* view);
    // Removes every reference to a view that goes away from all tiles.
    void forgetView(CView* view);

    int32_t tilesX() const { return m_tilesX; }
    int32_t tilesY() const { return m_tilesY; }
    bool isRebuilding() const { return m_isRebuilding; }
    // Null outside the grid.
    CSectorMapTile* tile(int32_t column, int32_t row) const;
    CArray<TilePos>& dirtyTiles() { return m_dirtyTiles; }
    CArray<TilePos>& drawnTiles() { return m_drawnTiles; }

protected:
    // A new tile, not yet sized.
    virtual CSectorMapTile* newTile();

private:
    void listTile(int32_t column, int32_t row);
    static void unite(CViewRect& dirty, const CViewRect& rect);
    static void addView(CSectorMapTile& tile, CView* view);
    static bool removeView(CSectorMapTile& tile, CView* view);
    static bool hasEntry(const CSectorMapTile& tile, const CView* view);
    void clearGrid();

    CArray<TilePos> m_drawnTiles;
    bool m_isRebuilding = false;
    int32_t m_tilesX = 0;
    int32_t m_tilesY = 0;
    CArray<TilePos> m_dirtyTiles;
    CArray<CSectorMapTile*> m_tiles;
};

} // namespace zyn
