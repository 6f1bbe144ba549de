#pragma once

#include "Core/CArray.h"
#include "Core/MustCheck.h"
#include "UI/CDragInfo.h"
#include "UI/Controls/CControlSurfaceBase.h"

#include <cstdint>

namespace zyn {

class CClassInfo;
class CUIParam;

// The control surface's handlers: the mouse (hover, selection by click and
// area, point, segment and bandwidth drags, freehand strokes, the wheel,
// the extra buttons, double-clicks, the point popup), its attribute and
// command table and its timers. Every gesture ends as one undo step.
class CControlSurfaceEvents : public CControlSurfaceBase
{
public:
    CControlSurfaceEvents();
    ~CControlSurfaceEvents() override;

    void deinit() override;
    void updateScrollOffsets() override;

    // --- mouse ---
    ZYN_MUST_CHECK CError* onMouseEnter() override;
    ZYN_MUST_CHECK CError* onMouseExit() override;
    ZYN_MUST_CHECK CError* onMouseMove(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePress(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMousePressR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseReleaseR(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseWheel(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onMouseXbuttonRelease(CAttrMap& attrs) override;
    ZYN_MUST_CHECK CError* onPopupResult(CAttrMap& attrs) override;

    // --- handler table ---
    ZYN_MUST_CHECK virtual CError* attrIsCrosshairShown(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrIsSliderMode(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrUiStyleShadowHidden(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrUpdateFps(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* onAutoScrollTimer();
    ZYN_MUST_CHECK virtual CError* onCopyGroup(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onCsvLoad();
    ZYN_MUST_CHECK virtual CError* onCsvSave();
    ZYN_MUST_CHECK virtual CError* onDisableFreeformDrawing();
    ZYN_MUST_CHECK virtual CError* onMinMaxUpdate(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* performCsvLoad(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* performCsvSave(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* reset(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onSelNext();
    ZYN_MUST_CHECK virtual CError* onSelPrev();
    ZYN_MUST_CHECK virtual CError* onToggleFreeformDrawing(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onUnholdTimer();
    ZYN_MUST_CHECK virtual CError* onUpdateTimer();

    // --- the point drag ---
    void dragStart(double x, double y);
    void dragStep(double x, double y, bool sliderCtrl, bool fine, bool isOutside, bool ctrl);
    void updateAxisLocks(bool ctrl, bool alt);
    void bandwidthDragBegin();
    void bandwidthStep(bool fine);
    void bandwidthDragEnd();
    ZYN_MUST_CHECK CError* applyScrollOffsets();
    // --- zoom and pan, on the scroller base views ---
    ZYN_MUST_CHECK CError* panBy(double dx, double dy);
    ZYN_MUST_CHECK CError* resetZoom();
    ZYN_MUST_CHECK CError* zoomToRect(double endX, double endY);

    // One step of a freehand stroke: the points whose column (row) the
    // pointer crossed take its height (position) there.
    void strokeStep(double x, double y, bool ctrl);

    bool isLeftButtonDown() const { return m_isLeftButtonDown; }
    bool isBandwidthDragging() const { return m_isBandwidthDragging; }
    int32_t gestureParamCount() const { return m_gestureParams.count(); }

    static void registerHandlers(CClassInfo& info);

private:
    // Listens to the update timer's ticks, or stops.
    void followUpdateTimer(bool follow);
    // A freehand stroke from the press position; its first step.
    void beginStroke(double x, double y, bool ctrl);
    // The open or save dialog of a point-list file for the current layer.
    ZYN_MUST_CHECK CError* openCsvDialog(bool save);
    // True, once, for the completion of the dialog this surface opened last
    // of that kind.
    bool takeCsvCompletion(CAttrMap& attrs, int32_t& pending);
    static CString csvPath(CAttrMap& attrs);
    // The commit and the end of both trackers at the left release; the
    // last flush comes first, so no value of this gesture lands in the next
    // undo step.
    ZYN_MUST_CHECK CError* endLeftGesture(bool hadSweep);
    // The commit at the right release, after the stroke's last flush.
    ZYN_MUST_CHECK CError* endRightGesture();
    // The gesture a held button keeps open, ended as its release would end
    // it; for a surface that goes before the button comes up. Its errors go
    // to the trace.
    void endHeldGesture();
    // One step of the auto-scroll's edge rule on one axis.
    double scrollTarget(CView* base, bool isX, double position, bool useCurrent, double stored) const;

    CDragInfo m_bandwidthDrag;
    CArray<double> m_bandwidthDragStart;
    CArray<CUIParam*> m_gestureParams;
    bool m_isLeftButtonDown = false;
    bool m_isShiftAtPress = false;
    int32_t m_csvRequestCount = 0;
    int32_t m_pendingCsvLoad = 0;
    int32_t m_pendingCsvSave = 0;
};

} // namespace zyn
