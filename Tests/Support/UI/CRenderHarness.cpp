/*
 * Drives a window's renderer one pass at a time and reads back what the pass left in the tiles.
 * The renderer is looked up once, from the root view, and may be null: then a pass returns a
 * message and the frame number reads 0. Pixels come from the root's sector map, so they show the
 * state after the latest pass.
 */
#include "Tests/Support/UI/CRenderHarness.h"

#include "Core/CError.h"
#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"
#include "UI/CUIClock.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"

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

CRenderHarness::CRenderHarness(CView* rootView)
    : m_root(rootView), m_renderer(dynamic_cast<CWindowRenderer*>(rootView->findWindowObject()))
{
}

std::string CRenderHarness::pass(double uiTime)
{
    if (!m_renderer)
        return "no window renderer";
    // The renderer's total runs on across passes, so the difference is this pass's share: 40
    // before and 46 after give 6.
    const uint64_t before = m_renderer->drawnTileTotal();
    CUIClock::hold(uiTime);
    const std::string message = harnessMessage(m_renderer->renderPass());
    CUIClock::release();
    m_drawnTiles = int32_t(m_renderer->drawnTileTotal() - before);
    return message;
}

int32_t CRenderHarness::frame() const
{
    return m_renderer ? int32_t(m_renderer->frameNumber()) : 0;
}

std::array<uint8_t, 4> CRenderHarness::pixel(int32_t x, int32_t y) const
{
    // The quotient picks the tile and the remainder the place inside it.
    const CSectorMapTile* tile = m_root->sectorMap()->tile(x / CSectorMap::kTileSize, y / CSectorMap::kTileSize);
    if (!tile || tile->isEmpty())
        return {0, 0, 0, 0};
    const uint8_t* p = tile->pixel(x % CSectorMap::kTileSize, y % CSectorMap::kTileSize);
    return {p[0], p[1], p[2], p[3]};
}

std::string CRenderHarness::rgb(int32_t x, int32_t y) const
{
    const std::array<uint8_t, 4> p = pixel(x, y);
    // Blue comes first in memory: bytes 10, 20, 30 give "30 20 10".
    return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
}

} // namespace zyn
