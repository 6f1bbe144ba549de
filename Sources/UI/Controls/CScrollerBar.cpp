/*
 * Drives a scroll bar whose range is an offset and a ratio, both fractions of the scrolled
 * content, and whose thumb has its own offset and ratio because it may be larger than that range.
 * Mouse, wheel, timer and command events end in setOffset and setRatio, which clamp, update the
 * thumb, write the view and the ui-params if asked, then lay out and repaint. Changes from outside
 * are first put in the view or read from it, and syncFromScrolledView takes them over without
 * writing back. m_activePart marks a running drag and blocks that sync; followScrolledView keeps
 * the listening on the current view.
 */
#include "UI/Controls/CScrollerBar.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/Rounding.h"
#include "UI/CHIDInfo.h"
#include "UI/CParamValue.h"
#include "UI/CUIClock.h"
#include "UI/CUIParam.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// Changes this small are no changes: a value the bar wrote and reads back
// ends the exchange.
constexpr double kNoChange = 2.220446049250313e-16;
// Lower bound of the thumb's length in pixels. setRatio turns it into a fraction of the bar, so on
// a bar of 200 pixels the thumb never gets a ratio below 0.2.
constexpr double kMinThumbPixels = 40.0;

// Rounds to a tenth of a pixel, halves away from zero: 12.34 gives 12.3 and 0.25 gives 0.3.
double tenthOfPixel(double v)
{
    return roundHalfAway(v * 10.0) * 0.1;
}

double realField(CAttrMap& attrs, const char* name)
{
    return attrs.findOrInsertCStr(name)->value.toDouble();
}

bool boolField(CAttrMap& attrs, const char* name)
{
    return attrs.findOrInsertCStr(name)->value.toBool();
}

} // namespace

CScrollerBar::CScrollerBar() = default;
CScrollerBar::~CScrollerBar() = default;

// The names are also used inside this class: runEvent sends "scroll-start", "scroll-stop" and
// "scroll-timer", and listenObject routes ticks and view changes to "scroll-timer" and
// "update-scroller". Renaming one here means changing those calls too. Handlers that read
// attributes need the data variant of the thunk.
void CScrollerBar::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setEventHandler("change-ratio-by", ZYN_EVENT_DATA_THUNK(CScrollerBar, onChangeRatioBy));
    info.setEventHandler("scroll", ZYN_EVENT_DATA_THUNK(CScrollerBar, onScroll));
    info.setEventHandler("scroll-by", ZYN_EVENT_DATA_THUNK(CScrollerBar, onScrollBy));
    info.setEventHandler("scroll-start", ZYN_EVENT_DATA_THUNK(CScrollerBar, onScrollStart));
    info.setEventHandler("scroll-stop", ZYN_EVENT_THUNK(CScrollerBar, onScrollStop));
    info.setEventHandler("scroll-timer", ZYN_EVENT_THUNK(CScrollerBar, onScrollTimer));
    info.setEventHandler("scrolled-view-changed", ZYN_EVENT_THUNK(CScrollerBar, onScrolledViewChanged));
    info.setEventHandler("switch-snapshot", ZYN_EVENT_THUNK(CScrollerBar, onSwitchSnapshot));
    info.setEventHandler("update-scroller", ZYN_EVENT_THUNK(CScrollerBar, onUpdateScroller));
}

CError* CScrollerBar::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    isDisabledWhenMissing = false;
    m_offsetParamIndex = addParamName(CString(".ui-param-offset"), true);
    m_ratioParamIndex = addParamName(CString(".ui-param-ratio"), true);
    m_snapshotIndex = 0;
    m_isResizeable = getAttrBool("is-resizeable");
    m_isShowRealRange = getAttrBool("is-show-real-range");
    m_isSnapshotsEnabled = getAttrBool("is-snapshots-enabled");
    m_isVertical = getAttrBool("is-vertical");
    // setRatio compares with this time to change the parent's "shown" state immediately during the
    // first moments after init.
    m_initTime = CUIClock::now();
    for (int32_t& slot : m_thumbSlots)
        slot = addColorSlot();
    if (m_isShowRealRange)
        m_realRangeSlot = addColorSlot();

    // The timer child is created once here, but the bar listens to its ticks just between
    // onScrollStart and onScrollStop.
    CAttrMap timerAttrs;
    timerAttrs.findOrInsertCStr("fps")->value = CAttrValue::fromDouble(getAttrDouble("scroll-fps"));
    CObject* timer = nullptr;
    if (CError* error =
            createChild(timer, getAttrString("timer-tag"), CString("scroll-timer"), true, &timerAttrs, nullptr))
        return CError::add(error, ZYN_HERE, getFullName());
    m_scrollTimer = timer;

    if (CViewColorSet* colors = colorSet()) {
        colors->setColorName(0, CString());
        colors->setColorName(1, CString("Edge"));
    }
    if (CError* error = syncFromScrolledView())
        return CError::add(error, ZYN_HERE, getFullName());
    // A resizeable bar stays useful at ratio 1, since its handles can shrink the range, so the
    // parent is shown once here and setRatio leaves that state alone.
    if (m_isResizeable && parentAsView()) {
        if (CError* error = parentAsView()->setState(CString("shown"), true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    m_scrolledView.init(getParent(), CString(), CString("scrolled-view-changed"), this, CString("scrolled-view"));
    followScrolledView();
    return nullptr;
}

// Ends a running drag and drops both kinds of listening before the base class is torn down.
// Clearing the followed name lets a later followScrolledView register afresh instead of taking the
// view as already followed.
void CScrollerBar::deinit()
{
    m_dragInfo.end();
    if (!m_followedViewName.isEmpty())
        unlistenObject(m_followedViewName, CString("update-scroller"));
    m_followedViewName = CString();
    m_scrolledView.unlistenTargets();
    CView::deinit();
}

void CScrollerBar::followScrolledView()
{
    // A new scrolled view is followed at once: the registration goes with
    // the parent's "scrolled-view", not with the first view it named.
    CObject* parent = getParent();
    const CString name = parent ? parent->resolveObjectName(parent->getAttrString("scrolled-view")) : CString();
    // An unchanged name must stop here, otherwise each call would register the same listener
    // again. An empty name passes when a view was followed before, so the old registration is
    // removed and none is added.
    if (name == m_followedViewName)
        return;
    if (!m_followedViewName.isEmpty())
        unlistenObject(m_followedViewName, CString("update-scroller"));
    m_followedViewName = name;
    if (!name.isEmpty())
        listenObject(name, CString("update-scroller"), CString("update-scroller"));
}

// Pixel length along the scroll axis, 0 while there is no area. Callers that divide by it or lay
// out with it first reject anything below 0.1.
double CScrollerBar::length() const
{
    const CViewArea* own = area();
    if (!own)
        return 0.0;
    return m_isVertical ? own->totalRect().height : own->totalRect().width;
}

// --- the scrolled view ----------------------------------------------------------

void CScrollerBar::readScrolledView(CView* view, double& offset, double& ratio) const
{
    offset = 0.0;
    ratio = 1.0;
    const CViewArea* viewArea = view ? view->area() : nullptr;
    if (!viewArea || !viewArea->isScrollable())
        return;
    offset = viewArea->value(m_isVertical ? CViewArea::kOffsetY : CViewArea::kOffsetX);
    ratio = viewArea->value(m_isVertical ? CViewArea::kRatioY : CViewArea::kRatioX);
}

// The view must not be null. The flag picks the attribute, offset or ratio, and the bar's
// orientation picks the axis. The bar's own fields stay untouched.
CError* CScrollerBar::writeScrolledView(CView* view, bool offset, double value)
{
    const char* name = offset ? (m_isVertical ? "offset-y" : "offset-x") : (m_isVertical ? "ratio-y" : "ratio-x");
    if (CError* error = view->setAttrReal(CString(name), value, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CScrollerBar::writeParam(int32_t index, double value)
{
    if (!hasParamNames() || !isActive)
        return;
    if (CUIParam* param = paramAt(index)) {
        CParamValue v;
        v.v[0] = value;
        param->setNormalizedValue(0, v);
    }
}

void CScrollerBar::invalidateViews(CView* view)
{
    invalidate();
    if (view)
        view->invalidate();
}

// Moves the visible range. With writeView false nothing is sent to the view or the ui-param, which
// is how values read from the view are taken over. With adjustThumb false the thumb is left to the
// caller, as setRatio needs because it computes the thumb itself.
CError* CScrollerBar::setOffset(double value, bool writeView, bool adjustThumb)
{
    CView* view = m_scrolledView.get();
    if (!view)
        return nullptr;
    // The range must end inside the content, so with a ratio of 0.3 an offset of 0.9 becomes 0.7.
    // The limit uses m_ratio, so a caller that changes both has to set the ratio first.
    const double e = value < 0.0 ? 0.0 : std::min(1.0 - m_ratio, value);
    const double diff = e - m_offset;
    if (std::fabs(diff) <= kNoChange)
        return nullptr;
    m_offset = e;
    if (adjustThumb) {
        double g = m_thumbOffset + diff;
        // A thumb held at its minimum size is longer than the range, so it moves half as far, but
        // is pushed along when the range would stick out. With ratio 0.05 and a thumb of 0.2 at
        // 0.5, moving the offset from 0.6 to 0.8 first gives 0.6; the range ends at 0.85, past the
        // thumb's 0.8, so the thumb goes to 0.65.
        if (m_thumbRatio > m_ratio) {
            g -= 0.5 * diff;
            if (diff < 0.0 && g > e)
                g = e;
            if (diff > 0.0 && m_ratio + e > m_thumbRatio + g)
                g = m_ratio + e - m_thumbRatio;
        }
        // The full-size thumb must stay on the bar too; its limit is tighter than that of the
        // offset when the thumb is longer than the range.
        m_thumbOffset = g < 0.0 ? 0.0 : std::min(1.0 - m_thumbRatio, g);
    }
    if (writeView) {
        if (CError* error = writeScrolledView(view, true, m_offset))
            return error;
        writeParam(m_offsetParamIndex, m_offset);
    }
    layoutThumb();
    invalidateViews(view);
    return nullptr;
}

// Resizes the visible range around a fixed point: a negative anchor keeps its start, 0 its centre,
// a positive one its end. Each branch sets m_ratio and works out the thumb in locals, which are
// stored after the branch, because setOffset may lay out the thumb in between.
CError* CScrollerBar::setRatio(double value, int32_t anchor, bool writeView)
{
    CView* view = m_scrolledView.get();
    const double L = length();
    // Without this test a bar with no length would divide by zero in the next step.
    if (!view || L < 0.1)
        return nullptr;
    // Smallest thumb ratio on this bar: 0.2 for 200 pixels, and 1 for a bar of 40 pixels or less,
    // where the thumb fills it.
    const double m = std::min(L, kMinThumbPixels) / L;
    const CViewArea* viewArea = view->area();
    const double r0 = viewArea ? (m_isVertical ? viewArea->minRatioY() : viewArea->minRatioX()) : 0.0;
    double f = value < r0 ? r0 : std::min(1.0, value);
    double h = f - m_ratio;
    if (std::fabs(h) <= kNoChange)
        return nullptr;
    const double l = m_thumbRatio;
    const double t = m_offset;
    const double g = m_ratio;
    double thumbOffset = m_thumbOffset;
    double thumbRatio = m_thumbRatio;
    if (anchor < 0) {
        // The start is fixed, so growth stops where the end reaches 1: from offset 0.7 the ratio
        // can be 0.3 at most.
        if (t > 1.0 - f)
            f = 1.0 - t;
        m_ratio = f;
        if (f > m) {
            thumbOffset = t;
            // The thumb has its minimum size and the growing range passes its end, so both ends
            // are aligned. With m 0.2, offset 0.5, new ratio 0.15 and the thumb at 0.4, the thumb
            // moves to 0.45 and both end at 0.65.
            thumbRatio = f;
        } else if (f > g && t - m + f > m_thumbOffset) {
            thumbOffset = t - m + f;
            thumbRatio = m;
        } else {
            thumbRatio = m;
        }
    } else if (anchor == 0) {
        // m_ratio has to be set before setOffset, which clamps against it. Half the change goes to
        // each side: offset 0.4 with ratio 0.2 growing to 0.4 gives offset 0.3, so the centre
        // stays at 0.5. Close to the end the range is put against the end instead.
        m_ratio = f;
        CError* error = t > 1.01 - f ? setOffset(1.0 - f, writeView, false) : setOffset(t - 0.5 * h, writeView, false);
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
        // The thumb is derived from the offset setOffset has just clamped. If the range is shorter
        // than the minimum, the thumb is centred on it: ratio 0.1 at 0.5 with m 0.2 puts the thumb
        // at 0.45.
        if (m > m_ratio) {
            thumbRatio = m;
            thumbOffset = std::clamp((m_ratio - m) * 0.5 + m_offset, 0.0, 1.0 - m);
        } else {
            thumbOffset = m_offset;
            thumbRatio = m_ratio;
        }
    } else {
        // The end is fixed, so growth stops when the start reaches 0. Offset 0.1 and ratio 0.3
        // asked to become 0.5 would need 0.2 of room; the change is cut to 0.1, giving ratio 0.4
        // at offset 0 with the end still at 0.4.
        if (t - h < 0.0)
            h = t;
        const double u = g + h;
        m_ratio = u;
        const double n = t - h;
        if (u > m) {
            thumbOffset = std::clamp(n, 0.0, std::max(0.0, 1.0 - u));
            thumbRatio = u;
        } else if (u > g && m_thumbOffset > t && m_thumbOffset + l > u + t) {
            thumbOffset = t;
            thumbRatio = m;
        } else {
            // Moving the start by the change in thumb size keeps the thumb's end where it was.
            thumbOffset = m_thumbOffset - m + l;
            thumbRatio = m;
        }
        if (CError* error = setOffset(n, writeView, false))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    m_thumbOffset = thumbOffset;
    m_thumbRatio = thumbRatio;
    if (writeView) {
        if (CError* error = writeScrolledView(view, false, m_ratio))
            return error;
        writeParam(m_ratioParamIndex, m_ratio);
    }
    // A bar that cannot be resized has nothing to do while all content is visible, so its parent
    // loses "shown" at ratio 1 and gets it back below that. This is reached on a ratio change, not
    // on a call that leaves the ratio as it was.
    if (!m_isResizeable && parentAsView()) {
        const bool immediate = CUIClock::now() - m_initTime < 1.0;
        CError* error = std::fabs(m_ratio - 1.0) <= kNoChange ? parentAsView()->unsetState(CString("shown"), immediate)
                                                              : parentAsView()->setState(CString("shown"), immediate);
        if (error)
            return CError::add(error, ZYN_HERE, getFullName());
    }
    layoutThumb();
    invalidateViews(view);
    return nullptr;
}

// The offset is set twice because the first call is clamped by the old ratio and setRatio then
// shifts it around the centre. From offset 0 and ratio 1 to 0.5 and 0.2: the first call stays at
// 0, setRatio moves to 0.4, and the last call lands on 0.5. All three pass writeView false, so
// nothing is echoed to the view or the ui-params.
CError* CScrollerBar::syncFromScrolledView()
{
    CView* view = m_scrolledView.get();
    if (!view)
        return nullptr;
    double offset = 0.0;
    double ratio = 1.0;
    readScrolledView(view, offset, ratio);
    if (CError* error = setOffset(offset, false, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setRatio(ratio, 0, false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setOffset(offset, false, true))
        return CError::add(error, ZYN_HERE, getFullName());
    layoutThumb();
    return nullptr;
}

// Swaps between two remembered ranges. The current one is stored in the slot being left, so
// changes made since the last switch come back with the next one. The values go straight to the
// view and the ui-params, not through setOffset and setRatio.
CError* CScrollerBar::switchSnapshot()
{
    if (!m_isSnapshotsEnabled)
        return nullptr;
    CView* view = m_scrolledView.get();
    if (!view)
        return nullptr;
    double offset = 0.0;
    double ratio = 1.0;
    readScrolledView(view, offset, ratio);
    const int32_t i = m_snapshotIndex;
    m_snapshotIndex = 1 - i;
    m_snapshots[i] = Snapshot{offset, ratio};
    const Snapshot shown = m_snapshots[1 - i];
    if (CError* error = writeScrolledView(view, true, shown.offset))
        return error;
    if (CError* error = writeScrolledView(view, false, shown.ratio))
        return error;
    if (CError* error = view->updateScroller())
        return CError::add(error, ZYN_HERE, getFullName());
    writeParam(m_offsetParamIndex, shown.offset);
    writeParam(m_ratioParamIndex, shown.ratio);
    m_hoveredPart = kNone;
    invalidate();
    return nullptr;
}

// --- thumb ----------------------------------------------------------------------

void CScrollerBar::layoutThumb()
{
    const double L = length();
    if (L < 0.1 || !area())
        return;
    const double W = area()->totalRect().width;
    const double H = area()->totalRect().height;
    auto along = [this](int32_t image) {
        double w = 0.0;
        double h = 0.0;
        getImageSize(image, true, w, h);
        return m_isVertical ? h : w;
    };
    const double E2 = along(2);
    const double E1 = along(1);
    // Without resizing the handles have no length, so isInside cannot match them and the body
    // covers the whole thumb.
    const double H4 = m_isResizeable ? along(4) : 0.0;
    const double H3 = m_isResizeable ? along(3) : 0.0;
    auto rect = [&](double at, double size) {
        return m_isVertical ? CViewRect{0.0, at, W, size} : CViewRect{at, 0.0, size, H};
    };
    if (m_isShowRealRange) {
        const CViewRect band = m_isVertical ? CViewRect{0.4 * W, m_offset * L, 0.2 * W, L * m_ratio}
                                            : CViewRect{m_offset * L, 0.4 * H, L * m_ratio, 0.2 * H};
        setColorSlotRect(m_realRangeSlot, band);
    }
    // With a bar of 200 pixels, thumb offset 0.25 and ratio 0.3, the thumb runs from 50 to 110.
    // Caps of 4 pixels leave the fill 54 to 106; handles of 10 pixels leave the body 60 to 100 for
    // hits.
    const double b = m_thumbOffset * L;
    const double c = m_thumbRatio * L;
    setColorSlotRect(m_thumbSlots[2], rect(tenthOfPixel(b), E2));
    setColorSlotRect(m_thumbSlots[0], rect(tenthOfPixel(b + E2), c - E2 - E1));
    setColorSlotRect(m_thumbSlots[1], rect(tenthOfPixel(b + c - E1), E1));
    setColorSlotRect(m_thumbSlots[4], rect(b, H4));
    setColorSlotRect(m_thumbSlots[3], rect(b + c - H3, H3));
    // The hit areas follow the handles, not the caps, and are not rounded.
    m_partRects[kStartHandle] = rect(b, H4);
    m_partRects[kBody] = rect(b + H4, c - H3 - H4);
    m_partRects[kEndHandle] = rect(b + c - H3, H3);
    const int32_t alignH = m_isVertical ? 0 : 2;
    const int32_t alignV = m_isVertical ? 2 : 0;
    for (int32_t i = 0; i < 5; ++i)
        getAlignedImageCoords(i, true, alignH, alignV, m_thumbSlots[i], m_imagePos[i].x, m_imagePos[i].y);
}

CError* CScrollerBar::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return CError::add(error, ZYN_HERE, getFullName());
    layoutThumb();
    return nullptr;
}

bool CScrollerBar::checkDrawable(int32_t)
{
    return true;
}

// A selected colour variant holds for the draws after it, so the thumb and each handle select
// their own first. The real range is inverted last, since it has to act on the thumb already
// drawn.
void CScrollerBar::draw()
{
    selectColorVariant(CString(m_hoveredPart == kBody ? "Hilite" : ""));
    drawImage(0, true, m_imagePos[0].x, m_imagePos[0].y, m_thumbSlots[0], 1.0, !m_isVertical, m_isVertical, false);
    drawImage(1, true, m_imagePos[1].x, m_imagePos[1].y, m_thumbSlots[1], 1.0, false, false, false);
    drawImage(2, true, m_imagePos[2].x, m_imagePos[2].y, m_thumbSlots[2], 1.0, false, false, false);
    if (m_isResizeable) {
        selectColorVariant(CString(m_hoveredPart == kEndHandle ? "Hover" : ""));
        drawImage(3, true, m_imagePos[3].x, m_imagePos[3].y, m_thumbSlots[3], 1.0, false, false, false);
        selectColorVariant(CString(m_hoveredPart == kStartHandle ? "Hover" : ""));
        drawImage(4, true, m_imagePos[4].x, m_imagePos[4].y, m_thumbSlots[4], 1.0, false, false, false);
    }
    if (m_isShowRealRange)
        invertColorSlot(m_realRangeSlot);
}

// --- commands -------------------------------------------------------------------

CError* CScrollerBar::onChangeRatioBy(CAttrMap& attrs)
{
    if (!m_isResizeable)
        return nullptr;
    if (CError* error = setRatio(m_ratio + realField(attrs, "delta"), 0, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CScrollerBar::onScroll(CAttrMap& attrs)
{
    if (CError* error = setOffset(realField(attrs, "offset"), true, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CScrollerBar::onScrollBy(CAttrMap& attrs)
{
    if (CError* error = setOffset(m_offset + realField(attrs, "delta"), true, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Makes one step at once, then repeats on timer ticks. The countdown is set after the first
// "scroll-timer" event, as onScrollTimer would otherwise use that event up for counting. The next
// four ticks are skipped and the fifth moves again, which gives the pause before repeating.
CError* CScrollerBar::onScrollStart(CAttrMap& attrs)
{
    m_scrollStep = realField(attrs, "delta") * 0.1;
    if (CError* error = runEvent(CString("scroll-timer")))
        return CError::add(error, ZYN_HERE, getFullName());
    m_repeatCountdown = 4;
    if (m_scrollTimer)
        listenObject(m_scrollTimer->getFullName(), CString("tick"), CString("scroll-timer"));
    return nullptr;
}

CError* CScrollerBar::onScrollStop()
{
    if (m_scrollTimer)
        unlistenObject(m_scrollTimer->getFullName(), CString("tick"));
    // A countdown left over from a short press would swallow the immediate first step of the next
    // onScrollStart.
    m_repeatCountdown = 0;
    return nullptr;
}

CError* CScrollerBar::onScrollTimer()
{
    if (m_repeatCountdown > 0) {
        --m_repeatCountdown;
        return nullptr;
    }
    if (CError* error = setOffset(m_offset + m_scrollStep, true, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Following comes before the test for a view, so that a registration on the former view is dropped
// even if no new one is there. When both ui-params are available, their values are put into the
// new view rather than the reverse.
CError* CScrollerBar::onScrolledViewChanged()
{
    followScrolledView();
    if (!m_scrolledView.get())
        return nullptr;
    if (hasParamNames() && isActive && paramAt(m_offsetParamIndex) && paramAt(m_ratioParamIndex)) {
        if (CError* error = applyNamedParams())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (CViewArea* own = area()) {
        own->setForceUpdate(true);
        if (CValueGraph* graph = own->graph())
            graph->addAreaToPlace(own);
    }
    return nullptr;
}

CError* CScrollerBar::onSwitchSnapshot()
{
    if (CError* error = switchSnapshot())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CScrollerBar::onUpdateScroller()
{
    // During a drag the bar is the source of the values, and syncing from the view in the middle
    // would disturb the range and thumb being dragged.
    if (m_activePart != kNone)
        return nullptr;
    if (CError* error = syncFromScrolledView())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// --- ui-params ------------------------------------------------------------------

CError* CScrollerBar::onUIParamUpdate(const CUIParamUpdateInfo& info)
{
    if (info.count != 0)
        return nullptr;
    if (CError* error = applyNamedParams())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Takes effect just when the view and both params are there. The values are written to the view
// and then read back, so the bar shows what the view holds, and the params are not written again
// by their own update.
CError* CScrollerBar::applyNamedParams()
{
    CView* view = m_scrolledView.get();
    CUIParam* offsetParam = paramAt(m_offsetParamIndex);
    CUIParam* ratioParam = paramAt(m_ratioParamIndex);
    if (!view || !offsetParam || !ratioParam)
        return nullptr;
    const double offset = offsetParam->getNormalizedValue(0).v[0];
    const double ratio = ratioParam->getNormalizedValue(0).v[0];
    if (CError* error = writeScrolledView(view, false, ratio))
        return error;
    if (CError* error = writeScrolledView(view, true, offset))
        return error;
    return syncFromScrolledView();
}

// --- mouse ----------------------------------------------------------------------

bool CScrollerBar::isInside(int32_t part, double x, double y) const
{
    const CViewRect& r = m_partRects[part];
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

CError* CScrollerBar::beginDrag(bool hide)
{
    if (m_isPopupDrag)
        hide = false;
    m_isCursorHiddenDrag = hide;
    if (CError* error = m_dragInfo.begin(this, nullptr, m_isVertical, hide, false))
        return CError::add(error, ZYN_HERE, getFullName());
    // Gives the drag the pixels left in each direction: offset 0.25 and ratio 0.5 on 200 pixels
    // allow -50 to 50. A resizeable bar sets no such limit and relies on the clamping in setOffset
    // and setRatio.
    if (!m_isResizeable) {
        const double L = length();
        m_dragInfo.setLimit(-m_offset * L, (1.0 - m_ratio - m_offset) * L);
    }
    return nullptr;
}

// Picks the part to drag and starts the drag. Panning takes the body wherever the pointer is. A
// part that is already active is skipped, so repeated calls during a drag do not restart it.
CError* CScrollerBar::beginPartDrag(double x, double y, bool rightButton, bool pan, bool allowPageScroll)
{
    if (pan) {
        if (m_activePart != kBody) {
            m_activePart = kBody;
            if (CError* error = beginDrag(true))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    } else {
        for (int32_t i = kBody; i <= kStartHandle; ++i) {
            if (!isInside(i, x, y) || i == m_activePart)
                continue;
            m_activePart = i;
            // The cursor stays visible just for a left drag of a body that matches the range. A
            // thumb longer than the range moves at half speed and would slip away from a visible
            // cursor.
            const bool hide = rightButton || i != kBody || m_thumbRatio > m_ratio;
            if (CError* error = beginDrag(hide))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    // A left press beside the thumb scrolls by pages. onScrollStart multiplies the delta by 0.1,
    // so the factor 10 makes one step equal to the visible range: ratio 0.2 gives delta 2 and a
    // step of 0.2.
    if (allowPageScroll && m_activePart == kNone && !rightButton) {
        const CViewRect& body = m_partRects[kBody];
        const double direction = (m_isVertical ? y < body.y : x < body.x) ? -1.0 : 1.0;
        CAttrMap attrs;
        attrs.findOrInsertCStr("delta")->value = CAttrValue::fromDouble(direction * 10.0 * m_ratio);
        if (CError* error = runEvent(CString("scroll-start"), attrs))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CScrollerBar::endPopupDrag()
{
    m_dragInfo.end();
    m_activePart = kNone;
    if (CView* view = m_scrolledView.get())
        view->invalidate();
    m_isPopupDrag = false;
    return nullptr;
}

CError* CScrollerBar::onMouseMove(CAttrMap& attrs)
{
    if (CError* error = CView::onMouseMove(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    const double L = length();
    if (L < 0.1)
        return nullptr;
    const double x = realField(attrs, "x");
    const double y = realField(attrs, "y");
    const bool pan = boolField(attrs, "is-pan");
    const int32_t button = attrs.findOrInsertCStr("button")->value.toInt();
    // In a popup window the drag can start from a move, without a press seen by this bar.
    // m_isPressSeen keeps this path from competing with a drag that onMousePress began.
    if (button == 76 && rootAsView() && rootAsView()->getAttrBool("is-popup-window") && !m_isPressSeen) {
        m_isPopupDrag = true;
        if (CError* error = beginPartDrag(x, y, false, pan, false))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    bool hit = false;
    bool repaint = false;
    for (int32_t i = kBody; i <= kStartHandle; ++i) {
        if (m_activePart == kNone) {
            if (!pan && isInside(i, x, y)) {
                hit = true;
                if (m_hoveredPart != i) {
                    m_hoveredPart = i;
                    repaint = true;
                }
            }
        } else if (i == m_activePart) {
            // The drag info must take in this move before its deltas are read.
            m_dragInfo.update(boolField(attrs, "is-shift"));
            // A hidden cursor is kept from running away: while panning on each tenth move,
            // otherwise when it leaves the bar along its axis.
            if (m_isCursorHiddenDrag) {
                if (pan) {
                    if (++m_panMoveCount % 10 == 0)
                        m_dragInfo.confinePointer(true);
                } else {
                    const double along = m_isVertical ? y : x;
                    const double size = m_isVertical ? area()->totalRect().height : area()->totalRect().width;
                    if (along < 0.0 || along > size)
                        m_dragInfo.confinePointer(true);
                }
            }
            // Pixels become a fraction of the bar, so 10 pixels on a bar of 200 change a value by
            // 0.05. The end handle adds it to the ratio with the start fixed; the start handle
            // subtracts it with the end fixed, so moving that handle back makes the range grow.
            const double u = (m_isVertical ? m_dragInfo.deltaY() : m_dragInfo.deltaX()) / L;
            CError* error = nullptr;
            if (i == kEndHandle)
                error = setRatio(m_ratio + u, -1, true);
            else if (i == kStartHandle)
                error = setRatio(m_ratio - u, 1, true);
            else if (m_isResizeable && button == 82)
                error = setRatio(m_isVertical ? m_ratio - u : m_ratio + u, 0, true);
            else
                error = setOffset(m_offset + u, true, true);
            if (error)
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    // Hover is cleared just while nothing is dragged, so the dragged part keeps its highlight when
    // the pointer leaves it.
    if (!hit && m_activePart == kNone && m_hoveredPart != kNone) {
        m_hoveredPart = kNone;
        repaint = true;
    }
    if (repaint)
        invalidate();
    return nullptr;
}

CError* CScrollerBar::onMousePress(CAttrMap& attrs)
{
    if (CError* error = CView::onMousePress(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // A real press replaces a drag that began without one, so that drag is closed before a new
    // part is chosen.
    if (m_isPopupDrag) {
        if (CError* error = endPopupDrag())
            return error;
    }
    m_isPressSeen = true;
    if (!m_scrolledView.get())
        return nullptr;
    const bool pan = boolField(attrs, "is-pan");
    // A double click that switches snapshots returns before beginPartDrag, so it starts neither a
    // drag nor a page scroll.
    if (boolField(attrs, "is-double-click") && !pan && m_isSnapshotsEnabled) {
        if (CError* error = switchSnapshot())
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    if (CError* error = beginPartDrag(realField(attrs, "x"), realField(attrs, "y"), false, pan, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (pan) {
        m_hoveredPart = kBody;
        invalidate();
    }
    return nullptr;
}

CError* CScrollerBar::onMousePressR(CAttrMap& attrs)
{
    if (CError* error = CView::onMousePressR(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    const bool pan = boolField(attrs, "is-pan");
    // Page scrolling is allowed here in the call, but beginPartDrag refuses it for the right
    // button.
    if (CError* error = beginPartDrag(realField(attrs, "x"), realField(attrs, "y"), true, pan, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (pan) {
        m_hoveredPart = kBody;
        invalidate();
    }
    return nullptr;
}

CError* CScrollerBar::onMouseRelease(CAttrMap& attrs)
{
    if (CError* error = CView::onMouseRelease(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    m_isPressSeen = false;
    const bool pan = boolField(attrs, "is-pan");
    const CHIDInfo* mouse = getMouseInfo();
    // A cursor hidden for the drag is put on the part it moved. This needs m_activePart as an
    // index, so it has to come before that is reset, and before the drag ends.
    if (mouse && !mouse->cursorShown && m_activePart != kNone)
        m_dragInfo.centerPointer(m_partRects[m_activePart]);
    m_activePart = kNone;
    if (pan) {
        m_hoveredPart = kNone;
        invalidate();
    }
    m_dragInfo.end();
    // Whether the press started a page scroll is not recorded, so the stop event is sent on each
    // left release.
    if (CError* error = runEvent(CString("scroll-stop")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CScrollerBar::onMouseReleaseR(CAttrMap& attrs)
{
    if (CError* error = CView::onMouseReleaseR(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    const bool pan = boolField(attrs, "is-pan");
    if (m_activePart != kNone) {
        if (pan) {
            m_hoveredPart = kNone;
            invalidate();
        } else {
            m_dragInfo.centerPointer(m_partRects[m_activePart]);
        }
        m_activePart = kNone;
    }
    m_dragInfo.end();
    return nullptr;
}

CError* CScrollerBar::onMouseExit()
{
    if (m_hoveredPart != kNone) {
        m_hoveredPart = kNone;
        invalidate();
    }
    // Such a drag has no press of its own to wait for a release, so leaving the bar ends it.
    if (m_isPopupDrag)
        return endPopupDrag();
    return nullptr;
}

// Zooms around the centre on a resizeable bar and scrolls on others, 0.1 per unit of delta: ratio
// 0.5 with delta 1 becomes 0.6. It is ignored during a drag, which owns the values.
CError* CScrollerBar::onMouseWheel(CAttrMap& attrs)
{
    if (m_activePart != kNone)
        return nullptr;
    if (m_hoveredPart != kNone) {
        m_hoveredPart = kNone;
        invalidate();
    }
    const double delta = realField(attrs, "delta");
    CError* error =
        m_isResizeable ? setRatio(m_ratio + 0.1 * delta, 0, true) : setOffset(m_offset - 0.1 * delta, true, true);
    if (error)
        return CError::add(error, ZYN_HERE, getFullName());
    // The thumb may have moved under a resting pointer, so the hover cleared above is worked out
    // again from the event's position.
    return onMouseMove(attrs);
}

} // namespace zyn
