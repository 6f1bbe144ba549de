#pragma once

#include "Core/CTarget.h"
#include "UI/CDragInfo.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"
#include "UI/CViewRect.h"

#include <cstdint>

namespace zyn {

// Element "ui:scroller-bar": a horizontal or vertical bar whose thumb shows,
// and lets the user change, which part of a scrollable view's content is
// visible. The scrolled view (named by "scrolled-view" of the bar's parent)
// keeps the state in its "offset-x"/"offset-y" (start of the visible window,
// a fraction of the content) and "ratio-x"/"ratio-y" (the visible fraction)
// and raises "update-scroller" when a layout pass changes them; the bar
// follows that and writes the attributes back when the user scrolls.
//
// The thumb is never drawn shorter than 40 pixels: a smaller window is drawn
// as a larger thumb that follows the window lazily. With "is-resizeable" the
// thumb has a resize handle at each end and the bar zooms; with
// "is-snapshots-enabled" a double click swaps between two stored views. The
// two values can also live in ui-params, ".ui-param-offset" and
// ".ui-param-ratio".
class CScrollerBar : public CView, public CUIParamUpdateHandler
{
public:
    // Parts of the thumb.
    enum Part : int32_t { kNone = -1, kBody = 0, kEndHandle = 1, kStartHandle = 2 };

    CScrollerBar();
    ~CScrollerBar() override;

    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // --- mouse ---
    ZYN_MUST_CHECK CError* onMouseExit() override;
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePressR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseReleaseR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& attrs) override;

    void draw() override;
    bool checkDrawable(int32_t frame) override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;

    // --- commands ---
    ZYN_MUST_CHECK CError* onChangeRatioBy(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onScroll(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onScrollBy(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onScrollStart(CAttrMap& attrs);
    ZYN_MUST_CHECK CError* onScrollStop();
    ZYN_MUST_CHECK CError* onScrollTimer();
    ZYN_MUST_CHECK CError* onScrolledViewChanged();
    ZYN_MUST_CHECK CError* onSwitchSnapshot();
    ZYN_MUST_CHECK CError* onUpdateScroller();

    // Moves the visible window: clamped to 0 .. 1 - ratio; a change of at
    // most 2^-52 does nothing at all.
    ZYN_MUST_CHECK CError* setOffset(double value, bool writeView, bool adjustThumb);
    // Changes the visible fraction, keeping the window's start (anchor -1),
    // centre (0) or end (1); clamped to the view's minimum ratio .. 1.
    ZYN_MUST_CHECK CError* setRatio(double value, int32_t anchor, bool writeView);
    // Takes offset and ratio from the scrolled view; writes nothing back.
    ZYN_MUST_CHECK CError* syncFromScrolledView();
    ZYN_MUST_CHECK CError* switchSnapshot();
    // Places the colour slots, images and hit rectangles of the thumb.
    void layoutThumb();

    double offset() const { return m_offset; }
    double ratio() const { return m_ratio; }
    double thumbOffset() const { return m_thumbOffset; }
    double thumbRatio() const { return m_thumbRatio; }
    int32_t hoveredPart() const { return m_hoveredPart; }
    int32_t activePart() const { return m_activePart; }
    const CViewRect& partRect(int32_t part) const { return m_partRects[part]; }
    int32_t thumbSlot(int32_t index) const { return m_thumbSlots[index]; }
    int32_t realRangeSlot() const { return m_realRangeSlot; }
    CObject* scrollTimer() const { return m_scrollTimer; }
    CView* scrolledView() { return m_scrolledView.get(); }
    // The bar's length along its axis, in pixels.
    double length() const;

    static void registerHandlers(CClassInfo& info);

protected:
    ZYN_MUST_CHECK CError* onUIParamUpdate(const CUIParamUpdateInfo& info) override;

private:
    struct Snapshot
    {
        double offset = 0.0;
        double ratio = 1.0;
    };
    struct ImagePos
    {
        int32_t x = 0;
        int32_t y = 0;
    };

    // The view's offset and ratio cells of the bar's axis (0 and 1 when the
    // view does not scroll).
    void readScrolledView(CView* view, double& offset, double& ratio) const;
    ZYN_MUST_CHECK CError* writeScrolledView(CView* view, bool offset, double value);
    // The value into a ui-param of the name table while it is bound.
    void writeParam(int32_t index, double value);
    ZYN_MUST_CHECK CError* applyNamedParams();
    // Listens to "update-scroller" of the view the parent names now.
    void followScrolledView();
    ZYN_MUST_CHECK CError* beginPartDrag(double x, double y, bool rightButton, bool pan, bool allowPageScroll);
    ZYN_MUST_CHECK CError* beginDrag(bool hide);
    ZYN_MUST_CHECK CError* endPopupDrag();
    bool isInside(int32_t part, double x, double y) const;
    void invalidateViews(CView* view);

    int32_t m_thumbSlots[5] = {0, 0, 0, 0, 0};
    ImagePos m_imagePos[5];
    int32_t m_snapshotIndex = 0;
    int32_t m_panMoveCount = 0;
    int32_t m_hoveredPart = kNone;
    CDragInfo m_dragInfo;
    bool m_isCursorHiddenDrag = false;
    bool m_isPopupDrag = false;
    bool m_isPressSeen = false;
    bool m_isResizeable = false;
    bool m_isShowRealRange = false;
    bool m_isSnapshotsEnabled = false;
    bool m_isVertical = false;
    int32_t m_activePart = kNone;
    CViewRect m_partRects[3];
    int32_t m_realRangeSlot = -1;
    CTarget<CView*> m_scrolledView;
    CString m_followedViewName;
    double m_offset = 0.0;
    double m_ratio = 1.0;
    CObject* m_scrollTimer = nullptr;
    int32_t m_repeatCountdown = 0;
    double m_scrollStep = 0.0;
    Snapshot m_snapshots[2];
    double m_initTime = 0.0;
    int32_t m_offsetParamIndex = 0;
    int32_t m_ratioParamIndex = 1;
    double m_thumbOffset = 0.0;
    double m_thumbRatio = 1.0;
};

} // namespace zyn
