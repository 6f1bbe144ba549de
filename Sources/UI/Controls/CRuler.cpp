/*
 * Keeps a ruler's ticks and labels in step with the view it measures. Changed attributes, range
 * updates and area updates of the ruled view do no layout themselves: they end in requestUpdate,
 * and the next layout pass calls handleViewAreaUpdate. That method feeds the range, the axis ends
 * and the visible part into m_scale, has it recompute, turns its ticks into window pixels in
 * m_hairlinePoints and hands its labels to child views, which are made on demand and reused. draw
 * works from the stored points and does not ask the scale again. The scale's ticks and labels
 * match the current layout only after recompute, so that order must stay.
 */
#include "UI/Controls/CRuler.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "UI/CMinMax.h"
#include "UI/CUIParam.h"
#include "UI/CValueGraph.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"

#include <cmath>
#include <limits>

namespace zyn {

namespace {

// Changes this small are no changes.
constexpr double kRulerEpsilon = 2.220446049250313e-16;

// Coordinates are rounded to tenths first, then to whole pixels, so that
// 2.45 lands on 3 as 2.5 would.
double snapToPixel(double v)
{
    // A position that arithmetic left just short of a half still rounds up: 7.4999 gives 74.999,
    // then 75, then 7.5, then 8. Plain rounding would give 7, and ticks and labels computed along
    // different routes could end up a pixel apart.
    return roundHalfAway(roundHalfAway(10.0 * v) * 0.1);
}

// A snapped coordinate as an integer; false for one no window can hold.
bool pixelOf(double v, int32_t& out)
{
    const double snapped = snapToPixel(v);
    // Written as a negated comparison so that NaN, for which the comparison is false, is refused
    // too. The limit of half the int32_t range, 1073741823, keeps the cast below defined. On
    // failure out stays untouched.
    if (!(std::fabs(snapped) <= double(std::numeric_limits<int32_t>::max() / 2)))
        return false;
    out = int32_t(snapped);
    return true;
}

} // namespace

CRuler::CRuler() = default;
CRuler::~CRuler() = default;

void CRuler::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("label-format", ZYN_ATTR_THUNK(CRuler, attrLabelFormat));
    info.setAttrHandler("label-shift", ZYN_ATTR_THUNK(CRuler, attrLabelShift));
    info.setAttrHandler("label-size", ZYN_ATTR_THUNK(CRuler, attrLabelSize));
    info.setAttrHandler("min-max", ZYN_ATTR_THUNK(CRuler, attrMinMax));
    info.setAttrHandler("ruler-stepping", ZYN_ATTR_THUNK(CRuler, attrRulerStepping));
    info.setAttrHandler("step-major", ZYN_ATTR_THUNK(CRuler, attrStepMajor));
    info.setAttrHandler("step-minor", ZYN_ATTR_THUNK(CRuler, attrStepMinor));
    // Changed titles need the same full layout as a changed range, because the titles can supply
    // the label texts; hence both events share one method.
    info.setEventHandler("titles-update", ZYN_EVENT_THUNK(CRuler, onUpdateRuler));
    info.setEventHandler("update-hint", ZYN_EVENT_THUNK(CRuler, onUpdateHint));
    info.setEventHandler("update-ruler", ZYN_EVENT_THUNK(CRuler, onUpdateRuler));
}

// --- life ------------------------------------------------------------------------

CError* CRuler::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // The targets register by the full name their paths resolve to, so a
    // ruled view built after the ruler (the definitions place rulers first)
    // is followed as well.
    m_minMax.init(this, CString(), CString("update-ruler"), nullptr, CString("min-max"));
    m_minMax.connectEvent(CString("min-max-update"), CString("update-ruler"));
    m_ruledView.init(this, CString(), CString("update-ruler"), nullptr, CString("ruled-view"));
    m_ruledView.connectEvent(CString("view-area-update"), CString("update-ruler"));
    // A view built later raises its area updates only once the ruler has
    // found it: its "view-ready" starts that.
    if (!m_ruledView.get())
        listenObject(resolveObjectName(getAttrString("ruled-view")), CString("view-ready"), CString("update-ruler"));

    // Another init hands the axis ends back to the ruled view, so an owner has to call
    // setExplicitEnds after init.
    m_hasExplicitEnds = false;
    m_isExportChannelsToHint = getAttrBool("is-export-channels-to-hint");
    m_isHairlineInward = getAttrBool("is-hairline-inward");
    m_isShowHairlines = getAttrBool("is-show-hairlines");
    m_isShowLabels = getAttrBool("is-show-labels");
    m_isVertical = true;
    // Font height, shift and ruler size are kept unscaled and multiplied by uiScale() where they
    // are used. The label size is scaled here and stored in pixels. Scaling either at the other
    // place as well would apply the factor twice.
    m_labelFontHeight = getAttrDouble("label-font-height");
    m_labelShift = getAttrDouble("label-shift");
    m_labelTag = getAttrString("label-tag");
    m_rulerSize = getAttrDouble("ruler-size");
    m_scale.setLabelsLinear(getAttrBool("is-labels-linear"));
    m_scale.setWaveform(getAttrBool("is-waveform"));
    m_scale.setLabelSize(roundHalfAway(uiScale() * getAttrDouble("label-size")));
    m_scale.setLineCount(getAttrInt("line-count"));
    // A step pair is chosen when its minor step spans more than 1.2 label sizes: with a label-size
    // of 10 and a scale of 1.5 a label takes 15 pixels, so the step has to exceed 18.
    m_scale.setMinStepSpacing(1.2 * m_scale.labelSize());
    return nullptr;
}

CError* CRuler::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // The target lives in the scale but is set up with the ruler, so the scale can look titles up
    // while the ruler receives the change event.
    m_scale.titles().init(this, CString(), CString(), nullptr, CString("titles"));
    if (!getAttrBool("is-ignore-titles-update"))
        m_scale.titles().connectEvent(CString("values-changed"), CString("titles-update"));
    if (m_isExportChannelsToHint) {
        // The template has to be read before the first onUpdateHint: that method writes its result
        // to the same attribute, and a later read would find the text without its %s.
        m_hintTemplate = getAttrString("hint");
        m_routingLabels.init(this, CString(), CString(), nullptr, CString("audio-routing-labels"));
        m_routingLabels.isReportNotFound = true;
        m_routingLabels.connectEvent(CString("values-changed"), CString("update-hint"));
        if (CError* error = onUpdateHint())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Sent last, after the titles target and the first hint update, so that listeners meet a ruler
    // whose set-up is done.
    if (CError* error = sendEvent(CString("ruler-ready")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CRuler::deinit()
{
    // Only the pointers go here; the views themselves were made by createChild as children.
    // Dropping them before the base class takes its turn means no pointer outlasts its view.
    m_labelViews.clear();
    m_scale.titles().unlistenTargets();
    m_routingLabels.unlistenTargets();
    m_minMax.unlistenTargets();
    m_ruledView.unlistenTargets();
    CView::deinit();
}

// --- attributes ----------------------------------------------------------------------

CError* CRuler::attrLabelFormat(CAttrValue& value)
{
    // Only a format that differs costs a layout pass; the next recompute rebuilds the label texts
    // from it.
    const CString& format = value.toText();
    if (!(format == m_scale.labelFormat())) {
        m_scale.setLabelFormat(format);
        requestUpdate();
    }
    return nullptr;
}

CError* CRuler::attrLabelShift(CAttrValue& value)
{
    const double shift = value.toDouble();
    // A difference that is not a number compares false, so such a value leaves the old shift in
    // place and asks for no layout. The other numeric setters test the same way.
    if (std::fabs(shift - m_labelShift) > kRulerEpsilon) {
        m_labelShift = shift;
        requestUpdate();
    }
    return nullptr;
}

CError* CRuler::attrLabelSize(CAttrValue& value)
{
    // Scaling and rounding come before the comparison because the scale keeps whole pixels: at a
    // scale of 1.5, both 10 and 10.2 give 15, and the second changes nothing.
    const double size = roundHalfAway(value.toDouble() * uiScale());
    if (std::fabs(size - m_scale.labelSize()) > kRulerEpsilon) {
        m_scale.setLabelSize(size);
        requestUpdate();
    }
    return nullptr;
}

CError* CRuler::attrMinMax(CAttrValue&)
{
    // The value is not read here: the layout pass looks the range up through m_minMax, so all that
    // is left is to ask for one.
    requestUpdate();
    return nullptr;
}

CError* CRuler::attrRulerStepping(CAttrValue& value)
{
    // parseStepping empties the old list before it reads, so after an error the scale holds just
    // the pairs that came before the bad item, and no layout is requested.
    if (!m_scale.parseStepping(value.toText()))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CRuler_init_BadRulerStepping Invalid ruler-stepping format.");
    requestUpdate();
    return nullptr;
}

CError* CRuler::attrStepMajor(CAttrValue& value)
{
    // Steps are in units of the range, not in pixels, so uiScale() has no part here. They count
    // only while ruler-stepping gives no pairs; otherwise a chosen pair takes their place during
    // recompute.
    const double step = value.toDouble();
    if (std::fabs(step - m_scale.stepMajor()) > kRulerEpsilon) {
        m_scale.setStepMajor(step);
        requestUpdate();
    }
    return nullptr;
}

CError* CRuler::attrStepMinor(CAttrValue& value)
{
    const double step = value.toDouble();
    if (std::fabs(step - m_scale.stepMinor()) > kRulerEpsilon) {
        m_scale.setStepMinor(step);
        requestUpdate();
    }
    return nullptr;
}

// --- commands ----------------------------------------------------------------------

CError* CRuler::onUpdateRuler()
{
    requestUpdate();
    return nullptr;
}

CError* CRuler::onUpdateHint()
{
    CValueList* list = m_routingLabels.get();
    // Without a list the hint keeps the text it has. A list that is there but yields no text gives
    // N/A instead.
    if (!list)
        return nullptr;
    CString joined;
    for (int32_t i = 0; i < list->count(); ++i) {
        if (i > 0)
            joined.append(CString(", "));
        joined.append(list->item(i));
    }
    if (joined.isEmpty())
        joined = "N/A";
    CString hint;
    const int32_t n = m_hintTemplate.length();
    int32_t copied = 0;
    // Copies the template in pieces: in "a %s b" the mark is found at 2, so "a " and the joined
    // labels are appended, copied becomes 4, and " b" follows after the loop. The labels are not
    // searched for marks themselves, so a label holding %s starts no further replacement. The
    // bound i + 1 < n keeps the look at the second character inside the text.
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (m_hintTemplate.at(i) == '%' && m_hintTemplate.at(i + 1) == 's') {
            hint.append(m_hintTemplate.mid(copied, i - copied));
            hint.append(joined);
            copied = i + 2;
            ++i;
        }
    }
    hint.append(m_hintTemplate.mid(copied));
    if (CError* error = storeAttr(CString("hint"), hint, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CRuler::requestUpdate()
{
    // Without an area there is nothing to lay out and the request is dropped. The flag is set
    // before the area is queued, so the pass finds it even though the rectangles are unchanged.
    if (CViewArea* own = area()) {
        own->setForceUpdate(true);
        if (CValueGraph* graph = own->graph())
            graph->addAreaToPlace(own);
    }
}

void CRuler::setExplicitEnds(double start, double end)
{
    // start is where the maximum lies, so it may be the larger number, as it is on a horizontal
    // ruler. The flag below stops later layouts from replacing both ends with the ruled view's
    // size.
    m_scale.setEnds(start, end);
    m_hasExplicitEnds = true;
    requestUpdate();
}

// --- layout ----------------------------------------------------------------------------

int32_t CRuler::side() const
{
    // A ruler without an area or a placement gets the same 0 as one on top. handleViewAreaUpdate
    // stores no points for an unplaced ruler, so draw has nothing to use that value on.
    switch (area() ? area()->placement() : CViewArea::kUnplaced) {
    case CViewArea::kBottom: return 1;
    case CViewArea::kLeft: return 2;
    case CViewArea::kRight: return 3;
    default: return 0;
    }
}

const CArray<CRulerPoint>* CRuler::hairlinePointsOf(int32_t kind) const
{
    // The pointer leads into m_hairlinePoints, which is cleared and refilled by layout updates.
    // Fetch it anew after an update instead of keeping it.
    const auto* node = m_hairlinePoints.find(kind);
    return node ? &node->value : nullptr;
}

CError* CRuler::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    // Without a placed ruled view there is nothing to measure, and the points and labels of the
    // last update stay.
    CView* ruled = m_ruledView.get();
    if (!ruled || !ruled->area())
        return nullptr;
    // Without a range object the scale goes on with the range it was given last.
    if (CMinMax* range = m_minMax.get())
        m_scale.setRange(range->minValue(), range->maxValue(), range->isLog(), range->axisPower());

    const int32_t placement = area() ? area()->placement() : CViewArea::kUnplaced;
    m_isVertical = placement == CViewArea::kLeft || placement == CViewArea::kRight;
    const double u = uiScale();
    if (CViewArea* own = area()) {
        // The thickness across the axis is fixed here, because only the placement tells whether
        // that is the width or the height.
        if (m_isVertical)
            own->setFixedWidth(u * m_rulerSize);
        else
            own->setFixedHeight(u * m_rulerSize);
    }

    const CViewRect t = ruled->area()->totalRect();
    const CViewRect c = ruled->area()->clipRect();
    // The maximum goes to the top or to the right: a ruled view 100 high gives the ends 0 and 99,
    // one 200 wide gives 199 and 0. Without the - 1 an end would fall one pixel past the view.
    if (!m_hasExplicitEnds) {
        if (m_isVertical)
            m_scale.setEnds(0.0, t.height - 1.0);
        else
            m_scale.setEnds(t.width - 1.0, 0.0);
    }
    // Along the axis the ruled view's whole extent, across it the visible one.
    const CViewRect anchor =
        m_isVertical ? CViewRect{c.x, t.y, c.width, t.height} : CViewRect{t.x, c.y, t.width, c.height};
    // Visible bounds use the same origin as the ends, the corner of the ruled view's total
    // rectangle: with that corner at y 50 and a clip that starts at 80 and is 40 high, the visible
    // part runs from 30 to 70.
    const double visibleFrom = m_isVertical ? c.y - t.y : c.x - t.x;
    m_scale.setVisible(visibleFrom, visibleFrom + (m_isVertical ? c.height : c.width));
    // Looked up on every update: a cached pointer would outlive a ui-param
    // that goes away.
    const CString& lineParamPath = getAttrString("line-count-ui-param");
    m_scale.setLineCountParam(lineParamPath.isEmpty() ? nullptr : dynamic_cast<CUIParam*>(findObject(lineParamPath)));

    // Range, ends, visible part and line count must be set before this call; the ticks and labels
    // read below are rebuilt in it.
    m_scale.recompute(m_isVertical);

    m_hairlinePoints.clear();
    // Ticks sit on the edge of the ruled view that faces the ruler. For left and top that is the
    // anchor's own corner; for right and bottom the size has to be added.
    double originX = anchor.x, originY = anchor.y;
    if (placement == CViewArea::kRight)
        originX = anchor.x + anchor.width;
    else if (placement == CViewArea::kBottom)
        originY = anchor.y + anchor.height;
    const bool isAlongX = placement == CViewArea::kTop || placement == CViewArea::kBottom;
    const bool isAlongY = placement == CViewArea::kLeft || placement == CViewArea::kRight;
    // Ticks of a ruler placed neither beside nor above or below its view
    // have nowhere to go.
    if (isAlongX || isAlongY) {
        // The last pixel of a clip is its end minus one: a clip from 100 with a width of 50 admits
        // 100 to 149. Ticks outside get no point, so draw needs no test of its own.
        const double clipFirst = snapToPixel(isAlongX ? c.x : c.y);
        const double clipLast = snapToPixel(isAlongX ? c.x + c.width : c.y + c.height) - 1.0;
        const CRulerScale::Ticks& ticks = m_scale.ticks();
        for (const auto* kind = ticks.begin(); kind; kind = ticks.next(kind)) {
            for (double z : kind->value) {
                CRulerPoint point;
                const bool ok = isAlongX ? pixelOf(z + originX, point.x) && pixelOf(originY, point.y)
                                         : pixelOf(originX, point.x) && pixelOf(z + originY, point.y);
                const double along = isAlongX ? point.x : point.y;
                if (ok && along >= clipFirst && along <= clipLast)
                    m_hairlinePoints.findOrInsert(kind->key)->value.add(point);
            }
        }
    }
    invalidate();

    // Emptying the labels makes labelCount 0, so the loop below hides the views made earlier and
    // placeLabels finds nothing to do. The ticks have been turned into points by now and are not
    // affected.
    if (!m_isShowLabels)
        m_scale.clearLabels();
    const int32_t labelCount = m_scale.labels().count();
    for (int32_t i = labelCount; i < m_labelViews.count(); ++i)
        if (CView* view = m_labelViews[i])
            view->setOpacity(0.0);
    if (labelCount > m_labelViews.count())
        if (CError* error = makeLabelViews(labelCount))
            return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = placeLabels(anchor, c))
        return CError::add(error, ZYN_HERE, getFullName());

    // Sent once points and labels are final, because a listener can read both through
    // hairlinePointsOf and labelViews.
    if (CError* error = sendEvent(CString("hairlines-update")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CRuler::makeLabelViews(int32_t count)
{
    // Views made earlier keep their index: with 3 views and a count of 5 just slots 3 and 4 are
    // filled. m_labelTitles grows alongside, since placeLabels uses the same index in both arrays.
    const int32_t first = m_labelViews.count();
    m_labelViews.setCount(count);
    while (m_labelTitles.count() < count)
        m_labelTitles.add(new CString);
    // After one failure the slots stay empty: each new attempt would leave
    // another object behind in the tree.
    if (m_isLabelCreationFailed)
        return nullptr;
    const CString& tabGroup = getAttrString("tab-group");
    for (int32_t i = first; i < count; ++i) {
        CAttrMap attrs;
        attrs.setInt(CString("element"), i);
        // A new view starts out transparent and becomes visible only when placeLabels has given it
        // a place.
        attrs.setInt(CString("opacity"), 0);
        attrs.setText(CString("title"), CString("?"));
        attrs.setText(CString("tab-group"), tabGroup);
        // The alignment is decided once, at creation, so m_isVertical must already hold the
        // current orientation; handleViewAreaUpdate sets it before it asks for views.
        if (m_isVertical)
            attrs.setText(CString("text-alignment-v"), CString("center"));
        CObject* made = nullptr;
        if (CError* error = createChild(made, m_labelTag, CString("label"), true, &attrs, nullptr)) {
            m_isLabelCreationFailed = true;
            return CError::add(error, ZYN_HERE, getFullName());
        }
        auto* view = dynamic_cast<CView*>(made);
        // An object that is not a view is in the tree already, so this case blocks further
        // attempts as well.
        if (!view) {
            m_isLabelCreationFailed = true;
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CRuler_update_FailLabel Unable to create a label.");
        }
        m_labelViews[i] = view;
    }
    return nullptr;
}

CError* CRuler::placeLabels(const CViewRect& anchor, const CViewRect& clip)
{
    const int32_t placement = area() ? area()->placement() : CViewArea::kUnplaced;
    const bool isAlongX = placement == CViewArea::kTop || placement == CViewArea::kBottom;
    const bool isAlongY = placement == CViewArea::kLeft || placement == CViewArea::kRight;
    const CViewRect own = area() ? area()->totalRect() : CViewRect{};
    const double u = uiScale();
    const double size = m_scale.labelSize();
    const CRulerScale::Ticks& ticks = m_scale.ticks();
    const int32_t count = std::min(m_scale.labels().count(), m_labelViews.count());
    for (int32_t i = 0; i < count; ++i) {
        CView* view = m_labelViews[i];
        // A slot is null where making its view failed; the remaining labels are still placed.
        if (!view || !view->area())
            continue;
        const CRulerLabel& label = *m_scale.labels()[i];
        // The label goes to the tick nearest to it; the first of equally
        // near ticks wins.
        double s = label.position;
        // Without ticks, as when the titles are spread evenly, best stays infinite and s keeps the
        // label's own position.
        double best = std::numeric_limits<double>::infinity();
        for (const auto* kind = ticks.begin(); kind; kind = ticks.next(kind))
            for (double z : kind->value)
                if (std::fabs(z - label.position) < best) {
                    best = std::fabs(z - label.position);
                    s = z;
                }

        double x = snapToPixel(anchor.x), y = snapToPixel(anchor.y);
        // Centres the label box on its tick: for a size of 15 the half is rounded to 8, so a tick
        // at 140 starts the box at 132.
        const double halfLabel = roundHalfAway(size * 0.5);
        if (isAlongX) {
            x = snapToPixel(s + anchor.x) - halfLabel;
            // Above the view the offset has to cover the font height too: a height of 12 and a
            // shift of 3 at scale 1 put the box 15 pixels over the top edge. Below the view just
            // the shift is added to the bottom edge.
            y = placement == CViewArea::kTop
                    ? snapToPixel(anchor.y) - roundHalfAway((m_labelFontHeight + m_labelShift) * u)
                    : snapToPixel(anchor.y) + roundHalfAway(u * m_labelShift + anchor.height);
        } else if (isAlongY) {
            y = snapToPixel(s + anchor.y) - halfLabel + 1.0;
            // The box is one ruler size wide. On the left it therefore starts that much plus the
            // shift before the edge, which leaves the shift as the gap; on the right it starts the
            // shift after the edge.
            x = placement == CViewArea::kLeft ? snapToPixel(anchor.x) - roundHalfAway((m_rulerSize + m_labelShift) * u)
                                              : snapToPixel(anchor.x) + roundHalfAway(u * m_labelShift + anchor.width);
        }
        if (isAlongX || isAlongY) {
            // Without hairlines a label may sit one pixel past the clip: the
            // last column of a view is where its far end is labelled.
            const double at = snapToPixel(s + (isAlongX ? anchor.x : anchor.y));
            // For a clip from 100 with a width of 50 the last place is 149 with hairlines and 150
            // without. The negated test below also hides a label whose position is not a number.
            const double first = snapToPixel(isAlongX ? clip.x : clip.y);
            const double last =
                snapToPixel(isAlongX ? clip.x + clip.width : clip.y + clip.height) - (m_isShowHairlines ? 1.0 : 0.0);
            if (!(at >= first && at <= last)) {
                view->setOpacity(0.0);
                continue;
            }
        }
        if (!(label.text == *m_labelTitles[i])) {
            *m_labelTitles[i] = label.text;
            if (CError* error = view->storeAttr(CString("title"), label.text, true))
                return CError::add(error, ZYN_HERE, getFullName());
        }
        CViewArea* labelArea = view->area();
        labelArea->setFixedWidth(m_isVertical ? u * m_rulerSize : size);
        labelArea->setFixedHeight(m_isVertical ? size : u * m_rulerSize);
        // x and y are window coordinates, while the borders count from the ruler's own corner: a
        // box at 132 in a ruler that starts at 100 gets a left border of 32.
        labelArea->setOuterBorderLeft(x - own.x);
        labelArea->setOuterBorderTop(y - own.y);
        view->setOpacity(1.0);
    }
    return nullptr;
}

// --- drawing -----------------------------------------------------------------------------

bool CRuler::checkDrawable(int32_t)
{
    // An entry of the map is made only together with its first point, so a map with entries has
    // something to draw.
    return m_isShowHairlines && m_hairlinePoints.begin() != nullptr;
}

void CRuler::draw()
{
    // Each kind has eight images, two per side: the even one for inward hairlines, the odd one
    // otherwise. Kind 1 on the right side without is-hairline-inward is 1 * 8 + 3 * 2 + 1 = 15.
    const int32_t images = side() * 2 + (m_isHairlineInward ? 0 : 1);
    for (const auto* kind = m_hairlinePoints.begin(); kind; kind = m_hairlinePoints.next(kind))
        for (const CRulerPoint& point : kind->value)
            drawImage(kind->key * 8 + images, true, point.x, point.y, lastStandardSlot(), 1.0, false, false, false);
}

} // namespace zyn
