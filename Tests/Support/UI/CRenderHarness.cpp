#include "Tests/Support/UI/CRenderHarness.h"

#include "Core/CError.h"
#include "UI/CSectorMapTile.h"
#include "UI/CUIClock.h"
#include "UI/CValueGraph.h"
#include "UI/CView.h"
#include "UI/CViewArea.h"

#include <cmath>

namespace zyn {

namespace {

// The error's first line, narrowed; the error is deleted.
std::string harnessMessage(CError* error)
{
    if (!error)
        return std::string();
    CString line = error->lineCount() > 0 ? error->line(0) : CString();
    line.narrow();
    std::string text(line.chars());
    delete error;
    return text;
}

} // namespace

CRenderHarness::CRenderHarness(CView* rootView) : m_root(rootView)
{
}

std::string CRenderHarness::pass(double uiTime)
{
    ++m_frame;
    m_drawn.clear();
    if (CObject* window = m_root->findWindowObject())
        if (CError* error = window->sendEvent("render"))
            return harnessMessage(error);
    CUIClock::set(uiTime);
    CSectorMap* grid = m_root->sectorMap();
    if (grid->isRebuilding())
        return "";
    if (CError* error = m_root->area()->updateLayout())
        return harnessMessage(error);
    // The window follows its root view's size.
    const CViewRect& size = m_root->area()->totalRect();
    if (CError* error = grid->resize(m_root, size.width, size.height))
        return harnessMessage(error);
    drainRepaintList();
    drawTiles();
    return "";
}

void CRenderHarness::drainRepaintList()
{
    CValueGraph* graph = m_root->area()->graph();
    CValueGraph::AreaList* areas = graph->takeList(CValueGraph::kToRepaint);
    if (!areas)
        return;
    for (CViewArea* area : *areas) {
        auto* view = area ? dynamic_cast<CView*>(area->owner()) : nullptr;
        if (!view)
            continue;
        if (view->isWholeDirty() || view->dirtyRects().isEmpty()) {
            m_root->sectorMap()->markViewDirty(area->clipRect(), view);
        } else {
            for (const CViewRect* rect : view->dirtyRects())
                m_root->sectorMap()->markViewDirty(*rect, view);
        }
        view->clearDirty();
    }
    graph->releaseList(areas);
}

void CRenderHarness::drawTiles()
{
    CSectorMap* grid = m_root->sectorMap();
    for (const CSectorMap::TilePos& p : grid->dirtyTiles()) {
        CSectorMapTile* tile = grid->tile(p.column, p.row);
        if (!tile)
            continue;
        tile->drawList.clear();
        for (auto* entry = tile->views.begin(); entry; entry = tile->views.next(entry))
            for (CView* view : entry->value)
                if (view->isShown() && view->isDrawable(m_frame))
                    tile->drawList.add(view);
    }
    for (const CSectorMap::TilePos& p : grid->dirtyTiles()) {
        CSectorMapTile* tile = grid->tile(p.column, p.row);
        if (!tile || tile->drawList.isEmpty())
            continue;
        CPixelRect clip{0, 0, CSectorMap::kTileSize, CSectorMap::kTileSize};
        bool skipping = false;
        if (tile->isCacheValid) {
            const CViewRect& d = tile->dirtyRect;
            int32_t x0 = int32_t(std::floor(d.x)) - CSectorMap::kTileSize * p.column;
            int32_t y0 = int32_t(std::floor(d.y)) - CSectorMap::kTileSize * p.row;
            int32_t x1 = x0 + int32_t(std::floor(d.width)) + 1;
            int32_t y1 = y0 + int32_t(std::floor(d.height)) + 1;
            auto inTile = [](int32_t v) { return v < 0 ? 0 : (v > CSectorMap::kTileSize ? CSectorMap::kTileSize : v); };
            clip = CPixelRect{inTile(x0), inTile(y0), inTile(x1) - inTile(x0), inTile(y1) - inTile(y0)};
            CError::logAndDelete(tile->copyFrom(tile->cache, clip));
            skipping = true;
        }
        for (CView* view : tile->drawList) {
            if (view->isDynamic()) {
                skipping = false;
                if (!tile->isCacheValid) {
                    CError::logAndDelete(tile->cache.copyAllFrom(*tile));
                    tile->isCacheValid = true;
                }
            } else if (skipping) {
                continue;
            }
            view->drawToTile(*tile, p.column, p.row, clip);
        }
        if (!tile->isCacheValid) {
            CError::logAndDelete(tile->cache.copyAllFrom(*tile));
            tile->isCacheValid = true;
        }
        tile->dirtyRect = CViewRect{};
        tile->drawList.clear();
        m_drawn.push_back(p);
    }
    grid->dirtyTiles().clear();
    grid->drawnTiles().clear();
}

std::array<uint8_t, 4> CRenderHarness::pixel(int32_t x, int32_t y) const
{
    const CSectorMapTile* tile = m_root->sectorMap()->tile(x / CSectorMap::kTileSize, y / CSectorMap::kTileSize);
    if (!tile || tile->isEmpty())
        return {0, 0, 0, 0};
    const uint8_t* p = tile->pixel(x % CSectorMap::kTileSize, y % CSectorMap::kTileSize);
    return {p[0], p[1], p[2], p[3]};
}

std::string CRenderHarness::rgb(int32_t x, int32_t y) const
{
    const std::array<uint8_t, 4> p = pixel(x, y);
    return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
}

} // namespace zyn
