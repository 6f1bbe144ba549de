/*
 * Turns a render pass into pixels for a tiled window. Areas queued for repaint are mapped to grid
 * tiles, the dirty tiles are redrawn with the help of a per-tile cache, and the redrawn ones are
 * invalidated so that a later paint can copy them to the window. The grid's lists of dirty and
 * drawn tiles carry the state between these steps, and a pass that reaches its end empties both.
 * Painting draws no views, it only blits tiles. The idle and timer handlers both lead to the pass,
 * and opposite tests decide which of them runs it.
 */
#include "UI/CWindowRenderer.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Platform/CTickCount.h"
#include "Platform/CWindowGeometry.h"
#include "Platform/CWindowPaint.h"
#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"
#include "UI/CUIClock.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// kTileSize itself is a valid result, because dirtyPixels uses it as an exclusive right or bottom
// edge.
int32_t clampToTile(int32_t value)
{
    return value < 0 ? 0 : (value > CSectorMap::kTileSize ? CSectorMap::kTileSize : value);
}

// The tile's pixels a dirty rectangle touches: outwards to whole pixels,
// and never less than floor of the origin plus floor of the size plus one,
// so that fractional edges are covered.
CPixelRect dirtyPixels(const CViewRect& d, const CSectorMap::TilePos& p)
{
    // Bounded before the cast, since converting a double beyond the int32_t range is undefined.
    const auto within = [](double v) { return v < -65536.0 ? -65536.0 : (v > 65536.0 ? 65536.0 : v); };
    const int32_t x0 = int32_t(std::floor(within(d.x))) - CSectorMap::kTileSize * p.column;
    const int32_t y0 = int32_t(std::floor(within(d.y))) - CSectorMap::kTileSize * p.row;
    // In column 0, x 10.6 with width 0.8 gives 10 + 0 + 1 = 11 by floors but 12 by the ceiling, so
    // 12 wins. With x 10 and width 5 the floors win with 16, one pixel more than the ceiling.
    const int32_t x1 = std::max(x0 + int32_t(std::floor(within(d.width))) + 1,
                                int32_t(std::ceil(within(d.x + d.width))) - CSectorMap::kTileSize * p.column);
    const int32_t y1 = std::max(y0 + int32_t(std::floor(within(d.height))) + 1,
                                int32_t(std::ceil(within(d.y + d.height))) - CSectorMap::kTileSize * p.row);
    // Edges are clamped rather than sizes, so the part on other tiles drops out: edges -20 and 30
    // become x 0 and width 30. A rectangle wholly to one side ends with width 0.
    CPixelRect clip{clampToTile(x0), clampToTile(y0), 0, 0};
    clip.width = clampToTile(x1) - clip.x;
    clip.height = clampToTile(y1) - clip.y;
    return clip;
}

// The negated comparison also catches NaN, which becomes -32768 instead of reaching lround. Halves
// round away from zero, so 10.5 gives 11.
int32_t passPixels(double value)
{
    if (!(value > -32768.0))
        return -32768;
    return value > 32767.0 ? 32767 : int32_t(std::lround(value));
}

} // namespace

// Without a content view or grid, or while the grid is rebuilding, the pass ends without error
// after the event, clock and mouse steps and leaves the tile lists as they are.
CError* CWindowRenderer::renderPass()
{
    ++m_frameNumber;
    if (CError* error = sendEvent("render"))
        return CError::add(error, ZYN_HERE, getFullName());
    // Listeners of "render" still saw the previous frame's clock.
    CUIClock::advance64(CTickCount::now64());
    if (CWindowSharedData* shared = m_sharedData.get()) {
        // Copied after "render", so its listeners can still compare the position with the one kept
        // by the previous copy.
        CHIDInfo& hid = shared->hidInfo();
        hid.lastX = hid.x;
        hid.lastY = hid.y;
    }
    CSectorMap* grid = m_contentView ? m_contentView->sectorMap() : nullptr;
    if (!grid || grid->isRebuilding())
        return nullptr;
    // A pass inside another pass of this window, between its drawing and its
    // invalidation, only draws.
    if (grid->drawnTiles().isEmpty()) {
        if (CError* error = m_contentView->area()->updateLayout()) {
            error = CError::add(error, ZYN_HERE, getFullName());
            return CError::add(error, ZYN_HERE, getFullName());
        }
        // Must follow the layout, because it reads the clip rectangles of the areas.
        markRepaintedViews(*grid);
    }
    drawDirtyTiles(*grid);

    // Bounds deferred by applyWindowBounds are applied once the tiles are drawn. Without a window
    // handle the flag stays set for a later pass.
    if (!m_isChildWindow && m_isBoundsPending && m_windowHandle) {
        // Cleared before the call, so a pass entered from within it does not apply the bounds
        // again.
        m_isBoundsPending = false;
        const CViewRect& size = m_contentView->area()->totalRect();
        CWindowGeometry::setBounds(m_windowHandle, passPixels(m_windowX), passPixels(m_windowY),
                                   passPixels(size.width), passPixels(size.height),
                                   CWindowGeometry::kNoZOrder | CWindowGeometry::kNoActivate |
                                       CWindowGeometry::kNoCopyBits | CWindowGeometry::kNoOwnerZOrder |
                                       CWindowGeometry::kNoSendChanging);
    }
    // Without a window there is nothing to invalidate: an invalidation of no
    // window would repaint the whole desktop.
    if (m_windowHandle) {
        for (const CSectorMap::TilePos& p : grid->drawnTiles()) {
            const CScreenRect rect{CSectorMap::kTileSize * p.column, CSectorMap::kTileSize * p.row,
                                   CSectorMap::kTileSize * (p.column + 1), CSectorMap::kTileSize * (p.row + 1)};
            CWindowPaint::invalidate(m_windowHandle, &rect);
        }
    }
    // A list left filled here would make every later pass take itself for a nested one and skip
    // layout and marking.
    grid->drawnTiles().clear();
    grid->dirtyTiles().clear();
    return nullptr;
}

// Moves the repaint requests from the value graph to the grid. A list that was taken must be
// handed back with releaseList.
void CWindowRenderer::markRepaintedViews(CSectorMap& grid)
{
    CValueGraph* graph = m_contentView->area()->graph();
    CValueGraph::AreaList* areas = graph ? graph->takeList(CValueGraph::kToRepaint) : nullptr;
    if (!areas)
        return;
    for (CViewArea* area : *areas) {
        auto* view = area ? dynamic_cast<CView*>(area->owner()) : nullptr;
        if (!view)
            continue;
        // A view that is queued but names no rectangle gives no hint where it changed, so its
        // whole clip rectangle is marked.
        if (view->isWholeDirty() || view->dirtyRects().isEmpty()) {
            grid.markViewDirty(area->clipRect(), view);
        } else {
            for (const CViewRect* rect : view->dirtyRects())
                grid.markViewDirty(*rect, view);
        }
        view->clearDirty();
    }
    graph->releaseList(areas);
}

// The cache holds the static views below the first dynamic one, or the whole tile if none is
// dynamic. Take static A, dynamic B and static C from the bottom up: with a valid, unstale cache A
// is restored by copying, then B and C are drawn. With an invalid one A is drawn and saved before
// B and C follow.
void CWindowRenderer::drawDirtyTiles(CSectorMap& grid)
{
    const auto inGrid = [&grid](const CSectorMap::TilePos& p) {
        return p.column >= 0 && p.row >= 0 && p.column < grid.tilesX() && p.row < grid.tilesY();
    };
    for (const CSectorMap::TilePos& p : grid.dirtyTiles()) {
        CSectorMapTile* tile = inGrid(p) ? grid.tile(p.column, p.row) : nullptr;
        if (!tile)
            continue;
        // A position listed twice is still drawn once: its list is rebuilt here, and the second
        // walk empties it after the first drawing.
        tile->drawList.clear();
        for (auto* entry = tile->views.begin(); entry; entry = tile->views.next(entry))
            for (CView* view : entry->value)
                if (view->isShown() && view->isDrawable(int32_t(m_frameNumber)))
                    tile->drawList.add(view);
    }
    for (const CSectorMap::TilePos& p : grid.dirtyTiles()) {
        CSectorMapTile* tile = inGrid(p) ? grid.tile(p.column, p.row) : nullptr;
        // A dirty tile without drawable views keeps its pixels and its dirty
        // rectangle.
        if (!tile || tile->drawList.isEmpty())
            continue;
        // The full tile stays the clip while the cache is invalid, because the cache is then
        // refilled as a whole.
        CPixelRect clip{0, 0, CSectorMap::kTileSize, CSectorMap::kTileSize};
        // A valid cache stale within the dirty rectangle: the tile still
        // holds the last frame, so every view drawn over that rectangle gives
        // the pixels of a whole redraw there, and the cache takes them.
        const bool mending = tile->isCacheValid && tile->isCacheStaleInDirtyRect;
        bool skipping = false;
        if (tile->isCacheValid) {
            clip = dirtyPixels(tile->dirtyRect, p);
            if (!mending) {
                CError::logAndDelete(tile->copyFrom(tile->cache, clip));
                skipping = true;
            }
        }
        // Drawn from the bottom view up, and the window's rounded corners let
        // what the tile held show through: it is cleared first, so every
        // redraw gives the same pixels and none come from unset memory.
        if (mending || !tile->isCacheValid)
            tile->clearRect(clip);
        // Starts as true when there is nothing to mend, which turns off both partial copies into
        // the cache.
        bool isCacheMended = !mending;
        for (CView* view : tile->drawList) {
            if (view->isDynamic()) {
                // From the first dynamic view on everything is drawn, since static views above it
                // cover pixels that may have changed.
                skipping = false;
                // The cache must be saved before this view draws, or its changing pixels would be
                // kept as static ones.
                if (!isCacheMended) {
                    CError::logAndDelete(tile->cache.copyFrom(*tile, clip));
                    isCacheMended = true;
                }
                if (!tile->isCacheValid) {
                    CError::logAndDelete(tile->cache.copyAllFrom(*tile));
                    tile->isCacheValid = true;
                }
            } else if (skipping) {
                continue;
            }
            view->drawToTile(*tile, p.column, p.row, clip);
        }
        // No dynamic view came up, so the finished tile is what the cache should hold.
        if (!isCacheMended)
            CError::logAndDelete(tile->cache.copyFrom(*tile, clip));
        tile->isCacheStaleInDirtyRect = false;
        if (!tile->isCacheValid) {
            CError::logAndDelete(tile->cache.copyAllFrom(*tile));
            tile->isCacheValid = true;
        }
        tile->dirtyRect = CViewRect{};
        tile->drawList.clear();
        // renderPass invalidates just the tiles recorded here.
        grid.drawnTiles().add(p);
        ++m_drawnTileTotal;
    }
}

// Without global settings the last value read stays in force.
bool CWindowRenderer::isBuiltinRefresh()
{
    if (const CGlobalSettings* settings = m_globalSettings.get())
        m_isBuiltinRefresh = settings->isBuiltinRefresh();
    return m_isBuiltinRefresh;
}

void CWindowRenderer::onEditorIdle()
{
    if (m_isPluginWindow && m_isMainWindow && isBuiltinRefresh())
        CError::logAndDelete(renderPass());
}

// Steps aside under exactly the conditions in which onEditorIdle renders, so a main plugin window
// with built-in refresh is not rendered by both.
CError* CWindowRenderer::onRenderTimer()
{
    if (m_isMainWindow && m_isPluginWindow && isBuiltinRefresh())
        return nullptr;
    if (CError* error = renderPass())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowRenderer::onPaint(CAttrMap& event)
{
    CSectorMap* grid = m_contentView ? m_contentView->sectorMap() : nullptr;
    if (!grid || grid->isRebuilding() || !m_paintDC)
        return nullptr;
    const CViewRect rect{event.findOrInsertCStr("x")->value.toDouble(), event.findOrInsertCStr("y")->value.toDouble(),
                         event.findOrInsertCStr("width")->value.toDouble(),
                         event.findOrInsertCStr("height")->value.toDouble()};
    // Each last index starts below its first, so the loops do nothing unless tileRange sets a
    // range.
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    grid->tileRange(rect, firstColumn, lastColumn, firstRow, lastRow);
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
        for (int32_t row = firstRow; row <= lastRow; ++row)
            if (const CSectorMapTile* tile = grid->tile(column, row))
                tile->blit(m_paintDC, CSectorMap::kTileSize * column, CSectorMap::kTileSize * row);
    return nullptr;
}

} // namespace zyn
