#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CDragInfo.h"
#include "UI/CGlobalSettings.h"
#include "UI/CView.h"

#include <cstdint>

namespace zyn {

class CControlSurface;
class CUIParam;

// The element "ui:ui-param-controller": turns mouse gestures into edits of
// one ui-param ("ui-param"): vertical drags of the parent view, wheel steps,
// and scaling a run of elements about a centre. Read-outs call its drag and
// wheel operations from their own mouse handlers; the curve tools run its
// scale commands from view commands. Every gesture edits normalised values
// of one component (the second when the ui-param has two), clamps them to
// 0..1 and is one edit of the ui-param, so one undo step.
//
// "ui-param-count" names a ui-param whose element 0 counts the elements a
// whole-run gesture covers; "sensitivity" scales drags; "is-axis-zero"
// scales about 0.5; "update-fps" of 1 or more collects drag values and
// writes them on the ticks of a child timer ("timer-tag") and on release.
// The precisions come from "ui.global-settings". "control-surface" names the
// curve surface whose selected points a scale drag moves (all of them when
// nothing is selected).
class CUIParamController : public CView
{
public:
    CUIParamController();
    ~CUIParamController() override;

    ZYN_MUST_CHECK CError* init() override;
    // Ends a drag still running: its edit is closed as one step.
    void deinit() override;

    // --- gestures ---
    // mode 0 scales about the centre, 1 offsets; first or count -1: every
    // counted element.
    void beginDrag(int32_t mode, int32_t first, int32_t count);
    void dragTo(bool fine, bool invert, bool stopAtLimits);
    void endDrag();
    void applyDelta(double delta, int32_t first, int32_t count, bool fine);

    // --- handlers ---
    ZYN_MUST_CHECK virtual CError* attrUpdateFps(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* onAdvanceScale(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onFinishScale();
    ZYN_MUST_CHECK virtual CError* onScale(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onStartScale(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onUpdateTimer();

    bool isDragging() const { return m_isDragging; }
    bool isEditOpen() const { return m_isEditOpen; }
    double dragScale() const { return m_dragScale; }
    double centre() const { return m_centre; }
    int32_t firstElement() const { return m_firstElement; }
    const CArray<double>& startValues() const { return m_startValues; }
    int32_t pendingCount() const { return m_pendingValues.count(); }
    CObject* updateTimer() const { return m_updateTimer; }
    // The counted elements now: "ui-param-count" rounded, within the
    // ui-param's elements.
    int32_t countedElements();

    static void registerHandlers(CClassInfo& info);

private:
    // The edited ui-param, or null; a name that finds none is traced.
    CUIParam* resolveParams();
    CUIParam* resolveOne(CTarget<CUIParam*>& target, const char* attrName);
    double computeCentre(CUIParam* param, int32_t count);
    double normalizedComponent(CUIParam* param, int32_t element);
    void setElement(CUIParam* param, int32_t element, double value);
    // A dragged element at v: back at its start value it gets the plain
    // value it had at the press, bit for bit.
    void setDraggedElement(CUIParam* param, int32_t element, double value);
    void openEdit(CUIParam* param);
    bool isDiscrete(CUIParam* param);
    double snapDiscrete(CUIParam* param, double value);
    // The elements a gesture covers from first and count, -1 in either
    // meaning every counted element.
    void gestureRun(int32_t first, int32_t count, int32_t& from, int32_t& n);
    void stopUpdateTimer();

    double m_dragScale = 0.0;
    double m_centre = 0.5;
    int32_t m_dragMode = 0;
    CIntMap<double> m_pendingValues;
    CDragInfo m_dragInfo;
    CArray<double> m_startValues;
    // The start values as plain values of the component; NaN once a wheel
    // step moved the start.
    CArray<double> m_startPlain;
    int32_t m_firstElement = 0;
    CTarget<CGlobalSettings*> m_globalSettings;
    bool m_isAxisZero = false;
    bool m_isEditOpen = false;
    bool m_isDragging = false;
    int32_t m_componentIndex = 0;
    double m_sensitivity = 1.0;
    CTarget<CUIParam*> m_uiParam;
    CTarget<CUIParam*> m_countParam;
    // The curve surface whose selection a scale drag keeps to; none: every
    // element.
    CTarget<CControlSurface*> m_controlSurface;
    CObject* m_updateTimer = nullptr;
};

} // namespace zyn
