// Drawing a view into one render tile.
#include "UI/CView.h"

#include "Other/CBrush.h"
#include "UI/CLinearBitmap.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

enum Scratch : int32_t { kOpacityLayer = 0, kOldStateLayer = 1, kNewStateLayer = 2 };

// Below this weight a side of a cross-fade is not drawn.
constexpr double kMinWeight = 0.01;

// Copies the rectangle of the source into the layer; false when the layer
// cannot take the source's size.
bool copyInto(CLinearBitmap* layer, const CLinearBitmap& source, const CPixelRect& rect)
{
    if (!layer)
        return false;
    if (CError* error = layer->copyFrom(source, rect)) {
        CError::logAndDelete(error);
        return false;
    }
    return true;
}

bool intersect(const CPixelRect& a, const CPixelRect& b, CPixelRect& out)
{
    const int32_t left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    const int32_t top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
    out = CPixelRect{left, top, right - left, bottom - top};
    return out.width > 0 && out.height > 0;
}

// The pixels of a window rectangle inside a tile whose top-left corner is at
// the origin, rounded outwards so that no partly covered pixel is lost, and
// kept within the tile's coordinate range.
CPixelRect tilePixels(const CViewRect& rect, int32_t originX, int32_t originY)
{
    const auto within = [](double v) { return v < -65536.0 ? -65536.0 : (v > 65536.0 ? 65536.0 : v); };
    const int32_t left = int32_t(std::floor(within(rect.x - originX)));
    const int32_t top = int32_t(std::floor(within(rect.y - originY)));
    const int32_t right = int32_t(std::ceil(within(rect.x + rect.width - originX)));
    const int32_t bottom = int32_t(std::ceil(within(rect.y + rect.height - originY)));
    return CPixelRect{left, top, right - left, bottom - top};
}

} // namespace

void CView::selectColorVariant(const CString& variant)
{
    if (m_isColorShared || !m_colorSet)
        return;
    m_colorSet->selectState(variant);
}

void CView::drawToTile(CLinearBitmap& tile, int32_t column, int32_t row, const CPixelRect& clip)
{
    if (!area())
        return;
    const CViewRect& visible = area()->clipRect();
    if (visible.width <= 0.1 || visible.height <= 0.1 || effectiveOpacity() < 0.001)
        return;
    m_drawSurface = &tile;
    m_tileColumn = column;
    m_tileRow = row;
    m_tileOriginX = column * m_tileWidth;
    m_tileOriginY = row * m_tileHeight;
    // The view draws, and its layers are copied and blended, over its
    // visible part in this tile only: a small half-opaque view must not cost
    // a layer of the whole tile.
    CPixelRect region;
    if (!intersect(clip, tilePixels(visible, m_tileOriginX, m_tileOriginY), region))
        return;
    m_tileClip = region;

    // Without scratch layers (no window shared data) the view draws straight
    // into the tile.
    const bool layered = effectiveOpacity() < 0.999 && copyInto(m_scratch[kOpacityLayer], tile, region);
    if (layered)
        m_drawSurface = m_scratch[kOpacityLayer];
    CLinearBitmap* surface = m_drawSurface;
    m_drawDisabled = isDisabledInTree();

    if (!isMorphing()) {
        m_drawImageRange = shownAppearance().imageRange;
        selectColorVariant(shownAppearance().colorState);
        draw();
    } else {
        const double m = morphPosition();
        const bool canFade = m_scratch[kOldStateLayer] && m_scratch[kNewStateLayer];
        if (canFade && copyInto(m_scratch[kOldStateLayer], *surface, region)) {
            m_drawSurface = m_scratch[kOldStateLayer];
            m_drawImageRange = shownAppearance().imageRange;
            if (1.0 - m > kMinWeight) {
                selectColorVariant(shownAppearance().colorState);
                draw();
                surface->blendFrom(*m_scratch[kOldStateLayer], 1.0 - m, region);
            }
            if (copyInto(m_scratch[kNewStateLayer], *surface, region)) {
                m_drawSurface = m_scratch[kNewStateLayer];
                m_drawImageRange = morphTarget().imageRange;
                if (m > kMinWeight) {
                    selectColorVariant(morphTarget().colorState);
                    draw();
                    surface->blendFrom(*m_scratch[kNewStateLayer], m, region);
                }
            }
        } else {
            // No layers to fade through: the nearer look is drawn alone.
            const CStateAppearance& look = m < 0.5 ? shownAppearance() : morphTarget();
            m_drawImageRange = look.imageRange;
            selectColorVariant(look.colorState);
            draw();
        }
        m_drawSurface = surface;
    }

    if (m_debugArea && m_lastStandardSlot < m_slots.count()) {
        CPixelRect piece, marked;
        if (m_slots[m_lastStandardSlot]->pieceAt(column, row, piece) && intersect(piece, region, marked))
            m_drawSurface->xorRect(marked, 255, 255, 255, 64);
    }
    if (layered)
        tile.blendFrom(*m_scratch[kOpacityLayer], effectiveOpacity(), region);
}

bool CView::isDrawable(int32_t frame)
{
    if (frame > lastFrameAsked()) {
        setLastFrameAsked(frame);
        m_cachedDrawable = checkDrawable(frame);
    }
    return m_cachedDrawable;
}

void CView::drawBrushPolyline(const double* points, int32_t count, double opacity, const CColor& color,
                              int32_t rampPos)
{
    if (!m_brush || !points || count <= 0 || !m_drawSurface || m_lastStandardSlot >= m_slots.count())
        return;
    CPixelRect piece, region;
    if (!m_slots[m_lastStandardSlot]->pieceAt(m_tileColumn, m_tileRow, piece) || !intersect(piece, m_tileClip, region))
        return;
    m_drawSurface->drawPolyline(points, count, -m_tileOriginX, -m_tileOriginY, *m_brush, region, color, rampPos,
                                opacity * effectiveDrawOpacity());
}

} // namespace zyn
