// Area updates, colour slots and image drawing of CView.
#include "UI/CView.h"

#include "Core/CTrace.h"
#include "Core/Rounding.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "UI/CLinearBitmap.h"
#include "UI/CSectorMap.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zyn {

namespace {

bool differs(const CViewRect& a, const CViewRect& b)
{
    return !a.isSameAs(b);
}

// Window coordinates to whole pixels, held inside what a bitmap can address.
int32_t toPixel(double v)
{
    // NaN can't be converted to an integer, so it becomes 0. The limit below keeps the result
    // inside 32 bits.
    if (!(v == v))
        return 0;
    return int32_t(roundHalfAway(std::clamp(v, -1e9, 1e9)));
}

} // namespace

// Brings the view in line with a new area: first the slots, then the sector map and the window
// bounds, and last the events, so that handlers see finished slots. The first error ends the
// update, and the steps after it don't run.
CError* CView::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CViewAreaUpdateHandler::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_slots.count() > m_lastStandardSlot) {
        // Slot 0 holds the clip and must be computed first, because the other slots are cut
        // against its result.
        m_slots[0]->setRequested(clip);
        m_slots[0]->setRect();
        m_slots[m_lastStandardSlot]->setRequested(total);
        m_slots[m_lastStandardSlot]->setRect();
        // These slots keep their requested rectangles, which are in window pixels; they are only
        // cut again against the new slot 0.
        for (int32_t i = m_lastStandardSlot + 1; i < m_slots.count(); ++i)
            m_slots[i]->setRect();
    }
    // Needs the old clip as well as the new one, so it must run before m_lastClip is overwritten.
    if (m_rootAsView && m_rootAsView->sectorMap())
        m_rootAsView->sectorMap()->moveView(this, m_lastClip, clip);
    // Compared before the new rectangles are stored; afterwards there would be no difference left
    // to see.
    const bool changed = differs(clip, m_lastClip) || differs(total, m_lastTotal);
    m_lastClip = clip;
    m_lastTotal = total;

    if (!parentView())
        if (CError* error = updateWindowBounds())
            return CError::add(error, ZYN_HERE, getFullName());
    if (changed && m_areaUpdatesRequested)
        if (CError* error = sendEvent("view-area-update"))
            return CError::add(error, ZYN_HERE, getFullName());
    // From here on only scrollable views with an area are concerned. Unlike "view-area-update",
    // the scroller event doesn't depend on whether the area changed.
    if (!isScrollable() || !area())
        return nullptr;

    if (m_isAutoRatio) {
        auto ratioOf = [](double visible, float content) {
            // Content smaller than one pixel counts as fully visible, which also avoids a division
            // by 0. 300 of 400 visible gives 0.75; 397 of 400 gives 0.9925, which is taken as 1.
            double ratio = content < 1.0f ? 1.0 : visible / content;
            ratio = std::clamp(ratio, 0.0, 1.0);
            return ratio > 0.99 ? 1.0 : ratio;
        };
        const double ratioX = ratioOf(area()->clipRect().width, area()->value(CViewArea::kCompactWidth));
        const double ratioY = ratioOf(area()->clipRect().height, area()->value(CViewArea::kCompactHeight));
        const double offsetX = getAttrDouble("offset-x");
        const double offsetY = getAttrDouble("offset-y");
        if (CError* error = setAttrReal("ratio-x", ratioX, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = setAttrReal("ratio-y", ratioY, true))
            return CError::add(error, ZYN_HERE, getFullName());
        // Keeps the visible part from passing the end of the content: with a ratio of 0.75, an
        // offset of 0.4 is pulled back to 0.25. With a ratio of 1, a positive offset becomes 0.
        if (offsetX > 1.0 - ratioX)
            if (CError* error = setAttrReal("offset-x", 1.0 - ratioX, true))
                return CError::add(error, ZYN_HERE, getFullName());
        if (offsetY > 1.0 - ratioY)
            if (CError* error = setAttrReal("offset-y", 1.0 - ratioY, true))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    if (CError* error = sendEvent("update-scroller"))
        return CError::add(CError::add(error, ZYN_HERE, getFullName()), ZYN_HERE, getFullName());
    return nullptr;
}

// --- slot bookkeeping ---

CViewColorSlotRect* CView::addColorSlotRecord()
{
    // The first record has no clip and becomes the clip of all records added later, so slot 0 must
    // be the first one created.
    CViewColorSlotRect* record = new CViewColorSlotRect(m_slots.isEmpty() ? nullptr : m_slots[0]);
    m_slots.add(record);
    return record;
}

int32_t CView::addColorSlot()
{
    addColorSlotRecord();
    return m_slots.count() - 1;
}

const CViewColorSlotRect* CView::colorSlot(int32_t index) const
{
    return index >= 0 && index < m_slots.count() ? m_slots[index] : nullptr;
}

void CView::setColorSlotRect(int32_t index, const CViewRect& rect)
{
    // The slots up to m_lastStandardSlot are set by handleViewAreaUpdate and can't be changed
    // here.
    if (index <= m_lastStandardSlot || index >= m_slots.count())
        return;
    // The rectangle is given relative to the view, while slots hold window pixels: in a view at x
    // 50, x 10 becomes 60. Without an area, the last known total rectangle serves as the origin.
    const CViewRect& total = area() ? area()->totalRect() : m_lastTotal;
    m_slots[index]->setRequested(CViewRect{rect.x + total.x, rect.y + total.y, rect.width, rect.height});
    m_slots[index]->setRect();
}

void CView::clearColorSlotRect(int32_t index)
{
    if (index <= m_lastStandardSlot || index >= m_slots.count())
        return;
    // The record stays in m_slots, so the indexes of later slots don't shift.
    m_slots[index]->setRequested(CViewRect{});
    m_slots[index]->setRect();
}

// Finds the part of a slot that may be painted now: its piece in the current tile, cut to the
// tile's clip. The slot drawing methods and drawImage rely on it, also for m_drawSurface being set
// when it returns true.
bool CView::slotPiece(int32_t index, CPixelRect& piece) const
{
    if (!m_drawSurface || m_tileClip.width == 0 || m_tileClip.height == 0)
        return false;
    if (index < 0 || index >= m_slots.count())
        return false;
    CPixelRect r;
    if (!m_slots[index]->pieceAt(m_tileColumn, m_tileRow, r))
        return false;
    // All values are tile pixels. A piece from 28 to 128 under a clip from 0 to 64 leaves 28 to
    // 64; a piece outside the clip collapses to size 0 and gives false.
    const int32_t cx0 = m_tileClip.x, cx1 = m_tileClip.x + m_tileClip.width;
    const int32_t cy0 = m_tileClip.y, cy1 = m_tileClip.y + m_tileClip.height;
    const int32_t left = std::clamp(r.x, cx0, cx1), right = std::clamp(r.x + r.width, cx0, cx1);
    const int32_t top = std::clamp(r.y, cy0, cy1), bottom = std::clamp(r.y + r.height, cy0, cy1);
    piece = CPixelRect{left, top, right - left, bottom - top};
    return piece.width > 0 && piece.height > 0;
}

// --- slot drawing ---

void CView::paintColorSlot(int32_t index, const CColor* color, int32_t rampPos)
{
    CPixelRect piece;
    if (!slotPiece(index, piece))
        return;
    // The disabled colour replaces whatever was passed, even null. Without a colour set the
    // caller's colour stays, and a null colour paints nothing.
    if (m_drawDisabled && m_colorSet)
        color = m_colorSet->disabledColor();
    if (color)
        m_drawSurface->fillRect(piece, *color, rampPos, effectiveDrawOpacity());
}

void CView::invertColorSlot(int32_t index)
{
    // Neither the disabled state nor the draw opacity plays a part here.
    CPixelRect piece;
    if (slotPiece(index, piece))
        m_drawSurface->xorRect(piece, 255, 255, 255, 64);
}

void CView::drawLayerInColorSlot(const CImageLayer& layer, double x, double y, int32_t index, const CColor* color,
                                 double opacity, bool useTextVariant, bool opaque)
{
    CPixelRect piece;
    if (!slotPiece(index, piece))
        return;
    // useTextVariant matters only while drawing disabled; otherwise the caller's colour is used.
    if (m_drawDisabled && m_colorSet)
        color = useTextVariant ? m_colorSet->disabledTextColor() : m_colorSet->disabledColor();
    // x and y are window coordinates; the tile's origin is subtracted before rounding to get tile
    // pixels.
    if (color)
        m_drawSurface->drawImageLayer(layer, toPixel(x - m_tileOriginX), toPixel(y - m_tileOriginY), piece, *color,
                                      opacity * effectiveDrawOpacity(), opaque);
}

// --- images ---

const CImage* CView::lookUpImage(int32_t imageIndex, bool inRange)
{
    // A non-null result has at least one layer, so callers may use layer(0) without a further
    // check. Null stands for no image set, an index outside the set or an image without layers.
    if (!m_imageSet)
        return nullptr;
    // 64 bits, so that adding the start of the range can't overflow.
    int64_t index = imageIndex;
    if (inRange) {
        // A range set for drawing takes precedence over the view's own range. If the range starts
        // at image 20, index 3 means image 23.
        const CString& name = m_drawImageRange.isEmpty() ? m_imageRangeName : m_drawImageRange;
        if (const CImageSetRange* range = m_imageSet->findRange(name)) {
            index += range->first;
        } else if (!name.isEmpty()) {
            // An unknown range is only traced; the index then counts from the start of the whole
            // set. The name is copied because narrow works on the string itself.
            CString narrowName = name;
            narrowName.narrow();
            CTrace::write(getFullName(), "Range not found <%s>", narrowName.chars());
        }
    }
    if (index < 0 || index >= m_imageSet->imageCount())
        return nullptr;
    const CImage* image = m_imageSet->image(int32_t(index));
    return image && image->layerCount() > 0 ? image : nullptr;
}

const CColor* CView::layerColor(int32_t colorIndex)
{
    if (!m_colorSet)
        return nullptr;
    // While drawing disabled, all layers share one colour, whatever their colour index.
    if (m_drawDisabled)
        return m_colorSet->disabledColor();
    return m_colorSet->getSlotColor(colorIndex);
}

// Draws the image into the part of the slot that lies in the current tile, once or repeated along
// one or both axes. x and y are window coordinates, and for a repeated axis they fix the phase of
// the pattern.
void CView::drawImage(int32_t imageIndex, bool inRange, double x, double y, int32_t slot, double opacity, bool tileX,
                      bool tileY, bool opaque)
{
    const CImage* image = lookUpImage(imageIndex, inRange);
    CPixelRect piece;
    if (!image || !slotPiece(slot, piece))
        return;
    const double amount = opacity * effectiveDrawOpacity();
    // Layers are painted in index order, so later ones lie on top. A layer without a colour is
    // skipped and the rest are still drawn.
    auto drawAt = [&](double px, double py) {
        for (int32_t i = 0; i < image->layerCount(); ++i) {
            const CImageLayer& layer = *image->layer(i);
            if (const CColor* color = layerColor(layer.colorIndex()))
                m_drawSurface->drawImageLayer(layer, toPixel(px - m_tileOriginX), toPixel(py - m_tileOriginY), piece,
                                              *color, amount, opaque);
        }
    };
    if (!tileX && !tileY) {
        drawAt(x, y);
        return;
    }
    // The first layer sets the distance between copies. A distance of 0 would mean a division by 0
    // and a loop that never advances.
    const double stepX = image->layer(0)->width(), stepY = image->layer(0)->height();
    if ((tileX && stepX <= 0) || (tileY && stepY <= 0))
        return;
    auto span = [](bool tiled, double start, double step, double low, double high, double& first, int64_t& count) {
        if (!tiled) {
            first = start;
            count = 1;
            return;
        }
        // Picks the last copy that starts at or before the tile's edge. With start 10, step 50 and
        // a tile from 128 to 256, k0 is 2 and the copies start at 110, 160 and 210. Neighbouring
        // tiles count from the same start, so the pattern continues across them.
        const double k0 = std::floor((low - start) / step);
        first = start + k0 * step;
        count = 0;
        // The limit on count ends the loop even when the step is tiny or too small to change p.
        for (double p = first; p < high && count <= 2 * kTileSize; p += step)
            ++count;
    };
    double firstX = 0, firstY = 0;
    int64_t countX = 0, countY = 0;
    span(tileX, x, stepX, m_tileOriginX, m_tileOriginX + kTileSize, firstX, countX);
    span(tileY, y, stepY, m_tileOriginY, m_tileOriginY + kTileSize, firstY, countY);
    for (int64_t r = 0; r < countY; ++r)
        for (int64_t c = 0; c < countX; ++c)
            drawAt(firstX + double(c) * stepX, firstY + double(r) * stepY);
}

// Computes where to draw an image so that it is aligned in a slot: 0 centres it, 1 puts it at the
// right or bottom, and other values at the left or top. Without an image or slot, x and y keep the
// caller's values, so the caller should set them first.
void CView::getAlignedImageCoords(int32_t imageIndex, bool inRange, int32_t alignH, int32_t alignV, int32_t slot,
                                  int32_t& x, int32_t& y)
{
    if (slot == 0)
        CTrace::write(getFullName(), "getAlignedImageCoords CLIP 0");
    const CImage* image = lookUpImage(imageIndex, inRange);
    const CViewColorSlotRect* record = colorSlot(slot);
    if (!image || !record)
        return;
    // Uses the requested rectangle, not the clipped one, so the image keeps its place when part of
    // the slot is hidden. For a slot at x 10 with width 100 and an image 30 wide, 0 gives 45 and 1
    // gives 80.
    const CViewRect& r = record->requested();
    const double w = image->layer(0)->width(), h = image->layer(0)->height();
    double px = r.x, py = r.y;
    if (alignH == 0)
        px += (r.width - w) * 0.5;
    else if (alignH == 1)
        px += r.width - w;
    if (alignV == 0)
        py += (r.height - h) * 0.5;
    else if (alignV == 1)
        py += r.height - h;
    x = toPixel(px);
    y = toPixel(py);
}

void CView::getImageColor(int32_t imageIndex, bool inRange, const CColor*& color, int32_t& rampPos)
{
    // Set first, so that a missing image or colour set leaves null and 0 rather than old values.
    color = nullptr;
    rampPos = 0;
    const CImage* image = lookUpImage(imageIndex, inRange);
    if (!image || !m_colorSet)
        return;
    color = m_colorSet->getColor(image->layer(0)->colorIndex());
    rampPos = image->layer(0)->fillRampPos();
}

void CView::getImageSize(int32_t imageIndex, bool inRange, double& width, double& height)
{
    width = height = 0.0;
    if (const CImage* image = lookUpImage(imageIndex, inRange)) {
        // Only the first layer counts here; getImageBounds covers all layers with their offsets.
        width = image->layer(0)->width();
        height = image->layer(0)->height();
    }
}

// Gives the smallest rectangle around all layers when the image is drawn at x, y. On false, bounds
// is left untouched.
bool CView::getImageBounds(int32_t imageIndex, bool inRange, double x, double y, CViewRect& bounds)
{
    const CImage* image = lookUpImage(imageIndex, inRange);
    if (!image || image->layerCount() == 0)
        return false;
    // The same rounding as drawImage, in 64 bits: offsets come from files.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (int32_t i = 0; i < image->layerCount(); ++i) {
        const CImageLayer& layer = *image->layer(i);
        const int64_t lx = int64_t(toPixel(x)) + layer.offsetX();
        const int64_t ly = int64_t(toPixel(y)) + layer.offsetY();
        left = std::min(left, lx);
        top = std::min(top, ly);
        // Takes the larger of the stored and the nominal size. With x 100, a layer 20 wide at
        // offset 0 and one 10 wide at offset -5 span 95 to 120, so the width is 25.
        right = std::max(right, lx + std::max(layer.storedWidth(), layer.width()));
        bottom = std::max(bottom, ly + std::max(layer.storedHeight(), layer.height()));
    }
    bounds = CViewRect{double(left), double(top), double(right - left), double(bottom - top)};
    return true;
}

CError* CView::forwardMouseWheel(CAttrMap& attrs)
{
    // The wheel goes to the vertical scroller only; a view without one ignores it and reports no
    // error.
    if (CView* bar = m_scrollerV.get())
        if (CError* error = bar->runEvent("mouse-wheel", attrs))
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
