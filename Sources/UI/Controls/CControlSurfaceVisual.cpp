/*
 * Turns the layers and points into what is seen (plot margins, point labels, slider bars, curve
 * segments, number views and hairlines) and paints them. A change of the view area sets the plot
 * rectangle, from which updatePointViews rebuilds the lists in view or window pixels. That rebuild
 * ends by comparing the new looks with those last shown, to choose between repainting strips and
 * the whole view. checkDrawable carries out pending updates, and draw works from the prepared
 * lists, so these must be rebuilt whenever points or the plot change.
 */
#include "UI/Controls/CControlSurfaceVisual.h"

#include "Audio/CAudioRound.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "Other/CBrushSet.h"
#include "UI/CColorSwatch.h"
#include "UI/CUIParam.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"
#include "UI/Controls/CRuler.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// Image indexes of the two slider sets. Counted from the base, 0 is the knob, 1 the selected knob,
// 2 the start of the track, 3 its clipped middle, 4 its end and 5 the shadow, so a vertical shadow
// is image 105.
constexpr int32_t kVerticalSliderBase = 100;
constexpr int32_t kHorizontalSliderBase = 200;

double clampUnitVisual(double value)
{
    // Written as a negated test so that a value that is no number also gives 0.
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

// Whole pixels from a finite position; a position that is no number sits
// at 0.
int32_t pixelOf(double value)
{
    return std::isfinite(value) ? CAudioRound::toInt32(value) : 0;
}

// Everything of a bar but where its knob stands.
bool isSameBarPlace(const CControlSurfaceSliderBar& a, const CControlSurfaceSliderBar& b)
{
    // pixelPos is the field left out: it follows the knob, while the compared ends and rectangle
    // stay put as the knob travels along the bar.
    return a.baseImage == b.baseImage && a.fillSlot == b.fillSlot && a.point == b.point &&
           a.startPos[0] == b.startPos[0] && a.startPos[1] == b.startPos[1] && a.endPos[0] == b.endPos[0] &&
           a.endPos[1] == b.endPos[1] && a.rect.isSameAs(b.rect);
}

void unite(CViewRect& into, bool& isSet, const CViewRect& rect)
{
    // The first rectangle is taken whole, as uniting it with an empty one at 0 would stretch the
    // result to the origin.
    if (!isSet) {
        into = rect;
        isSet = true;
        return;
    }
    // Right and bottom are worked out before x and y are overwritten. For x 10, width 5 united
    // with x 4, width 3, right is 15, x becomes 4 and the width 11.
    const double right = std::max(into.x + into.width, rect.x + rect.width);
    const double bottom = std::max(into.y + into.height, rect.y + rect.height);
    into.x = std::min(into.x, rect.x);
    into.y = std::min(into.y, rect.y);
    into.width = right - into.x;
    into.height = bottom - into.y;
}

} // namespace

CError* CControlSurfaceVisual::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CControlSurfaceEvents::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    double mx = 0.0;
    double my = 0.0;
    bool useX = false;
    bool useY = false;
    // Half a knob's size is kept free at the plot's edges. Along the knob's travel this holds from
    // the first point on; across it, only when a layer has more than one point. A single vertical
    // layer with one point and a 20 by 30 knob gets margins 0 and 15; with two points, 10 and 15.
    if (m_isSliderMode) {
        for (CControlSurfaceLayerState* state : m_layers) {
            if (state->pointCount > 1) {
                if (state->isVertical)
                    useX = true;
                else
                    useY = true;
            }
            if (state->pointCount < 1)
                continue;
            double w = 0.0;
            double h = 0.0;
            getImageSize(state->isVertical ? kVerticalSliderBase : kHorizontalSliderBase, false, w, h);
            if (w / 2.0 > mx) {
                mx = w / 2.0;
                if (!state->isVertical)
                    useX = true;
            }
            if (h / 2.0 > my) {
                my = h / 2.0;
                if (state->isVertical)
                    useY = true;
            }
        }
    }
    // mx and my hold the largest half sizes by now; an axis that no layer asked for drops back to
    // 0.
    if (!useX)
        mx = 0.0;
    if (!useY)
        my = 0.0;
    const double width = viewWidth() - 2.0 * mx;
    const double height = viewHeight() - 2.0 * my;
    // The floor of 0.001 keeps the plot's size above zero in a view smaller than its margins.
    const double plot[4] = {mx, my, width > 0.001 ? width : 0.001, height > 0.001 ? height : 0.001};
    const bool changed = std::fabs(plot[0] - m_graphMarginX) > kEpsilon ||
                         std::fabs(plot[1] - m_graphMarginY) > kEpsilon ||
                         std::fabs(plot[2] - m_graphWidth) > kEpsilon || std::fabs(plot[3] - m_graphHeight) > kEpsilon;
    m_graphMarginX = plot[0];
    m_graphMarginY = plot[1];
    m_graphWidth = plot[2];
    m_graphHeight = plot[3];
    // Ruler ends depend on the plot rectangle alone, so they are set again only when it changed by
    // more than the tolerance.
    if (changed)
        updateRulerRanges();
    // The point views come first: the hairlines are matched to the slider bars built there.
    if (CError* error = updatePointViews())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateHairlines())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// A ruler's last pixel is margin + size - 1: margin 15 and height 270 give 15 to 284. In x this is
// also where updatePointViews puts a point at 1.
void CControlSurfaceVisual::updateRulerRanges()
{
    for (CTarget<CRuler*>* target : m_rulers) {
        CRuler* ruler = target->get();
        if (!ruler)
            continue;
        // Top to bottom, left to right: the rulers beside a slider plot
        // show one title per band, the first over the first band.
        if (ruler->isVertical())
            ruler->setExplicitEnds(m_graphMarginY, m_graphMarginY + m_graphHeight - 1.0);
        else
            ruler->setExplicitEnds(m_graphMarginX, m_graphMarginX + m_graphWidth - 1.0);
    }
}

CString CControlSurfaceVisual::getPointNumberText(int32_t layer, int32_t point) const
{
    for (auto* node = m_tempPoint.groupElements.begin(); node; node = m_tempPoint.groupElements.next(node))
        if (node->value.layer == layer && node->value.point == point)
            return CString();
    const CControlSurfaceLayerState* state = layerAt(layer);
    // The count and the list are checked separately, as getPoint grows the list on demand and it
    // can be shorter than pointCount.
    if (!state || point < 0 || point >= state->pointCount || point >= state->points.count())
        return CString();
    // The first bound parameter, in the order x, y, xy, tells the group; without one there is no
    // number.
    const CUIParam* param = state->uiParamX ? state->uiParamX : (state->uiParamY ? state->uiParamY : state->uiParamXY);
    if (!param || param->groupIndex() < 0 || param->groupIndex() >= m_maxPointNumberShownGroups ||
        point >= m_maxPointNumberShown)
        return CString();
    // A number is one character counted up from numBase: with '1', point 2 gives '3'. Only the low
    // byte is kept, and 0 is refused because it would end the text at once.
    const int32_t code = (state->points[point].numBase + point) & 0xFF;
    if (code == 0)
        return CString();
    const char text[2] = {char(code), '\0'};
    CString number(text);
    return number;
}

CError* CControlSurfaceVisual::updatePointNumbers()
{
    if (m_maxPointNumberShown <= 0)
        return nullptr;
    // Views are created up to the number of labels and then kept; surplus ones are hidden below,
    // not destroyed.
    while (m_pointNumberViews.count() < m_pointLabels.count()) {
        CView* view = nullptr;
        if (CError* error =
                createChild(view, getAttrString("point-num-tag"), CString("point-num"), false, nullptr, nullptr)) {
            // A failed create can still hand back a view, which is destroyed here as no target
            // refers to it yet.
            if (view)
                CObject::destroyTree(view);
            return CError::add(error, ZYN_HERE, getFullName());
        }
        auto* target = new CTarget<CView*>();
        target->init(this, view->getFullName());
        m_pointNumberViews.add(target);
    }
    const double scale = uiScale();
    for (int32_t i = 0; i < m_pointNumberViews.count(); ++i) {
        CView* view = m_pointNumberViews[i]->getChecked();
        if (!view)
            continue;
        CString text;
        if (i < m_pointLabels.count())
            text = getPointNumberText(m_pointLabels[i]->layer, m_pointLabels[i]->point);
        // Views beyond the labels also leave here, so further down i is a valid label index.
        if (text.isEmpty()) {
            if (CError* error = view->setAttrInt(CString("is-hidden"), 1, true))
                return CError::add(error, ZYN_HERE, getFullName());
            continue;
        }
        // The title is set before the view is unhidden, so it does not appear with the number it
        // last held.
        if (CError* error = view->storeAttr(CString("title"), text, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = view->setAttrInt(CString("is-hidden"), 0, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CViewArea* a = view->area()) {
            // The offset of 10 grows with the scale: at scale 2 a label at x 100 puts the left
            // edge at 80.
            a->setOuterBorderLeft(m_pointLabels[i]->x - 10.0 * scale);
            a->setOuterBorderTop(m_pointLabels[i]->y - 10.0 * scale);
        }
    }
    return nullptr;
}

CError* CControlSurfaceVisual::updateHairlines()
{
    // Only a surface that asks for hairlines has their template.
    if (!m_isSliderMode || !m_isShowHairlines)
        return nullptr;
    // n counts the bars and m the hairline views; the first loop adds missing views and the second
    // removes surplus ones.
    const int32_t n = m_sliderBarCount;
    const int32_t m = m_sliderHairlines.count();
    // The scale is a divisor below, so a value of zero or less is replaced by 1.
    const double scale = uiScale() > 0.0 ? uiScale() : 1.0;
    for (int32_t i = m; i < n; ++i) {
        CAttrMap attrs;
        attrs.findOrInsertCStr("min-max")->value.setFromText(getAttrString("min-max"));
        // The bar's width is in view pixels and the attribute takes it without the scale: 60
        // pixels at scale 2 give 30.
        attrs.findOrInsertCStr("width")->value.setDouble(m_sliderBars[i].rect.width / scale);
        CView* view = nullptr;
        if (CError* error =
                createChild(view, getAttrString("hairlines-tag"), CString("hairlines"), false, &attrs, nullptr)) {
            if (view)
                CObject::destroyTree(view);
            return CError::add(error, ZYN_HERE, getFullName());
        }
        auto* target = new CTarget<CView*>();
        target->init(this, view->getFullName());
        m_sliderHairlines.add(target);
        // Both rulers join m_rulers so that updateRulerRanges sets their ends too.
        for (const char* suffix : {".ruler1", ".ruler2"}) {
            auto* ruler = new CTarget<CRuler*>();
            CString path = view->getFullName();
            path.append(CString(suffix));
            ruler->init(this, path);
            m_rulers.add(ruler);
        }
    }
    // Backwards, so that a removal does not shift the entries still to be visited. m_rulers is
    // shared by all hairlines, so the two rulers of this view are picked out by their paths.
    for (int32_t i = m - 1; i >= n; --i) {
        const CString name = m_sliderHairlines[i]->currentPath();
        for (int32_t r = m_rulers.count() - 1; r >= 0; --r) {
            const CString path = m_rulers[r]->currentPath();
            CString first = name;
            first.append(CString(".ruler1"));
            CString second = name;
            second.append(CString(".ruler2"));
            if (path == first || path == second)
                m_rulers.removeAt(r);
        }
        if (CView* view = m_sliderHairlines[i]->get())
            view->postReleaseToParent();
        m_sliderHairlines.removeAt(i);
    }
    // New rulers have no ends yet, and handleViewAreaUpdate sets them only when the plot changed.
    if (n != m)
        updateRulerRanges();
    double ox = 0.0;
    double oy = 0.0;
    areaOrigin(ox, oy);
    for (int32_t i = 0; i < n && i < m_sliderHairlines.count(); ++i) {
        CView* view = m_sliderHairlines[i]->getChecked();
        if (!view || !view->area())
            continue;
        // pixelPos is in window pixels, so the area's origin is taken off. Pixel 150, origin 40
        // and width 20 give a left edge of 99.5.
        view->area()->setOuterBorderLeft(m_sliderBars[i].pixelPos[0] - 0.5 - ox - m_sliderBars[i].rect.width / 2.0);
    }
    return nullptr;
}

CError* CControlSurfaceVisual::updatePointViews()
{
    // Kept to tell at the end whether the number of bars changed. The bar array is not shortened:
    // m_sliderBarCount says how many entries are in use, and the others keep their colour slots
    // for later.
    const int32_t oldBarCount = m_sliderBarCount;
    m_sliderBarCount = 0;
    m_pointLabels.clear();
    m_segments.clear();
    double ox = 0.0;
    double oy = 0.0;
    areaOrigin(ox, oy);
    // From the last layer to the first: drawPoints follows the list order, so the points of layer
    // 0 end up on top.
    for (int32_t l = m_layers.count() - 1; l >= 0; --l) {
        CControlSurfaceLayerState* state = m_layers[l];
        CColorSwatch* swatch = state->colorSwatch.get();
        if (!swatch)
            swatch = m_colorSwatch.get();
        // The visibility is tested after this, so a hidden layer without any swatch also stops the
        // rebuild.
        if (!swatch)
            return CError::add(nullptr, ZYN_HERE, getFullName(), CString("Unable to locate color swatch"));
        if (!state->isVisible)
            continue;
        for (int32_t order = 0; order < state->pointOrder.count(); ++order) {
            const int32_t index = state->pointOrder[order];
            // A copy, because getPoint can grow the list: the call for the next point further down
            // could leave a reference dangling.
            const CControlSurfacePoint p = state->getPoint(index);
            // Each kind has its own ten images, so an anchor (kind 3) starts at 30. In slider mode
            // the layer's direction picks the image instead.
            int32_t t = p.kind * 10;
            if (m_isSliderMode) {
                t = state->isVertical ? kVerticalSliderBase : kHorizontalSliderBase;
                // One flag for the whole surface: the value set by the last point visited stays.
                m_isSliderAxisVertical = state->isVertical;
            }
            double w = 0.0;
            double h = 0.0;
            getImageSize(t, false, w, h);
            // The label's box is smaller than the image: a 20 by 20 point image gives 17 by 17,
            // while a slider knob shrinks only across its travel.
            if (m_isSliderMode) {
                if (state->isVertical)
                    w *= 0.65;
                else
                    h *= 0.65;
            } else {
                w *= 0.85;
                h *= 0.85;
            }
            auto* label = new CControlSurfacePointLabel();
            m_pointLabels.add(label);
            // The tolerance keeps a tiny rounding error at 0 or 1 from counting as out of range.
            label->isInRange = p.x > -0.00001 && p.y > -0.00001 && p.x < 1.00001 && p.y < 1.00001;
            // A point out of range is placed at the nearest edge. y counts from the bottom and
            // pixels from the top, so with margin 0 and height 100 a y of 0.25 lands at 75.
            double cx = clampUnitVisual(p.x) * (m_graphWidth - 1.0) + m_graphMarginX;
            double cy = (1.0 - clampUnitVisual(p.y)) * m_graphHeight + m_graphMarginY;
            if (p.kind == CControlSurfacePoint::kKindAnchor) {
                label->isAnchor = true;
                // An anchor with a fixed y ignores its value and sits 15 scaled pixels above the
                // plot's bottom.
                if (p.isFixedY)
                    cy = m_graphMarginY + m_graphHeight - 15.0 * uiScale();
            }
            label->x = roundHalfAway(cx * 10.0) / 10.0;
            label->y = roundHalfAway(cy * 10.0) / 10.0;
            label->colorName = swatch->colorName(p.color);
            // A filter mode of 0 shows the point in the swatch's colour 0, whatever its own colour
            // is.
            if (state->uiParamFilterMode &&
                std::fabs(state->uiParamFilterMode->getPlainValue(index, -1).v[0]) <= kEpsilon)
                label->colorName = swatch->colorName(0);
            label->pixelX = pixelOf(ox + label->x);
            label->pixelY = pixelOf(oy + label->y);
            // Four images per kind cover positions between pixels: 1 is added for a half pixel in
            // x and 2 for one in y. With origin 0, x 10.4 and x 10.6 both give pixel 10 and the
            // image after the base. Sliders use these indexes for other parts and stay on whole
            // pixels.
            if (!m_isSliderMode) {
                const double dx = label->pixelX - label->x - ox;
                if (dx > 0.25) {
                    label->pixelX -= 1;
                    t += 1;
                } else if (dx < -0.25) {
                    t += 1;
                }
                const double dy = label->pixelY - label->y - oy;
                if (dy > 0.25) {
                    label->pixelY -= 1;
                    t += 2;
                } else if (dy < -0.25) {
                    t += 2;
                }
            }
            // Bars are made for editable layers alone; the points of other layers get just a
            // label.
            if (m_isSliderMode && state->isEditable) {
                // The array grows before the reference is taken, as adding could move its entries.
                if (m_sliderBarCount >= m_sliderBars.count())
                    m_sliderBars.add(CControlSurfaceSliderBar());
                CControlSurfaceSliderBar& bar = m_sliderBars[m_sliderBarCount];
                bar.point = {l, index};
                bar.pixelPos[0] = label->pixelX;
                bar.pixelPos[1] = label->pixelY;
                double w4 = 0.0;
                double h4 = 0.0;
                double w2 = 0.0;
                double h2 = 0.0;
                getImageSize(t + 4, false, w4, h4);
                getImageSize(t + 2, false, w2, h2);
                // The rectangle spans the plot along the travel and has the size of the start
                // image across it.
                if (state->isVertical)
                    bar.rect = CViewRect{label->x - w2 / 2.0, m_graphMarginY, w2, m_graphHeight};
                else
                    bar.rect = CViewRect{m_graphMarginX, label->y - h2 / 2.0, m_graphWidth, h2};
                bar.baseImage = t;
                // Both ends begin at the knob; the branch below replaces the coordinate along the
                // travel, so across it they stay in line with the knob.
                bar.endPos[0] = bar.startPos[0] = label->pixelX;
                bar.endPos[1] = bar.startPos[1] = label->pixelY;
                CViewRect track;
                if (state->isVertical) {
                    bar.endPos[1] = pixelOf(oy + m_graphMarginY + m_graphHeight);
                    bar.startPos[1] = pixelOf(oy + m_graphMarginY);
                    // The track begins half a start image inside the plot and stops half an end
                    // image before its far edge. With margin 15, height 270, h2 10 and h4 14 it
                    // starts at 20 and is 258 high, ending at 278, which is 7 above the edge at
                    // 285.
                    track = CViewRect{0.0, m_graphMarginY + h2 / 2.0, viewWidth(), m_graphHeight - (h4 + h2) / 2.0};
                } else {
                    bar.endPos[0] = pixelOf(ox + m_graphMarginX + m_graphWidth);
                    bar.startPos[0] = pixelOf(ox + m_graphMarginX);
                    track = CViewRect{m_graphMarginX + w2 / 2.0, 0.0, m_graphWidth - (w4 + w2) / 2.0, viewHeight()};
                }
                // A reused bar keeps its slot, so a rebuild does not add a new one each time.
                if (bar.fillSlot < 0)
                    bar.fillSlot = addColorSlot();
                setColorSlotRect(bar.fillSlot, track);
                ++m_sliderBarCount;
            }
            label->imageIndex = t;
            label->layer = l;
            label->point = index;
            label->box = CViewRect{label->x - w / 2.0, label->y - h / 2.0, w, h};
            // Each point but the last in the order starts a segment to its successor, so five
            // points give four segments.
            if (state->isDragSegments && order + 1 < state->pointOrder.count()) {
                const int32_t next = state->pointOrder[order + 1];
                const CControlSurfacePoint q = state->getPoint(next);
                auto* segment = new CControlSurfaceSegment();
                if (CViewColorSet* colors = colorSet())
                    if (const CColor* color = colors->getColor(state->isEditable ? 2 : 3))
                        segment->color = *color;
                segment->from = {l, index};
                segment->to = {l, next};
                // Unlike the labels, the ends are not clamped, so a segment to a point out of
                // range keeps its slope instead of bending at the edge.
                segment->ends[0] = p.x * (m_graphWidth - 1.0) + ox + m_graphMarginX;
                segment->ends[1] = (1.0 - p.y) * m_graphHeight + oy + m_graphMarginY;
                segment->ends[2] = q.x * (m_graphWidth - 1.0) + ox + m_graphMarginX;
                segment->ends[3] = (1.0 - q.y) * m_graphHeight + oy + m_graphMarginY;
                m_segments.add(segment);
            }
        }
    }
    // The labels must be complete here, as the number views follow them index by index.
    if (CError* error = updatePointNumbers())
        return CError::add(error, ZYN_HERE, getFullName());
    // Sent only once the bars are in place, so a receiver finds the new set.
    if (m_sliderBarCount != oldBarCount)
        if (CError* error = sendEvent(CString("slider-count-changed")))
            return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    // Last, as it compares the finished labels and bars with those shown before.
    takeShownLooks();
    return nullptr;
}

CControlSurfacePointLook CControlSurfaceVisual::pointLook(const CControlSurfacePointLabel& label)
{
    CControlSurfacePointLook look;
    look.ref = CControlSurfacePointRef{label.layer, label.point};
    const CControlSurfaceLayerState* state = layerAt(label.layer);
    look.isShown = state && look.ref != m_tempPoint.pointRef && !state->isFreeformDrawing && !state->isPointsHidden;
    // A hidden point returns with only its reference filled in, so two hidden looks of one point
    // compare equal and cause no repaint.
    if (!look.isShown)
        return look;
    look.isAnchor = label.isAnchor;
    look.x = label.x;
    look.isHover =
        (m_isFreeformDrawingActive && state->isEditable && !state->isInactive) || containsRef(m_hoverItems, look.ref);
    look.colorName = label.colorName;
    look.image = label.imageIndex;
    // The two factors combine: a point out of range in an inactive layer gets 0.125.
    look.opacity = state->isInactive ? 0.25 : 1.0;
    if (!label.isInRange)
        look.opacity *= 0.5;
    // A selected knob takes the next image and has no shadow.
    if (m_isSliderMode) {
        if (containsRef(m_selection, look.ref))
            look.image += 1;
        else if (!m_isShadowHidden)
            look.shadowImage = label.imageIndex + 5;
    }
    look.pixelX = label.pixelX;
    look.pixelY = label.pixelY;
    return look;
}

CViewRect CControlSurfaceVisual::pointStrip(const CControlSurfacePointLook& look, const CControlSurfaceSliderBar* bar,
                                            bool vertical)
{
    double ox = 0.0;
    double oy = 0.0;
    areaOrigin(ox, oy);
    CViewRect drawn;
    bool isSet = false;
    CViewRect bounds;
    const auto addImage = [&](int32_t image, int32_t x, int32_t y) {
        // Bounds are gathered in window pixels; an image without bounds adds nothing.
        if (getImageBounds(image, false, x, y, bounds))
            unite(drawn, isSet, bounds);
    };
    if (look.isShown) {
        addImage(look.image, look.pixelX, look.pixelY);
        if (look.shadowImage >= 0)
            addImage(look.shadowImage, look.pixelX, look.pixelY);
        // One pixel of height is enough for the anchor's full-height line, since a vertical strip
        // covers the whole view height anyway.
        if (look.isAnchor)
            unite(drawn, isSet, CViewRect{ox + look.x, oy, 1.0, 1.0});
    }
    if (bar) {
        addImage(bar->baseImage + 2, bar->startPos[0], bar->startPos[1]);
        addImage(bar->baseImage + 3, bar->startPos[0], bar->startPos[1]);
        addImage(bar->baseImage + 4, bar->endPos[0], bar->endPos[1]);
        // The bar's rectangle is in view pixels, so the origin is added to match the image bounds.
        unite(drawn, isSet, CViewRect{ox + bar->rect.x, oy + bar->rect.y, bar->rect.width, bar->rect.height});
    }
    if (!isSet)
        return CViewRect{};
    // A pixel more on each side: a fractional edge touches the pixel beyond.
    if (vertical) {
        // With origin 10 and a drawing from 110.3 that is 20 wide, the strip runs from 99 to 122.
        // It is cut to the view, and empty if no part lies inside.
        const double left = std::max(0.0, std::floor(drawn.x - ox) - 1.0);
        const double right = std::min(viewWidth(), std::ceil(drawn.x + drawn.width - ox) + 1.0);
        return right > left ? CViewRect{left, 0.0, right - left, viewHeight()} : CViewRect{};
    }
    const double top = std::max(0.0, std::floor(drawn.y - oy) - 1.0);
    const double bottom = std::min(viewHeight(), std::ceil(drawn.y + drawn.height - oy) + 1.0);
    return bottom > top ? CViewRect{0.0, top, viewWidth(), bottom - top} : CViewRect{};
}

void CControlSurfaceVisual::takeShownLooks()
{
    CPtrArray<CControlSurfacePointLook> looks;
    CArray<CControlSurfaceSliderBar> bars;
    // Outside slider mode both lists stay empty and the whole view is repainted. The bars are all
    // copied before the looks are made, because the bar pointer below points into this array and a
    // later add could move it.
    if (m_isSliderMode) {
        for (int32_t i = 0; i < m_sliderBarCount && i < m_sliderBars.count(); ++i)
            bars.add(m_sliderBars[i]);
        for (const CControlSurfacePointLabel* label : m_pointLabels) {
            auto* look = new CControlSurfacePointLook(pointLook(*label));
            looks.add(look);
            const CControlSurfaceSliderBar* bar = nullptr;
            for (const CControlSurfaceSliderBar& entry : bars)
                if (entry.point == look->ref)
                    bar = &entry;
            const CControlSurfaceLayerState* state = layerAt(label->layer);
            look->strip = pointStrip(*look, bar, state && state->isVertical);
        }
    }
    // Only knobs that moved along their bars, or changed how they are
    // drawn, repaint just their strips.
    bool isWhole = !m_isSliderMode || !m_isShownInSliderMode || looks.count() != m_shownLooks.count() ||
                   bars.count() != m_shownBars.count();
    // The counts are known to match when this loop runs, so one index serves both lists.
    for (int32_t i = 0; !isWhole && i < bars.count(); ++i)
        isWhole = !isSameBarPlace(bars[i], m_shownBars[i]);
    for (int32_t i = 0; !isWhole && i < looks.count(); ++i)
        isWhole = looks[i]->ref != m_shownLooks[i]->ref;
    if (isWhole) {
        invalidate();
    } else {
        for (int32_t i = 0; i < looks.count(); ++i) {
            if (looks[i]->looksLike(*m_shownLooks[i]))
                continue;
            // The old strip clears what was drawn before, the new one shows the present state.
            invalidateRect(m_shownLooks[i]->strip);
            invalidateRect(looks[i]->strip);
        }
    }
    m_shownLooks.clear();
    for (CControlSurfacePointLook* look : looks)
        m_shownLooks.add(look);
    // The list must let go of the looks without deleting them, since m_shownLooks now holds the
    // same pointers.
    looks.setCount(0);
    m_shownBars = bars;
    m_isShownInSliderMode = m_isSliderMode;
}

void CControlSurfaceVisual::invalidatePoint(const CControlSurfacePointRef& ref)
{
    // Strips are held only for slider mode; without a match the whole view is repainted.
    for (const CControlSurfacePointLook* look : m_shownLooks) {
        if (look->ref == ref) {
            invalidateRect(look->strip);
            return;
        }
    }
    invalidate();
}

bool CControlSurfaceVisual::checkDrawable(int32_t)
{
    // Each flag is cleared before its update runs, so a request raised meanwhile is kept for the
    // next call. Errors are logged, as the result only tells whether there is something to draw.
    if (m_isPointViewsDirty) {
        m_isPointViewsDirty = false;
        CError::logAndDelete(updatePointViews());
    }
    // A suppression holds for one call and also drops an update that is waiting.
    if (m_isGraphPointUpdateSuppressed) {
        m_isGraphPointUpdateSuppressed = false;
        m_isUpdateNeeded = false;
    } else if (m_isUpdateNeeded) {
        m_isUpdateNeeded = false;
        CError::logAndDelete(updateCurrentGraphPoint(false));
    }
    switchSelectionKey();
    // A point waiting here is made current once; clearing the reference afterwards keeps the next
    // call from repeating it.
    if (m_selParamPoint.layer != -1 && m_selParamPoint.point != -1) {
        CError::logAndDelete(setCurrentPoint(m_selParamPoint));
        CError::logAndDelete(updateCursorReadout());
        CError::logAndDelete(updateCurrentGraphPoint(false));
        m_selParamPoint = CControlSurfacePointRef();
    }
    CError::logAndDelete(updateDbDelta());
    return m_isSliderMode || m_isSelectingArea || !m_segments.isEmpty() || m_isSimpleXyParamMode ||
           !m_pointLabels.isEmpty() || m_isCrosshairShown;
}

void CControlSurfaceVisual::draw()
{
    if (m_isSimpleXyParamMode && m_tempPoint.isRunning())
        return;
    CViewColorSet* colors = colorSet();
    if (!colors)
        return;
    // The methods below change the prefix, so it is copied here and put back at the end. They also
    // use the colour set without a check of their own, relying on the test above.
    const CString remembered = colors->prefix();
    // Back to front: tracks or segments, then points, then marks. Slider mode has no marks, as a
    // selected knob has its own image.
    if (m_isSliderMode)
        drawSliderTracks();
    else
        drawSegments();
    drawPoints();
    if (!m_isSliderMode)
        drawMarks();
    colors->setPrefix(remembered);
    colors->selectState(CString());
}

void CControlSurfaceVisual::drawSliderTracks()
{
    const int32_t main = lastStandardSlot();
    colorSet()->setPrefix(CString("CSSliderBarPit"));
    colorSet()->selectState(CString());
    for (int32_t i = 0; i < m_sliderBarCount && i < m_sliderBars.count(); ++i) {
        const CControlSurfaceSliderBar& bar = m_sliderBars[i];
        drawImage(bar.baseImage + 2, false, bar.startPos[0], bar.startPos[1], main, 1.0, false, false, false);
        // The middle part goes through the bar's own slot, whose rectangle cuts it to the track
        // set in updatePointViews.
        drawImage(bar.baseImage + 3, false, bar.startPos[0], bar.startPos[1], bar.fillSlot, 1.0, false, false, false);
        drawImage(bar.baseImage + 4, false, bar.endPos[0], bar.endPos[1], main, 1.0, false, false, false);
    }
}

void CControlSurfaceVisual::drawSegments()
{
    CViewColorSet* colors = colorSet();
    // The crosshair comes before the segment switch is tested, so it shows even when segments are
    // off.
    if (m_isCrosshairShown && !m_isPanning) {
        const CColor* line = colors->getColor(4);
        paintColorSlot(m_crosshairSlotH, line, 255);
        paintColorSlot(m_crosshairSlotV, line, 255);
    }
    if (!m_isDrawSegments)
        return;
    for (int32_t i = 0; i < m_segments.count(); ++i) {
        const CControlSurfaceSegment* segment = m_segments[i];
        setBrushWidth(i == m_hoverSegment && !m_isGrabbedSegmentChanged ? 4.5 : 3.0);
        selectBrushForWidth();
        drawBrushPolyline(segment->ends, 2, 1.0, segment->color, 255);
    }
    const CControlSurfaceLayerState* current = layerAt(m_currentLayer);
    // With no segments to show, the simple mode draws a level line at half the plot's height, in
    // the colour used for editable segments.
    if (m_isSimpleXyParamMode && m_segments.isEmpty() && current && current->uiParamXY &&
        current->uiParamXY->bridge()) {
        double ox = 0.0;
        double oy = 0.0;
        areaOrigin(ox, oy);
        const double y = oy + m_graphMarginY + m_graphHeight / 2.0;
        const double line[4] = {ox + m_graphMarginX, y, ox + m_graphMarginX + m_graphWidth, y};
        if (const CColor* color = colors->getColor(2))
            drawBrushPolyline(line, 2, 1.0, *color, 255);
    }
}

void CControlSurfaceVisual::drawPoints()
{
    CViewColorSet* colors = colorSet();
    const int32_t main = lastStandardSlot();
    for (const CControlSurfacePointLabel* label : m_pointLabels) {
        const CControlSurfacePointLook look = pointLook(*label);
        if (!look.isShown)
            continue;
        if (look.isAnchor) {
            // One slot serves all anchors, so it is moved and painted for each in turn.
            setColorSlotRect(m_pointUnderlaySlot, CViewRect{look.x, 0.0, 1.0, viewHeight()});
            paintColorSlot(m_pointUnderlaySlot, colors->getColor(5), 255);
        }
        colors->setPrefix(look.colorName);
        colors->selectState(CString(look.isHover ? "Hover" : ""));
        // The shadow goes first, so that the knob covers it.
        if (look.shadowImage >= 0)
            drawImage(look.shadowImage, false, look.pixelX, look.pixelY, main, 0.33, false, false, false);
        drawImage(look.image, false, look.pixelX, look.pixelY, main, look.opacity, false, false, false);
    }
}

void CControlSurfaceVisual::drawMarks()
{
    CViewColorSet* colors = colorSet();
    const int32_t main = lastStandardSlot();
    colors->setPrefix(CString("CSSelectLine"));
    colors->selectState(CString());
    for (const CControlSurfacePointLabel* label : m_pointLabels) {
        const CControlSurfacePointRef ref{label->layer, label->point};
        const CControlSurfaceLayerState* state = layerAt(label->layer);
        if (!state || ref == m_tempPoint.pointRef || state->isFreeformDrawing)
            continue;
        bool s = containsRef(m_selection, ref);
        const bool h = ref == m_currentPoint;
        // While an area is dragged, points inside it are marked as if selected: those of editable
        // layers along with those already selected, but none of an inactive layer or one with
        // hidden points.
        if (m_isSelectingArea && !m_isZoomDragging && isInSelectionRect(label->x, label->y))
            s = (s || state->isEditable) && !state->isInactive && !state->isPointsHidden;
        if (!s && !h)
            continue;
        // Marks lie 10 above the point's image and so keep its half-pixel variant: image 2 gives
        // 12. For the current point this moves on to 22, and an anchor's 32 goes by way of 42 to
        // 72.
        int32_t mark = label->imageIndex + 10;
        double opacity = 0.5;
        if (h) {
            if (mark >= 10 && mark < 20)
                mark += 10;
            else if (mark >= 40 && mark < 50)
                mark += 30;
            opacity = 1.0;
        }
        drawImage(mark, false, label->pixelX, label->pixelY, main, opacity, false, false, false);
    }
    if (m_isSelectingArea) {
        // The slot is painted first; the four corner images are then drawn over it through the
        // same slot.
        paintColorSlot(m_selectionSlot, colors->getColor(0), 255);
        drawImage(50, false, m_selectionCorners[1][0], m_selectionCorners[1][1], m_selectionSlot, 1.0, true, false,
                  false);
        drawImage(50, false, m_selectionCorners[3][0], m_selectionCorners[3][1], m_selectionSlot, 1.0, true, false,
                  false);
        drawImage(60, false, m_selectionCorners[0][0], m_selectionCorners[0][1], m_selectionSlot, 1.0, false, true,
                  false);
        drawImage(60, false, m_selectionCorners[2][0], m_selectionCorners[2][1], m_selectionSlot, 1.0, false, true,
                  false);
    }
}

} // namespace zyn
