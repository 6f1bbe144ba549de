#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CDragInfo.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamValue.h"
#include "UI/CUIParamEditGroup.h"
#include "UI/CView.h"
#include "UI/CViewRect.h"
#include "UI/Controls/CControlSurfaceDragStart.h"
#include "UI/Controls/CControlSurfaceStructs.h"
#include "UI/Controls/CControlSurfaceSweep.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CColorSwatch;
class CMinMax;
class CRuler;
class CSpectrumContainer;
class CTextView;
class CUIParam;

// The model of the control surface ("ui:control-surface"): its layers'
// records and points, the screen records built from them, selection,
// hover and drag state, and the operations on them: initialisation, layer
// records, parameter binding, axis mapping and hit tests, selection, point
// editing, the write-back of edits, the cursor read-out and the timers'
// work. The mouse and command handlers are CControlSurfaceEvents', the
// painting CControlSurfaceVisual's.
//
// Points keep axis positions 0..1 (x from the left, y from the bottom of
// the plot area); parameters hold normalised values; the layer's range
// objects map one to the other. Edits change the point records and mark
// them; a flush writes the marks to the ui-params inside the surface's
// edit group, which each gesture commits as one undo step.
class CControlSurfaceBase : public CView
{
public:
    static constexpr double kEpsilon = 2.220446049250313e-16;

    CControlSurfaceBase();
    ~CControlSurfaceBase() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    // Ends the drags and drops the open undo step: neither may outlive the
    // surface.
    void deinit() override;

    // --- overridable steps ---
    // Takes the scroller base views' offsets as the auto-scroll's targets.
    virtual void updateScrollOffsets();
    // Rebuilds the screen records from the layers.
    ZYN_MUST_CHECK virtual CError* updatePointViews();
    // Repaints what one point shows: here the whole surface.
    virtual void invalidatePoint(const CControlSurfacePointRef& ref);

    // --- layers (the layer object forwards here) ---
    int32_t addLayer(const CString& name);
    // The record at index, or null.
    CControlSurfaceLayerState* layerAt(int32_t index) const;
    int32_t layerCount() const { return m_layers.count(); }
    void setLayerColorSwatch(int32_t index, CColorSwatch* swatch);
    void setLayerFreeformDistanceThreshold(int32_t index, double value);
    void setLayerFreeformPointCount(int32_t index, int32_t value);
    void setLayerDragSegments(int32_t index, bool value);
    void setLayerEditable(int32_t index, bool value);
    void setLayerVisible(int32_t index, bool value);
    void setLayerSorted(int32_t index, bool value);
    void setLayerVertical(int32_t index, bool value);
    ZYN_MUST_CHECK CError* setPointCount(int32_t index, int32_t count);
    void applyPointTemplates(int32_t index, const CArray<CControlSurfacePoint>& templates);
    void rebuildPointOrder(int32_t index);
    // Marks the layout area for placement, so the next layout pass places
    // the surface again and rebuilds its screen records.
    void queuePlacement();

    // --- parameter binding ---
    void activateLayerParams(int32_t layer);
    void deactivateLayerParams(int32_t layer);
    ZYN_MUST_CHECK CError* onLayerParamChanged(int32_t layer, CUIParam* param, int32_t first, int32_t count);

    // --- mapping and hit tests ---
    // Axis position to normalised parameter value (toParam) or back.
    double convertAxisValue(bool isYAxis, int32_t layer, double value, bool toParam);
    bool getDragPointPosition(double& x, double& y);
    int32_t findNearestPoint(double x, double y, bool editableOnly, bool xOnly) const;
    int32_t findNearestSegment(double x, double y, bool editableOnly) const;
    double getSegmentFraction(double x, double y, int32_t segment, double& pointX, double& pointY) const;
    bool isOverSelectedPoint(double x, double y) const;
    int32_t findLayerByName(const CString& name) const;
    void updateHover(double x, double y);
    bool isInSelectionRect(double x, double y) const;
    void deferParamUpdates();
    // Editable, active and with its points shown.
    bool isLayerHittable(int32_t layer) const;

    // --- selection ---
    void addToSelection(const CControlSurfacePointRef& ref, bool picked);
    void clearSelection(bool updateSelParam);
    void setSelParamPoint(const CControlSurfacePointRef& ref);
    ZYN_MUST_CHECK CError* selectAt(double x, double y, bool toggle, bool editableOnly);
    ZYN_MUST_CHECK CError* selectAdjacentPoint(int32_t step);
    // For the parameter controller: with nothing selected every point is.
    bool isPointSelected(CUIParam* param, int32_t element) const;
    void refreshSliderStates();

    // --- point editing ---
    ZYN_MUST_CHECK CError* getPointCount(int32_t layer, int32_t& count, int32_t& limit, int32_t group);
    ZYN_MUST_CHECK CError* addPoint(int32_t layer, double x, double y, bool inSweep, int32_t group);
    ZYN_MUST_CHECK CError* removePoint(const CControlSurfacePointRef& ref, bool inSweep, int32_t group);
    ZYN_MUST_CHECK CError* resetPointY(const CControlSurfacePointRef& ref);
    void resetPointsAt(double x, double y, bool alsoLinked);
    void reloadLayer(int32_t layer);
    // Switches a layer's freeform drawing: entering resamples the curve
    // through its points at the layer's freeform point count (at least 2),
    // leaving thins the run; one undo step. A layer without its xy and mode
    // parameters is refused and left as it is.
    ZYN_MUST_CHECK CError* setFreeformDrawing(int32_t layer, bool on);
    // The record of a valid reference (grown from the template), or null.
    CControlSurfacePoint* findPoint(const CControlSurfacePointRef& ref);
    bool isValidPoint(const CControlSurfacePointRef& ref) const;

    // --- write-back ---
    ZYN_MUST_CHECK CError* flushPointEdits();
    void markPointDirty(const CControlSurfacePointRef& ref);
    int32_t getLayerGroup(int32_t layer) const;
    ZYN_MUST_CHECK CError* sortPointsByX(int32_t layer, bool sort, int32_t group, const double* extra);

    // --- filter types ---
    void switchFilterType(const CControlSurfacePointRef& point, bool switchOnOnly, bool commit);
    ZYN_MUST_CHECK CError* openPointPopup(double x, double y);
    // The filter type of the first band-auto-type row holding v, else
    // fallback.
    int32_t bandAutoType(int32_t v, int32_t fallback) const;

    // --- timers ---
    ZYN_MUST_CHECK CError* startUnholdTimer();
    ZYN_MUST_CHECK CError* unholdParams();
    ZYN_MUST_CHECK CError* updateSelectionRect(double x, double y);

    // --- cursor read-out ---
    ZYN_MUST_CHECK CError* updateCursorReadout();
    bool isCursorHidden();
    ZYN_MUST_CHECK CError* setCurrentPoint(const CControlSurfacePointRef& ref);
    ZYN_MUST_CHECK CError* updateCurrentGraphPoint(bool force);
    ZYN_MUST_CHECK CError* updateDbDelta();
    // The note name with octave and the cents of a frequency; both empty
    // for a frequency that has no note (zero, negative, not a number).
    static void noteOfFrequency(double frequency, CString& note, CString& cents);

    // Keeps one selection per channel group and bridge.
    void switchSelectionKey();

    // --- what tests and other controls read ---
    const CControlSurfacePointRef& currentPoint() const { return m_currentPoint; }
    const CControlSurfacePointRef& hoverPoint() const { return m_hoverPoint; }
    const CControlSurfacePointRef& hoverSlider() const { return m_hoverSlider; }
    int32_t hoverSegment() const { return m_hoverSegment; }
    const CArray<CControlSurfacePointRef>& selection() const { return m_selection; }
    const CArray<CControlSurfacePointRef>& pickedPoints() const { return m_pickedPoints; }
    const CArray<CControlSurfacePointRef>& segmentEnds() const { return m_segmentEnds; }
    const CPtrArray<CControlSurfacePointLabel>& pointLabels() const { return m_pointLabels; }
    const CPtrArray<CControlSurfaceSegment>& segments() const { return m_segments; }
    const CArray<CControlSurfaceSliderBar>& sliderBars() const { return m_sliderBars; }
    int32_t sliderBarCount() const { return m_sliderBarCount; }
    const CPtrArray<CControlSurfaceBandAutoType>& bandAutoTypes() const { return m_bandAutoTypes; }
    int32_t rulerCount() const { return m_rulers.count(); }
    int32_t pointNumberViewCount() const { return m_pointNumberViews.count(); }
    int32_t hairlineViewCount() const { return m_sliderHairlines.count(); }
    CView* pointNumberView(int32_t index) { return m_pointNumberViews[index]->get(); }
    CView* hairlineView(int32_t index) { return m_sliderHairlines[index]->get(); }
    const CViewRect& selectionRect() const { return m_selectionRect; }
    double graphMarginX() const { return m_graphMarginX; }
    double graphMarginY() const { return m_graphMarginY; }
    double graphWidth() const { return m_graphWidth; }
    double graphHeight() const { return m_graphHeight; }
    int32_t currentLayer() const { return m_currentLayer; }
    const CControlSurfacePointRef& selParamPoint() const { return m_selParamPoint; }
    const CControlSurfacePointRef& addedPoint() const { return m_addedPoint; }
    const CControlSurfaceSweep& tempPoint() const { return m_tempPoint; }
    const CUIParamEditGroup& editGroup() const { return m_editGroup; }
    const CString& selectionKey() const { return m_selectionKey; }
    bool isSliderMode() const { return m_isSliderMode; }
    bool isSimpleXyParamMode() const { return m_isSimpleXyParamMode; }
    bool isCrosshairShown() const { return m_isCrosshairShown; }
    bool isShadowHidden() const { return m_isShadowHidden; }
    bool isFreehandModeAllowed() const { return m_isFreehandModeAllowed; }
    bool isSelectingArea() const { return m_isSelectingArea; }
    bool isShowingDefaultPoints() const { return m_isShowingDefaultPoints; }
    bool isUpdateNeeded() const { return m_isUpdateNeeded; }
    bool isMouseOutside() const { return m_isMouseOutside; }
    double freehandRightButtonDelta() const { return m_freehandRightButtonDelta; }
    int32_t pendingMoveCount() const { return m_pendingMoves.count(); }
    CObject* updateTimerObject() { return m_updateTimer.get(); }
    CObject* unholdTimerObject() { return m_unholdTimer.get(); }
    CObject* autoScrollTimerObject() { return m_autoScrollTimer.get(); }
    int32_t selectionSlot() const { return m_selectionSlot; }

protected:
    // The sweep moves the current layer while it runs.
    friend class CControlSurfaceSweep;

    // Invalid refs are dropped; the order of the rest is kept.
    static void removeRef(CArray<CControlSurfacePointRef>& list, const CControlSurfacePointRef& ref);
    static bool containsRef(const CArray<CControlSurfacePointRef>& list, const CControlSurfacePointRef& ref);
    void clearHover();
    // The label nearest to (x, y) whose box holds it; hittable layers only
    // when editableOnly.
    int32_t hitLabel(double x, double y, bool editableOnly) const;
    CGlobalSettings* settings();
    CSpectrumContainer* spectrumContainer();
    // Releases a timer child and unbinds its target.
    void releaseTimer(CTarget<CObject*>& timer);
    ZYN_MUST_CHECK CError* createTimer(CObject*& timer, const char* name, const CAttrMap& attrs);
    void parseBandAutoTypes(const CString& text);
    // Reads one point value of a layer parameter and maps it onto the axis.
    double axisPositionOf(int32_t layer, CUIParam* param, int32_t component, bool isYAxis, int32_t element);
    void collectPointValues(int32_t layer, int32_t point, CIntMap<CIntMap<CParamValue>>& values,
                            CArray<CUIParam*>& params, CIntMap<bool>& changed);
    // What the write-back sends for a point of its own parameters, as
    // normalised values.
    void collectOwnPointValues(int32_t layer, int32_t point, CIntMap<CIntMap<CParamValue>>& values,
                               CArray<CUIParam*>& params, CIntMap<bool>& changed);
    // Notes what the selected points' parameters hold as a drag begins.
    void noteDragStart();
    ZYN_MUST_CHECK CError* storeText(const char* name, const CString& text);
    ZYN_MUST_CHECK CError* storeInt(const char* name, int32_t value);
    ZYN_MUST_CHECK CError* storeReal(const char* name, double value);
    // The window pixel origin of the view's area.
    void areaOrigin(double& x, double& y) const;
    double viewWidth() const;
    double viewHeight() const;

    // --- members, in the order of the model ---
    CControlSurfacePointRef m_pressPoint;
    CControlSurfacePointRef m_currentPoint;
    CControlSurfacePointRef m_selParamPoint;
    double m_graphMarginX = 0.0;
    double m_graphMarginY = 0.0;
    double m_graphWidth = 0.0;
    double m_graphHeight = 0.0;
    CPtrArray<CControlSurfaceBandAutoType> m_bandAutoTypes;
    double m_popupPointX = 0.0;
    double m_popupPointY = 0.0;
    int32_t m_popupLayer = 0;
    int32_t m_pointUnderlaySlot = -1;
    double m_scrollOffsetX = 0.0;
    double m_scrollOffsetY = 0.0;
    CTarget<CObject*> m_autoScrollTimer;
    int32_t m_crosshairSlotH = -1;
    int32_t m_crosshairSlotV = -1;
    CDragInfo m_drag;
    CControlSurfacePointRef m_dragPoint;
    int32_t m_dragSegment = -1;
    double m_dragOffsetX = 0.0;
    double m_dragOffsetY = 0.0;
    struct StartPosition
    {
        double x = 0.0;
        double y = 0.0;
    };
    CArray<StartPosition> m_dragStartPositions;
    CControlSurfaceDragStart m_dragStart;
    double m_dragSegmentPos = 0.0;
    CPtrArray<CControlSurfacePointLabel> m_pointLabels;
    CPtrArray<CControlSurfaceSliderState> m_sliderStates;
    double m_lastMouseX = 0.0;
    double m_lastMouseY = 0.0;
    double m_freehandRightButtonDelta = 0.0;
    double m_freeformDistance = 0.0;
    CTarget<CGlobalSettings*> m_globalSettings;
    CControlSurfacePointRef m_hoverPoint;
    CArray<CControlSurfacePointRef> m_hoverItems;
    int32_t m_hoverSegment = -1;
    CControlSurfacePointRef m_hoverSlider;
    CTarget<CAudioInterfaceClient*> m_interfaceClient;
    bool m_isBandwidthDragging = false;
    bool m_isCrosshairShown = false;
    bool m_isResetClickPending = false;
    bool m_isDblclickAddPoint = false;
    bool m_isGrabbedSegmentChanged = false;
    bool m_isDragMoved = false;
    // The pointer has once been a pixel or more from the press: from then
    // on every move counts, one back onto the press pixel too, and the
    // release is no click.
    bool m_hasDragLeftPress = false;
    bool m_isDrawSegments = false;
    bool m_isExportX = false;
    bool m_isExportY = false;
    bool m_isExportBw = false;
    bool m_isFreeformDrawingActive = false;
    bool m_isFreehandModeAllowed = false;
    bool m_isGainShown = false;
    bool m_isMouseOutside = true;
    bool m_isSelectingArea = false;
    bool m_isSelectionAreaEnabled = false;
    bool m_isShadowHidden = true;
    bool m_isShowHairlines = false;
    bool m_isShowingDefaultPoints = false;
    bool m_isGraphPointUpdateSuppressed = false;
    bool m_isSimpleXyIgnoreMinmax = false;
    bool m_isSimpleXyParamMode = false;
    bool m_isSliderMode = false;
    bool m_isZoomDragging = false;
    bool m_isZoomingEnabled = false;
    bool m_isPanning = false;
    CControlSurfacePointRef m_addedPoint;
    CPtrArray<CControlSurfaceLayerState> m_layers;
    CArray<CControlSurfacePendingMove> m_pendingMoves;
    CTarget<CColorSwatch*> m_colorSwatch;
    int32_t m_currentLayer = 0;
    int32_t m_maxPointNumberShown = 0;
    int32_t m_maxPointNumberShownGroups = 0;
    bool m_isScrollChanged = false;
    bool m_isUpdateNeeded = false;
    bool m_isPointerReturnPending = false;
    bool m_isPointViewsDirty = false;
    CUIParamEditGroup m_editGroup;
    // The slider bars: one per point of an editable layer in slider mode.
    // The table grows with the bands, so every band gets its bar; entries
    // past the count keep their colour slots for the next rebuild.
    CArray<CControlSurfaceSliderBar> m_sliderBars;
    int32_t m_sliderBarCount = 0;
    bool m_isSliderAxisVertical = false;
    // The rulers of "ruler", then two per hairline view.
    CPtrArray<CTarget<CRuler*>> m_rulers;
    // One per point-number child view made so far; never shrinks.
    CPtrArray<CTarget<CView*>> m_pointNumberViews;
    // One per hairline child view, as many as there are slider bars.
    CPtrArray<CTarget<CView*>> m_sliderHairlines;
    CTarget<CView*> m_scrollerBaseViewX;
    CTarget<CView*> m_scrollerBaseViewY;
    CTarget<CView*> m_scrollerBaseViewYAlt;
    CPtrArray<CControlSurfaceSegment> m_segments;
    CArray<CControlSurfacePointRef> m_selection;
    CArray<CControlSurfacePointRef> m_segmentEnds;
    CArray<CControlSurfacePointRef> m_pickedPoints;
    CString m_storedSelectionKey;
    CString m_selectionKey;
    CArray<CControlSurfacePointRef> m_pressSelection;
    CArray<CControlSurfacePointRef> m_pressSelectionAll;
    int32_t m_pickedSegment = -1;
    CViewRect m_selectionRect;
    int32_t m_selectionSlot = -1;
    int32_t m_selectionCorners[4][2] = {};
    double m_selectionStartX = 0.0;
    double m_selectionStartY = 0.0;
    double m_selectionEndX = 0.0;
    double m_selectionEndY = 0.0;
    CStringMap<CArray<CControlSurfacePointRef>> m_storedSelections;
    CStringMap<CArray<CControlSurfacePointRef>> m_storedPickedPoints;
    // The container is no element class of its own: it is found as an
    // object and taken when it is one.
    CTarget<CObject*> m_spectrumContainer;
    CControlSurfaceSweep m_tempPoint;
    CIntMap<bool> m_layersToWrite;
    CIntMap<CIntMap<bool>> m_pointsToWrite;
    CTarget<CObject*> m_unholdTimer;
    CTarget<CObject*> m_updateTimer;
    bool m_pressHadSelection = false;
    double m_zoomAnchorX = 0.0;
    double m_zoomAnchorY = 0.0;
    CTarget<CTextView*> m_zoomInLabel;
};

} // namespace zyn
