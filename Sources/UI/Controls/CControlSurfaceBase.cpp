/*
 * Holds the model behind an editable graph: layers of points at positions from 0 to 1, the
 * selection, the hit tests and the exchange with the parameters. Changes come in through
 * onLayerParamChanged, which maps values to positions with convertAxisValue. Edits go out the
 * other way: points are marked or moves queued, and flushPointEdits gathers them and writes them
 * through m_editGroup. Hit tests read m_pointLabels and m_segments, so they are as current as
 * those lists. A layer's pointCount decides which points are valid, not the number of records it
 * stores.
 */
#include "UI/Controls/CControlSurfaceBase.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioRound.h"
#include "Audio/Converters/CAudioParamConverterFreq.h"
#include "Audio/Filters/CSplineCurve.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CTrace.h"
#include "Core/LibraryStartup.h"
#include "Core/Rounding.h"
#include "UI/CColorSwatch.h"
#include "UI/CHIDInfo.h"
#include "UI/CMinMax.h"
#include "UI/CParamBridge.h"
#include "UI/CTextView.h"
#include "UI/CUIParam.h"
#include "UI/CValueGraph.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CViewColorSet.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CSpectrumContainer.h"

#include <cmath>

namespace zyn {

namespace {

constexpr double kSurfaceEpsilon = CControlSurfaceBase::kEpsilon;

// The comparison is written so that a NaN fails it and becomes 0; 1.2 becomes 1.
double clampUnitValue(double value)
{
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

// Left and top edges belong to the box, right and bottom ones do not, so a place on the border of
// two adjoining boxes is in one of them. A box at 10 with width 5 holds 10 but not 15.
bool rectHolds(const CViewRect& box, double x, double y)
{
    return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
}

// A finite number, else 0: no mapping hands a pixel a non-number.
double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------
// Layer records

CControlSurfacePoint& CControlSurfaceLayerState::getPoint(int32_t index)
{
    // Missing records are filled in from the layer's template up to the index asked for, and a
    // negative index is served by point 0. The call does not look at pointCount. Growing may move
    // the array, so a returned reference must not be kept across a call with a higher index.
    if (index < 0)
        index = 0;
    while (points.count() <= index)
        points.add(templatePoint);
    return points[index];
}

// The out array needs room for seven entries. The parameters for count, selection, hidden points
// and drawing mode are left out, since they hold no values of a single point.
int32_t CControlSurfaceLayerState::valueParams(CUIParam** out) const
{
    CUIParam* const all[] =
        {uiParamXY, uiParamX, uiParamY, uiParamBW, uiParamDyn, uiParamFilterMode, uiParamPrevFilterMode};
    int32_t n = 0;
    for (CUIParam* param : all)
        if (param)
            out[n++] = param;
    return n;
}

// ---------------------------------------------------------------------------
// Life

CControlSurfaceBase::CControlSurfaceBase() = default;

CControlSurfaceBase::~CControlSurfaceBase() = default;

// Reads the settings, binds the helpers and creates the scroll timer. Layers are not made here;
// they come through addLayer.
CError* CControlSurfaceBase::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_globalSettings.init(this, CString("ui.global-settings"));
    m_globalSettings.isReportNotFound = true;
    m_interfaceClient.init(this, CString(), CString(), nullptr, CString("interface-client"));
    m_interfaceClient.isReportNotFound = true;
    m_colorSwatch.init(this, CString(), CString(), nullptr, CString("color-swatch"));
    m_colorSwatch.isReportNotFound = true;
    // Every edit of the surface is an undo step on the audio side: without
    // the client no surface is built.
    CAudioInterfaceClient* client = m_interfaceClient.get();
    if (!client)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CControlSurfaceBase_init_NoInterfaceClient Unable to locate the interface client "
                           "'%1'.",
                           getAttrString("interface-client"));
    m_editGroup.open(client);

    CPtrArray<CString> words;
    getAttrString("ruler").split(words, ' ', true);
    for (CString* word : words) {
        auto* ruler = new CTarget<CRuler*>();
        ruler->init(this, *word);
        m_rulers.add(ruler);
    }

    m_freehandRightButtonDelta = getAttrDouble("freehand-right-button-delta");
    m_isDblclickAddPoint = getAttrBool("is-dblclick-add-point");
    m_isDrawSegments = getAttrBool("is-draw-segments");
    m_isExportX = getAttrBool("is-export-x");
    m_isExportY = getAttrBool("is-export-y");
    m_isExportBw = getAttrBool("is-export-bw");
    m_isFreehandModeAllowed = getAttrBool("is-freehand-mode-allowed");
    m_isGainShown = getAttrBool("is-gain-shown");
    m_isSelectionAreaEnabled = getAttrBool("is-selection-area-enabled");
    m_isSimpleXyIgnoreMinmax = getAttrBool("is-simple-xy-ignore-minmax");
    m_isSimpleXyParamMode = getAttrBool("is-simple-xy-param-mode");
    m_isZoomingEnabled = getAttrBool("is-zooming-enabled");
    m_maxPointNumberShown = getAttrInt("max-point-number-shown");
    m_maxPointNumberShownGroups = getAttrInt("max-point-number-shown-groups");
    // Must follow the reading of "is-freehand-mode-allowed", which it overrides: simple xy mode
    // permits freehand drawing whatever that attribute says.
    if (m_isSimpleXyParamMode)
        m_isFreehandModeAllowed = true;
    m_isUpdateNeeded = true;

    if (CError* error = storeAttr(CString("curpos-active-color"), CString("Default"), false))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = storeAttr(CString("curpos-alignment"), CString("bottom"), false))
        return CError::add(error, ZYN_HERE, getFullName());
    const char* const flags[] = {"curpos-band-sel", "curpos-hide-labels", "curpos-hide-spectrum", "curpos-hide-values",
                                 "curpos-hide-td-values"};
    for (const char* flag : flags) {
        // -1 is the band selection that setCurrentPoint writes for no current point. The other
        // flags start at 1, so the read-outs begin hidden.
        const int32_t value = CString(flag) == CString("curpos-band-sel") ? -1 : 1;
        if (CError* error = setAttrInt(CString(flag), value, false))
            return CError::add(error, ZYN_HERE, getFullName());
    }

    // Tiny but not zero, because addPoint divides by both sizes and may be called before the graph
    // has been given its real ones.
    m_graphWidth = 0.001;
    m_graphHeight = 0.001;
    m_selectionSlot = addColorSlot();
    m_crosshairSlotH = addColorSlot();
    m_crosshairSlotV = addColorSlot();
    m_isCrosshairShown = false;
    m_pointUnderlaySlot = addColorSlot();
    m_isShowHairlines = getAttrBool("is-show-hairlines");

    if (CViewColorSet* colors = colorSet()) {
        // A colour set shared with other views is left alone, as naming its colours here would
        // change those views too.
        if (!isColorShared()) {
            colors->setColorName(0, CString("/CSSelectBG"));
            colors->setColorName(1, CString("/CSSelectLine"));
            colors->setColorName(2, CString("/CSSegment"));
            colors->setColorName(3, getAttrString("segment-underlay-color"));
            colors->setColorName(4, CString("/CrosshairLine"));
            colors->setColorName(5, CString("/GraphCurrentLines"));
        }
    }
    parseBandAutoTypes(getAttrString("add-band-auto-types"));

    m_scrollerBaseViewX.init(this, CString(), CString(), nullptr, CString("scroller-base-view-x"));
    m_scrollerBaseViewY.init(this, CString(), CString(), nullptr, CString("scroller-base-view-y"));
    m_scrollerBaseViewYAlt.init(this, CString(), CString(), nullptr, CString("scroller-base-view-y-alt"));
    m_spectrumContainer.init(this, CString(), CString(), nullptr, CString("spectrum-container"));

    CAttrMap timerAttrs;
    timerAttrs.setInt("fps", 60);
    CObject* timer = nullptr;
    if (CError* error = createTimer(timer, "auto-scroll-timer", timerAttrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // The target is bound by the timer's full name, and its ticks arrive as the event
    // "auto-scroll-timer".
    m_autoScrollTimer.init(this, timer->getFullName());
    m_autoScrollTimer.isReportNotFound = true;
    m_autoScrollTimer.connectEvent(CString("tick"), CString("auto-scroll-timer"));

    // The surface listens to itself: a load or save event sent to it is turned into the event that
    // does the work.
    listenObject(getFullName(), CString("on-csv-load"), CString("perform-csv-load"));
    listenObject(getFullName(), CString("on-csv-save"), CString("perform-csv-save"));
    return nullptr;
}

CError* CControlSurfaceBase::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = m_tempPoint.init(this))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    // The label is looked for, and reported when absent, only where zooming can use it.
    if (m_isZoomingEnabled) {
        m_zoomInLabel.init(this, CString(), CString(), nullptr, CString("zoom-in-label"));
        m_zoomInLabel.isReportNotFound = true;
    }
    // Sent after the temporary point is set up and the read-out written, so a listener that
    // answers at once meets a working surface.
    if (CError* error = sendEvent(CString("control-surface-ready")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CControlSurfaceBase::deinit()
{
    // The trackers follow the window's mouse state and the edit group holds
    // an undo step open on the audio side: neither may outlive the surface.
    if (m_drag.isActive())
        m_drag.end();
    m_editGroup.close();
    // Edits that were queued but not flushed are dropped, not written.
    m_pendingMoves.clear();
    m_layersToWrite.clear();
    m_pointsToWrite.clear();
    CView::deinit();
}

void CControlSurfaceBase::updateScrollOffsets() {}

// Has nothing to refresh at this level. addPoint calls it once a point was added and passes its
// error on.
CError* CControlSurfaceBase::updatePointViews()
{
    return nullptr;
}

// Redraws the whole view, whichever point is named.
void CControlSurfaceBase::invalidatePoint(const CControlSurfacePointRef&)
{
    invalidate();
}

// On failure a half-made timer is destroyed and the result set to null, so a caller gets either a
// working timer or an error.
CError* CControlSurfaceBase::createTimer(CObject*& timer, const char* name, const CAttrMap& attrs)
{
    timer = nullptr;
    if (CError* error = createChild(timer, getAttrString("timer-tag"), CString(name), false, &attrs, nullptr)) {
        if (timer)
            CObject::destroyTree(timer);
        timer = nullptr;
        return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

// The release is posted, not carried out here, so a timer can be let go from its own tick. Binding
// the target to an empty path makes get() return null, which startUnholdTimer reads as no timer
// pending.
void CControlSurfaceBase::releaseTimer(CTarget<CObject*>& timer)
{
    if (CObject* object = timer.get())
        object->postReleaseToParent();
    timer.unlistenTargets();
    timer.init(this, CString());
}

// The text is a flat list of triples: lower bound, upper bound, filter type. "0,100,3,101,500,1"
// gives two rows, and an incomplete triple at the end is ignored.
void CControlSurfaceBase::parseBandAutoTypes(const CString& text)
{
    if (text.isEmpty())
        return;
    CPtrArray<CString> parts;
    text.split(parts, ',', true);
    // Blanks around a number are allowed. Text that is no number counts as 0 and raises no error.
    auto number = [](const CString& part) {
        int32_t value = 0;
        return CIntegerText::parse(part.trim(), value) ? value : 0;
    };
    for (int32_t i = 0; i + 2 < parts.count(); i += 3) {
        auto* row = new CControlSurfaceBandAutoType();
        row->lowerBound = number(*parts[i]);
        row->upperBound = number(*parts[i + 1]);
        row->filterType = number(*parts[i + 2]);
        m_bandAutoTypes.add(row);
    }
}

// Both bounds belong to a row, and where rows overlap the first one wins. With the rows 0 to 100
// type 3 and 101 to 500 type 1, 100 gives 3 and 600 gives the fallback.
int32_t CControlSurfaceBase::bandAutoType(int32_t v, int32_t fallback) const
{
    for (const CControlSurfaceBandAutoType* row : m_bandAutoTypes)
        if (row->lowerBound <= v && v <= row->upperBound)
            return row->filterType;
    return fallback;
}

CGlobalSettings* CControlSurfaceBase::settings()
{
    return m_globalSettings.getChecked();
}

CSpectrumContainer* CControlSurfaceBase::spectrumContainer()
{
    return dynamic_cast<CSpectrumContainer*>(m_spectrumContainer.get());
}

// The view's place in the editor, or 0, 0 while it has no area. It translates between mouse
// positions, which are relative to the view, and segment ends, which are not.
void CControlSurfaceBase::areaOrigin(double& x, double& y) const
{
    x = y = 0.0;
    if (const CViewArea* own = area()) {
        x = own->totalRect().x;
        y = own->totalRect().y;
    }
}

double CControlSurfaceBase::viewWidth() const
{
    return area() ? area()->totalRect().width : 0.0;
}

double CControlSurfaceBase::viewHeight() const
{
    return area() ? area()->totalRect().height : 0.0;
}

CError* CControlSurfaceBase::storeText(const char* name, const CString& text)
{
    return storeAttr(CString(name), text, true);
}

CError* CControlSurfaceBase::storeInt(const char* name, int32_t value)
{
    return setAttrInt(CString(name), value, true);
}

CError* CControlSurfaceBase::storeReal(const char* name, double value)
{
    return setAttrReal(CString(name), value, true);
}

// ---------------------------------------------------------------------------
// Layers

int32_t CControlSurfaceBase::addLayer(const CString& name)
{
    auto* state = new CControlSurfaceLayerState();
    state->name = name;
    m_layers.add(state);
    return m_layers.count() - 1;
}

// Gives null for an index out of range, so the layer of an unset point reference can be passed in
// without a check beforehand.
CControlSurfaceLayerState* CControlSurfaceBase::layerAt(int32_t index) const
{
    return index >= 0 && index < m_layers.count() ? m_layers[index] : nullptr;
}

void CControlSurfaceBase::queuePlacement()
{
    if (CViewArea* own = area()) {
        own->setForceUpdate(true);
        if (CValueGraph* graph = own->graph())
            graph->addAreaToPlace(own);
    }
}

void CControlSurfaceBase::setLayerColorSwatch(int32_t index, CColorSwatch* swatch)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state)
        return;
    if (swatch == state->colorSwatch.get())
        return;
    // An empty path unbinds: the surface's own swatch serves again.
    state->colorSwatch.init(this, swatch ? swatch->getFullName() : CString());
    queuePlacement();
}

void CControlSurfaceBase::setLayerFreeformDistanceThreshold(int32_t index, double value)
{
    if (CControlSurfaceLayerState* state = layerAt(index))
        state->freeformDistanceThreshold = value;
}

void CControlSurfaceBase::setLayerFreeformPointCount(int32_t index, int32_t value)
{
    if (CControlSurfaceLayerState* state = layerAt(index))
        state->freeformPointCount = value;
}

// Like the setters below, returns early when nothing changes, so repeated calls do not queue a new
// placement.
void CControlSurfaceBase::setLayerDragSegments(int32_t index, bool value)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state || state->isDragSegments == value)
        return;
    state->isDragSegments = value;
    queuePlacement();
}

void CControlSurfaceBase::setLayerEditable(int32_t index, bool value)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state || state->isEditable == value)
        return;
    state->isEditable = value;
    queuePlacement();
}

void CControlSurfaceBase::setLayerVisible(int32_t index, bool value)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state || state->isVisible == value)
        return;
    state->isVisible = value;
    queuePlacement();
}

void CControlSurfaceBase::setLayerSorted(int32_t index, bool value)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state || state->isSorted == value)
        return;
    state->isSorted = value;
    if (value)
        rebuildPointOrder(index);
}

// The sort key changes from x to y or back, so a sorted layer needs a new order; an unsorted one
// keeps index order either way.
void CControlSurfaceBase::setLayerVertical(int32_t index, bool value)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state || state->isVertical == value)
        return;
    state->isVertical = value;
    if (state->isSorted)
        rebuildPointOrder(index);
}

// Shrinking leaves the surplus records stored and merely makes them invalid. Growing reads the new
// elements from the parameters: going from 3 to 5 asks for elements 3 and 4.
CError* CControlSurfaceBase::setPointCount(int32_t index, int32_t count)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state)
        return nullptr;
    // A count from a parameter is no index: below zero there are no points.
    if (count < 0)
        count = 0;
    if (count > CControlSurfaceLayerState::kMaxPoints)
        count = CControlSurfaceLayerState::kMaxPoints;
    if (count == state->pointCount)
        return nullptr;
    const int32_t old = state->pointCount;
    // Set before the parameters are read, because onLayerParamChanged checks the range against it.
    // In simple xy mode that call comes back here with the same count and ends at the comparison
    // above.
    state->pointCount = count;
    if (count > old) {
        CUIParam* const readers[] = {state->uiParamXY, state->uiParamX, state->uiParamY, state->uiParamBW,
                                     state->uiParamDyn};
        for (CUIParam* param : readers) {
            if (!param)
                continue;
            if (CError* error = onLayerParamChanged(index, param, old, count - old))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    rebuildPointOrder(index);
    queuePlacement();
    return nullptr;
}

// Exchanges the records for new templates but lets the points stay where they are, except on an
// axis the template fixes. reloadLayer at the end then reads the values from the parameters again.
void CControlSurfaceBase::applyPointTemplates(int32_t index, const CArray<CControlSurfacePoint>& templates)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state)
        return;
    // A copy is needed, as the next assignment overwrites the positions that the loop takes over.
    const CArray<CControlSurfacePoint> old = state->points;
    state->points = templates;
    const int32_t kept = old.count() < templates.count() ? old.count() : templates.count();
    for (int32_t i = 0; i < kept; ++i) {
        if (!state->points[i].isFixedX)
            state->points[i].x = old[i].x;
        if (!state->points[i].isFixedY)
            state->points[i].y = old[i].y;
    }
    clearHover();
    invalidate();
    if (isValidPoint(m_currentPoint))
        addToSelection(m_currentPoint, false);
    reloadLayer(index);
}

// Fills pointOrder with point indices by rising position; the records themselves do not move.
// Points with x 0.7, 0.2 and 0.5 give the order 1, 2, 0. It has to run after a change of positions
// or of the count.
void CControlSurfaceBase::rebuildPointOrder(int32_t index)
{
    CControlSurfaceLayerState* state = layerAt(index);
    if (!state)
        return;
    state->pointOrder.clear();
    if (!state->isSorted) {
        for (int32_t i = 0; i < state->pointCount; ++i)
            state->pointOrder.add(i);
        return;
    }
    // Insertion by key; equal keys keep ascending index order.
    for (int32_t i = 0; i < state->pointCount; ++i) {
        const CControlSurfacePoint& p = state->getPoint(i);
        const double key = state->isVertical ? p.y : p.x;
        int32_t at = state->pointOrder.count();
        while (at > 0) {
            const CControlSurfacePoint& before = state->getPoint(state->pointOrder[at - 1]);
            if ((state->isVertical ? before.y : before.x) <= key)
                break;
            --at;
        }
        state->pointOrder.add(0);
        // The entries behind the insertion place move up by one, from the end, so none is
        // overwritten before it was copied.
        for (int32_t j = state->pointOrder.count() - 1; j > at; --j)
            state->pointOrder[j] = state->pointOrder[j - 1];
        state->pointOrder[at] = i;
    }
}

void CControlSurfaceBase::clearHover()
{
    m_hoverItems.clear();
    m_hoverPoint = CControlSurfacePointRef();
    m_isUpdateNeeded = true;
    invalidate();
}

// Measured against pointCount and not against the stored records, since records of removed points
// stay in the array.
bool CControlSurfaceBase::isValidPoint(const CControlSurfacePointRef& ref) const
{
    const CControlSurfaceLayerState* state = layerAt(ref.layer);
    return state && ref.point >= 0 && ref.point < state->pointCount;
}

CControlSurfacePoint* CControlSurfaceBase::findPoint(const CControlSurfacePointRef& ref)
{
    if (!isValidPoint(ref))
        return nullptr;
    return &m_layers[ref.layer]->getPoint(ref.point);
}

// A layer takes part in picking while it can be edited, its parameters are active and its points
// are shown. isVisible is not asked here.
bool CControlSurfaceBase::isLayerHittable(int32_t layer) const
{
    const CControlSurfaceLayerState* state = layerAt(layer);
    return state && state->isEditable && !state->isInactive && !state->isPointsHidden;
}

// ---------------------------------------------------------------------------
// Parameter binding

void CControlSurfaceBase::activateLayerParams(int32_t layer)
{
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!state)
        return;
    state->isInactive = false;
    CUIParam* params[7];
    const int32_t n = state->valueParams(params);
    for (int32_t i = 0; i < n; ++i) {
        if (!params[i]->updateActivity()) {
            state->isInactive = true;
            break;
        }
    }
    queuePlacement();
}

void CControlSurfaceBase::deactivateLayerParams(int32_t layer)
{
    if (CControlSurfaceLayerState* state = layerAt(layer)) {
        state->isInactive = true;
        queuePlacement();
    }
}

double CControlSurfaceBase::axisPositionOf(int32_t layer, CUIParam* param, int32_t component, bool isYAxis,
                                           int32_t element)
{
    const double normalized = param->getNormalizedValue(element, -1).v[component];
    return convertAxisValue(isYAxis, layer, normalized, false);
}

// Takes a parameter's change into the layer. Parameters with a meaning of their own, such as
// drawing mode, hidden points, count and selection, are handled first and return; the rest cover a
// run of elements that is copied into the points. A count below 1 stands for all elements, which
// is how reloadLayer calls it.
CError* CControlSurfaceBase::onLayerParamChanged(int32_t layer, CUIParam* param, int32_t first, int32_t count)
{
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!state || !param)
        return nullptr;
    // Nothing of this parameter is kept in the points, so setPointCount can pass it along like the
    // others without effect.
    if (param == state->uiParamDyn)
        return nullptr;
    if (param == state->uiParamFreeformDrawing) {
        state->isFreeformDrawing = param->getPlainValue(0, -1).v[0] > 0.5;
        queuePlacement();
        return nullptr;
    }
    if (param == state->uiParamHidePoints) {
        state->isPointsHidden = param->getPlainValue(0, -1).v[0] > 0.5;
        // Hidden points cannot be selected, so a selection made before must go as well.
        if (state->isPointsHidden)
            clearSelection(true);
        queuePlacement();
        return nullptr;
    }
    // Names the parameter set being edited by its group and bridge. switchSelectionKey compares
    // this key to give each set its own selection.
    if (state->isEditable && layer == m_currentLayer) {
        CUIParam* edited = m_isSimpleXyParamMode ? state->uiParamXY : state->uiParamX;
        if (edited && edited->bridge()) {
            CString key("Group=");
            key.append(CString::fromInt(edited->groupIndex()));
            key.append(CString(",Bridge="));
            key.append(edited->bridge()->getFullName());
            m_selectionKey = key;
        }
    }
    if (param == state->uiParamCount) {
        const int32_t n = CAudioRound::toInt32(param->getPlainValue(0, -1).v[0]);
        if (CError* error = setPointCount(layer, n))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    // The number of elements may have changed along with the values, so the count is taken afresh
    // before the range is worked out.
    if (m_isSimpleXyParamMode) {
        int32_t n = 0;
        int32_t limit = 0;
        if (CError* error = getPointCount(layer, n, limit, -1))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = setPointCount(layer, n))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (param == state->uiParamSel) {
        // The parameter counts from 1 and uses 0 for no selection: 3 means the point with index 2.
        // setSelParamPoint writes it the same way round.
        const int32_t n = CAudioRound::toInt32(param->getPlainValue(0, -1).v[0]);
        if (n != 0) {
            m_selParamPoint.layer = layer;
            m_selParamPoint.point = n - 1;
            // The frame test makes it current, and runs only for a view
            // that is drawn: a quiet surface would never take it.
            invalidate();
            return nullptr;
        }
        // The point index stays unset, so setCurrentPoint takes its branch for no point and writes
        // -1.
        CControlSurfacePointRef none;
        none.layer = layer;
        if (CError* error = setCurrentPoint(none))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }

    // The run of elements this change covers.
    int32_t from = first;
    // With 4 points and 6 elements a change of everything covers 0 to 5. A partial run that
    // reaches outside the points is widened to all of them. When there are neither points nor
    // elements the end becomes -1, the loops do not run, and the branch for default points
    // recognises the case by it.
    int32_t to = first + count - 1;
    if (count < 1) {
        const int32_t elements = param->getElementCount(-1);
        from = 0;
        to = (state->pointCount > elements ? state->pointCount : elements) - 1;
    } else if (first < 0 || int64_t(first) + count > state->pointCount) {
        from = 0;
        to = state->pointCount - 1;
    }

    if (param == state->uiParamFilterMode) {
        if (CError* error = updateCurrentGraphPoint(false))
            return CError::add(error, ZYN_HERE, getFullName());
        for (int32_t i = from; i <= to; ++i) {
            // Each element is reported by itself, so a listener learns which band changed. The
            // loop further down then has nothing to copy for this parameter.
            CAttrMap attrs;
            attrs.setInt("index", i);
            if (CError* error = sendEvent(CString("band-mode-changed"), attrs))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }

    // The xy parameter is empty, so the points of its first usable default list are shown in its
    // place. They exist only in the layer: m_isShowingDefaultPoints makes an edit write the layer
    // as a whole.
    if (m_isSimpleXyParamMode && from == 0 && to == -1 && state->uiParamXY && state->uiParamXY->bridge()) {
        m_isShowingDefaultPoints = true;
        const CParamBridge* bridge = state->uiParamXY->bridge();
        const CAudioParamInfo& info = bridge->info();
        for (int32_t list = 0; bridge->hasParamInfo() && list < info.defaultGroupCount(); ++list) {
            // The values are x and y in turn, and an odd one at the end is left out: 5 values make
            // 2 points.
            int32_t pairs = info.defaultValueCount(list) / 2;
            if (pairs > CControlSurfaceLayerState::kMaxPoints)
                pairs = CControlSurfaceLayerState::kMaxPoints;
            if (pairs < 1)
                continue;
            const double* values = info.defaultValues(list);
            // Set directly, because setPointCount would read the new points back from a parameter
            // that holds no elements.
            state->pointCount = pairs;
            for (int32_t i = 0; i < pairs; ++i) {
                CControlSurfacePoint& p = state->getPoint(i);
                p.x = clampUnitValue(bridge->plainToNormalized(values[2 * i], 0));
                p.y = clampUnitValue(bridge->plainToNormalized(values[2 * i + 1], 1));
            }
            rebuildPointOrder(layer);
            queuePlacement();
            break;
        }
        return nullptr;
    }

    for (int32_t i = from; i <= to; ++i) {
        // Inside the loop on purpose: the flag falls only when there is a real element to show.
        m_isShowingDefaultPoints = false;
        if (param == state->uiParamXY) {
            const CParamValue v = param->getNormalizedValue(i, -1);
            CControlSurfacePoint& p = state->getPoint(i);
            p.x = convertAxisValue(false, layer, v.v[0], false);
            p.y = convertAxisValue(true, layer, v.v[1], false);
        } else if (param == state->uiParamX) {
            state->getPoint(i).x = axisPositionOf(layer, param, 0, false, i);
        } else if (param == state->uiParamY) {
            state->getPoint(i).y = axisPositionOf(layer, param, 0, true, i);
        } else if (param == state->uiParamBW) {
            state->getPoint(i).bandwidth = param->getNormalizedValue(i, -1).v[0];
        }
    }

    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    refreshSliderStates();
    // Points may have passed one another, so the order is rebuilt once the whole run is in place.
    rebuildPointOrder(layer);
    queuePlacement();
    updateScrollOffsets();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Mapping and hit tests

namespace {

// The display value of a normalised parameter value and back, on the
// parameter's own scale: logarithmic with the range object's axis when both
// of its display ends are above zero, linear otherwise.
struct CsParamScale
{
    double c = 0.0;
    double d = 0.0;
    bool isLog = false;

    double toDisplay(double normalized) const
    {
        // Equal steps of the normalised value multiply the display value by equal factors. From 20
        // to 20000, 0.5 gives 20 times the root of 1000, about 632, and toNormalized leads from
        // 632 back to 0.5.
        if (isLog)
            return std::exp(normalized * std::log(d / c) + std::log(c));
        return c + (d - c) * normalized;
    }
    double toNormalized(double display) const
    {
        if (isLog) {
            const double span = std::log(d / c);
            // A display value of zero or less has no logarithm, and a range without extent would
            // divide by zero; both give 0.
            if (!(display > 0.0) || std::fabs(span) <= kSurfaceEpsilon)
                return 0.0;
            return (std::log(display) - std::log(c)) / span;
        }
        if (std::fabs(d - c) <= kSurfaceEpsilon)
            return 0.0;
        return (display - c) / (d - c);
    }
};

} // namespace

// Translates between a parameter's normalised value and a position on the visible axis, by way of
// the display value. With a linear parameter from -30 to 30 and a linear axis from -12 to 12, the
// normalised 0.7 is 12 and lies at position 1. toParam goes the opposite way. Without a parameter
// or a range the value comes back unchanged, and nothing here clamps the result.
double CControlSurfaceBase::convertAxisValue(bool isYAxis, int32_t layer, double value, bool toParam)
{
    if (m_isSimpleXyParamMode && m_isSimpleXyIgnoreMinmax)
        return value;
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!state)
        return value;
    // An xy parameter serves both axes, x as component 0 and y as component 1. Separate parameters
    // each use component 0.
    CUIParam* param = state->uiParamXY ? state->uiParamXY : (isYAxis ? state->uiParamY : state->uiParamX);
    const int32_t component = state->uiParamXY && isYAxis ? 1 : 0;
    CMinMax* range = isYAxis ? state->minMaxY.get() : state->minMaxX.get();
    if (!param || !range)
        return value;
    CsParamScale scale;
    scale.c = param->normalizedToDisplayValue(0.0, component);
    scale.d = param->normalizedToDisplayValue(1.0, component);
    // The logarithm needs both ends above zero and finite; otherwise the linear scale is used even
    // on a logarithmic axis.
    scale.isLog =
        range->isLogAxis() && scale.c > 0.0 && scale.d > 0.0 && std::isfinite(scale.c) && std::isfinite(scale.d);
    if (toParam)
        return finiteOr0(scale.toNormalized(range->positionToValue(value)));
    return finiteOr0(range->valueToPosition(scale.toDisplay(value)));
}

// Gives the pixel position of what is being dragged, relative to the view. For a segment it is a
// place between the two ends: ends at 0.2 and 0.6 with a fraction of 0.25 give 0.3. Without a
// valid point it returns false, and the pixel is that of position 0, 0.
bool CControlSurfaceBase::getDragPointPosition(double& x, double& y)
{
    double px = 0.0;
    double py = 0.0;
    bool found = false;
    if (m_dragSegment < 0 || m_segmentEnds.count() != 2) {
        if (CControlSurfacePoint* p = findPoint(m_dragPoint)) {
            px = p->x;
            py = p->y;
            found = true;
        }
    } else {
        CControlSurfacePoint* a = findPoint(m_segmentEnds[0]);
        CControlSurfacePoint* b = findPoint(m_segmentEnds[1]);
        if (a && b) {
            double f = m_dragSegmentPos;
            if (m_dragSegment < m_segments.count()) {
                const CControlSurfaceSegment* segment = m_segments[m_dragSegment];
                // The fraction was measured from the segment's own start. When both ends differ
                // from m_segmentEnds the two lists run in opposite directions, so 0.25 has to be
                // read as 0.75.
                if (segment->from != m_segmentEnds[0] && segment->to != m_segmentEnds[1])
                    f = 1.0 - f;
            }
            px = a->x + (b->x - a->x) * f;
            py = a->y + (b->y - a->y) * f;
            found = true;
        }
    }
    if (!found) {
        px = 0.0;
        py = 0.0;
    }
    x = clampUnitValue(px) * m_graphWidth + m_graphMarginX;
    // Positions rise upwards while pixels rise downwards, so position 1 is the top of the graph.
    y = (1.0 - clampUnitValue(py)) * m_graphHeight + m_graphMarginY;
    return found;
}

// Returns an index into m_pointLabels, not a point number, or -1. The search starts at the last
// label and replaces a find only by a nearer one, so of equally near labels the later wins. With
// xOnly the boxes are ignored and a label can be found at any height.
int32_t CControlSurfaceBase::findNearestPoint(double x, double y, bool editableOnly, bool xOnly) const
{
    int32_t best = -1;
    double bestDistance = 1e10;
    for (int32_t i = m_pointLabels.count() - 1; i >= 0; --i) {
        const CControlSurfacePointLabel* label = m_pointLabels[i];
        if (editableOnly && !isLayerHittable(label->layer))
            continue;
        double distance = 0.0;
        if (xOnly) {
            distance = std::fabs(label->x - x);
        } else {
            if (!rectHolds(label->box, x, y))
                continue;
            distance = std::hypot(label->x - x, label->y - y);
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int32_t CControlSurfaceBase::hitLabel(double x, double y, bool editableOnly) const
{
    return findNearestPoint(x, y, editableOnly, false);
}

namespace {

// How far a point is from a segment for picking: segments whose ends are
// within 12 pixels, and degenerate ones, are out.
double csSegmentDistance(const CControlSurfaceSegment& segment, double mx, double my)
{
    const double x1 = segment.ends[0];
    const double y1 = segment.ends[1];
    const double x2 = segment.ends[2];
    const double y2 = segment.ends[3];
    const double d1 = std::hypot(mx - x1, my - y1);
    // Near an end the point should be picked rather than the line.
    if (d1 < 12.0)
        return 1e10;
    const double d2 = std::hypot(mx - x2, my - y2);
    if (d2 < 12.0)
        return 1e10;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // The projection of the mouse onto the segment, times its length. For a line from 0, 0 to 100,
    // 0 and the mouse at 50, 4 it is 5000 of 10000, so the foot is 50, 0 and the distance 4.
    const double v = (mx - x1) * dx + (my - y1) * dy;
    const double length2 = dx * dx + dy * dy;
    // Distances returned from here on beyond an end are at least 12, more than the limit in
    // findNearestSegment, so a line is picked only from alongside it.
    if (v <= 0.0)
        return d1;
    if (v >= length2)
        return d2;
    if (length2 <= kSurfaceEpsilon)
        return 1e10;
    const double px = x1 + dx * v / length2;
    const double py = y1 + dy * v / length2;
    return std::hypot(mx - px, my - py);
}

} // namespace

int32_t CControlSurfaceBase::findNearestSegment(double x, double y, bool editableOnly) const
{
    double ox = 0.0;
    double oy = 0.0;
    areaOrigin(ox, oy);
    int32_t best = -1;
    double bestDistance = 6.0;
    for (int32_t i = 0; i < m_segments.count(); ++i) {
        const CControlSurfaceSegment* segment = m_segments[i];
        if (editableOnly && !isLayerHittable(segment->from.layer))
            continue;
        // The mouse position is moved into the editor's coordinates, in which the segment ends are
        // stored.
        const double distance = csSegmentDistance(*segment, x + ox, y + oy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Tells how far along a segment the mouse lies, from 0 at its start to 1 at its end: on a line
// from 0, 0 to 100, 0 the mouse at 25, 3 gives 0.25. pointX and pointY are set only when the foot
// falls between the ends. Otherwise they are read as the caller left them, so they must hold
// numbers beforehand.
double CControlSurfaceBase::getSegmentFraction(double x, double y, int32_t segment, double& pointX,
                                               double& pointY) const
{
    if (segment < 0 || segment >= m_segments.count())
        return 0.0;
    double ox = 0.0;
    double oy = 0.0;
    areaOrigin(ox, oy);
    const CControlSurfaceSegment* s = m_segments[segment];
    const double x1 = s->ends[0] - ox;
    const double y1 = s->ends[1] - oy;
    const double dx = s->ends[2] - ox - x1;
    const double dy = s->ends[3] - oy - y1;
    const double length2 = dx * dx + dy * dy;
    const double v = (x - x1) * dx + (y - y1) * dy;
    if (v > 0.0 && v < length2 && length2 > kSurfaceEpsilon) {
        pointX = x1 + dx * v / length2;
        pointY = y1 + dy * v / length2;
    }
    const double length = std::sqrt(length2);
    if (length < 0.001)
        return 0.0;
    return std::hypot(pointX - x1, pointY - y1) / length;
}

// Looks through every label under the mouse instead of the nearest one, so a selected point
// covered by another still counts.
bool CControlSurfaceBase::isOverSelectedPoint(double x, double y) const
{
    for (const CControlSurfacePointLabel* label : m_pointLabels) {
        if (!rectHolds(label->box, x, y))
            continue;
        CControlSurfacePointRef ref;
        ref.layer = label->layer;
        ref.point = label->point;
        if (containsRef(m_selection, ref))
            return true;
    }
    return false;
}

int32_t CControlSurfaceBase::findLayerByName(const CString& name) const
{
    for (int32_t i = 0; i < m_layers.count(); ++i)
        if (m_layers[i]->name == name)
            return i;
    return -1;
}

// A point takes precedence over a line: segments are searched only when no label was hit. Slider
// bars are tested separately and may be hovered at the same time as either.
void CControlSurfaceBase::updateHover(double x, double y)
{
    m_hoverSegment = -1;
    const int32_t hit = findNearestPoint(x, y, true, false);
    m_hoverItems.clear();
    m_hoverPoint = CControlSurfacePointRef();
    if (hit >= 0) {
        m_hoverPoint.layer = m_pointLabels[hit]->layer;
        m_hoverPoint.point = m_pointLabels[hit]->point;
        m_hoverItems.add(m_hoverPoint);
    }
    m_isUpdateNeeded = true;
    invalidate();
    if (hit < 0)
        m_hoverSegment = findNearestSegment(x, y, true);
    m_hoverSlider = CControlSurfacePointRef();
    // m_sliderBarCount tells how many entries are in use and the array may hold more, so both
    // limits apply.
    for (int32_t i = 0; i < m_sliderBarCount && i < m_sliderBars.count(); ++i) {
        if (rectHolds(m_sliderBars[i].rect, x, y)) {
            m_hoverSlider = m_sliderBars[i].point;
            break;
        }
    }
}

bool CControlSurfaceBase::isInSelectionRect(double x, double y) const
{
    if (m_selectionRect.width < 1e-5 || m_selectionRect.height < 1e-5)
        return false;
    // The rectangle is widened by 7 on each side, hence 14 in size: one from 100 to 150 is hit
    // from 93 up to just below 157. A rectangle without extent counts as none.
    CViewRect grown = m_selectionRect;
    grown.x -= 7.0;
    grown.y -= 7.0;
    grown.width += 14.0;
    grown.height += 14.0;
    return rectHolds(grown, x, y);
}

// Makes the parameters of the editable layers collect their changes until unholdParams flushes
// them. Layers may share a parameter, so one that is already collecting is not started again.
void CControlSurfaceBase::deferParamUpdates()
{
    for (CControlSurfaceLayerState* state : m_layers) {
        if (!state->isEditable)
            continue;
        CUIParam* params[7];
        const int32_t n = state->valueParams(params);
        for (int32_t i = 0; i < n; ++i)
            if (!params[i]->isCollecting())
                params[i]->beginCollectChanges();
    }
}

// ---------------------------------------------------------------------------
// Selection

bool CControlSurfaceBase::containsRef(const CArray<CControlSurfacePointRef>& list, const CControlSurfacePointRef& ref)
{
    for (const CControlSurfacePointRef& entry : list)
        if (entry == ref)
            return true;
    return false;
}

// Removing the first match is enough, because addToSelection does not add a point twice.
void CControlSurfaceBase::removeRef(CArray<CControlSurfacePointRef>& list, const CControlSurfacePointRef& ref)
{
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list[i] == ref) {
            list.removeAt(i);
            return;
        }
    }
}

// m_pickedPoints marks those selected points that were picked themselves; points that come in with
// a segment or as the current point lose the mark. Points of inactive layers or with hidden points
// are refused.
void CControlSurfaceBase::addToSelection(const CControlSurfacePointRef& ref, bool picked)
{
    const CControlSurfaceLayerState* state = layerAt(ref.layer);
    // isValidPoint has to be asked first: it covers the case in which state is null.
    if (!isValidPoint(ref) || state->isInactive || state->isPointsHidden)
        return;
    if (!containsRef(m_selection, ref))
        m_selection.add(ref);
    if (picked) {
        if (!containsRef(m_pickedPoints, ref))
            m_pickedPoints.add(ref);
    } else {
        removeRef(m_pickedPoints, ref);
    }
}

namespace {

void csWriteSel(CUIParam* param, int32_t value)
{
    CParamValue v;
    v.v[0] = value;
    param->setPlainValue(0, v, -1);
}

} // namespace

// m_currentPoint is not touched here. With updateSelParam, 0 is written to its layer's selection
// parameter, and onLayerParamChanged clears the current point when that change is reported.
void CControlSurfaceBase::clearSelection(bool updateSelParam)
{
    m_selection.clear();
    m_pickedPoints.clear();
    if (updateSelParam) {
        if (const CControlSurfaceLayerState* state = layerAt(m_currentPoint.layer))
            if (state->uiParamSel && state->uiParamSel->bridge())
                csWriteSel(state->uiParamSel, 0);
    }
    m_isUpdateNeeded = true;
    invalidate();
}

void CControlSurfaceBase::setSelParamPoint(const CControlSurfacePointRef& ref)
{
    const CControlSurfaceLayerState* oldState = layerAt(m_currentPoint.layer);
    const CControlSurfaceLayerState* newState = layerAt(ref.layer);
    CUIParam* oldParam = oldState ? oldState->uiParamSel : nullptr;
    CUIParam* newParam = newState ? newState->uiParamSel : nullptr;
    // When the selection moves to a layer with another parameter, the old one is set to 0 first,
    // so that two layers do not both claim a selected point. If both use the same bridge the write
    // below replaces the value anyway.
    if (oldParam && oldParam->bridge() && (!newParam || oldParam->bridge() != newParam->bridge()))
        csWriteSel(oldParam, 0);
    if (newParam)
        csWriteSel(newParam, ref.point + 1);
}

// A label under the mouse is selected or, with toggle, taken out again if it was selected. Where
// no label is hit the nearest line is tried, and its two ends are selected instead.
CError* CControlSurfaceBase::selectAt(double x, double y, bool toggle, bool editableOnly)
{
    m_isUpdateNeeded = true;
    invalidate();
    if (m_pointLabels.isEmpty())
        return nullptr;
    const int32_t hit = hitLabel(x, y, editableOnly);
    if (hit >= 0) {
        CControlSurfacePointRef ref;
        ref.layer = m_pointLabels[hit]->layer;
        ref.point = m_pointLabels[hit]->point;
        if (toggle && containsRef(m_selection, ref)) {
            // Deselecting the current point must also reset the parameter, or it would keep naming
            // a point that is no longer selected.
            if (ref == m_currentPoint)
                if (const CControlSurfaceLayerState* state = layerAt(m_currentPoint.layer))
                    if (state->uiParamSel && state->uiParamSel->bridge())
                        csWriteSel(state->uiParamSel, 0);
            removeRef(m_selection, ref);
            removeRef(m_pickedPoints, ref);
            refreshSliderStates();
            return nullptr;
        }
        setSelParamPoint(ref);
        addToSelection(ref, true);
        refreshSliderStates();
        return nullptr;
    }
    m_pickedSegment = findNearestSegment(x, y, editableOnly);
    if (m_pickedSegment >= 0) {
        const CControlSurfaceSegment* segment = m_segments[m_pickedSegment];
        // Grabbing a line pins the horizontal part of the drag at its present total.
        m_drag.pinX(true, m_drag.totalX());
        addToSelection(segment->from, false);
        addToSelection(segment->to, false);
        // getDragPointPosition and sortPointsByX treat the list as a grabbed line only when it has
        // exactly two entries, so old ones go first.
        m_segmentEnds.clear();
        m_segmentEnds.add(segment->from);
        m_segmentEnds.add(segment->to);
    }
    refreshSliderStates();
    return nullptr;
}

// Steps through the points from left to right as they appear, across layers, and wraps round: from
// the last of 4 labels a step of 1 leads to the first, and from the first a step of -1 to the
// last.
CError* CControlSurfaceBase::selectAdjacentPoint(int32_t step)
{
    if (m_layers.isEmpty())
        return nullptr;
    CControlSurfacePointRef target;
    if (m_currentPoint.layer == -1 || m_currentPoint.point == -1) {
        target.layer = m_currentLayer;
        target.point = 0;
    } else {
        // The labels in horizontal order; equal positions keep label order.
        CIntMap<int32_t> order;
        for (int32_t i = 0; i < m_pointLabels.count(); ++i) {
            // Each pixel gets a thousand keys, so labels on the same pixel can be told apart by
            // counting up without running into the next pixel. The product is formed in 64 bits
            // and then limited to the key's range.
            int64_t key = int64_t(m_pointLabels[i]->pixelX) * 1000;
            if (key > INT32_MAX)
                key = INT32_MAX;
            if (key < INT32_MIN)
                key = INT32_MIN;
            int32_t k = int32_t(key);
            while (order.find(k) && k < INT32_MAX)
                ++k;
            order.findOrInsert(k)->value = i;
        }
        CArray<CControlSurfacePointRef> sorted;
        for (auto* node = order.begin(); node; node = order.next(node)) {
            CControlSurfacePointRef ref;
            ref.layer = m_pointLabels[node->value]->layer;
            ref.point = m_pointLabels[node->value]->point;
            sorted.add(ref);
        }
        target = m_currentPoint;
        if (!sorted.isEmpty()) {
            // A current point without a label stays at -1, so a step of 1 starts at the first
            // label and a step of -1 ends at the last.
            int32_t e = -1;
            for (int32_t i = 0; i < sorted.count(); ++i)
                if (sorted[i] == m_currentPoint) {
                    e = i;
                    break;
                }
            e += step;
            if (e < 0)
                e = sorted.count() - 1;
            else if (e >= sorted.count())
                e = 0;
            target = sorted[e];
        }
        // Happens when there are no labels and the current point is no longer valid. The layer
        // being edited then offers its first point going forward and its last one going back.
        if (!isValidPoint(target)) {
            const CControlSurfaceLayerState* state = layerAt(m_currentLayer);
            target.layer = m_currentLayer;
            target.point = step < 1 && state ? state->pointCount - 1 : 0;
        }
    }
    m_selection.clear();
    m_pickedPoints.clear();
    m_isUpdateNeeded = true;
    invalidate();
    addToSelection(target, false);
    setSelParamPoint(target);
    return nullptr;
}

bool CControlSurfaceBase::isPointSelected(CUIParam* param, int32_t element) const
{
    // An empty selection does not restrict anything, so every element counts as selected.
    if (m_selection.isEmpty())
        return true;
    for (int32_t i = 0; i < m_layers.count(); ++i) {
        const CControlSurfaceLayerState* state = m_layers[i];
        if (state->uiParamXY != param && state->uiParamY != param)
            continue;
        CControlSurfacePointRef ref;
        ref.layer = i;
        ref.point = element;
        if (containsRef(m_selection, ref))
            return true;
    }
    return false;
}

// Finds out which slider bars really changed and redraws those alone. Equal numbers of states and
// labels are taken to mean the same points; with different numbers the states are rebuilt and the
// surface is placed again. Outside slider mode it simply asks for a new placement.
void CControlSurfaceBase::refreshSliderStates()
{
    if (!m_isSliderMode) {
        queuePlacement();
        return;
    }
    if (m_sliderStates.count() == m_pointLabels.count()) {
        for (CControlSurfaceSliderState* entry : m_sliderStates) {
            CControlSurfacePointRef ref;
            ref.layer = entry->layer;
            ref.point = entry->point;
            const CControlSurfacePoint* p = findPoint(ref);
            if (!p)
                continue;
            const bool hovered = containsRef(m_hoverItems, ref);
            const bool selected = containsRef(m_selection, ref);
            const bool changed = std::fabs(p->x - entry->x) > kSurfaceEpsilon ||
                                 std::fabs(p->y - entry->y) > kSurfaceEpsilon || hovered != entry->hovered ||
                                 selected != entry->selected;
            if (!changed)
                continue;
            entry->x = p->x;
            entry->y = p->y;
            entry->hovered = hovered;
            entry->selected = selected;
            // A changed point needs a redraw only if one of the bars in use belongs to it.
            for (int32_t i = 0; i < m_sliderBarCount && i < m_sliderBars.count(); ++i) {
                if (m_sliderBars[i].point != ref)
                    continue;
                m_isPointViewsDirty = true;
                invalidatePoint(ref);
            }
        }
        return;
    }
    m_sliderStates.clear();
    for (const CControlSurfacePointLabel* label : m_pointLabels) {
        auto* entry = new CControlSurfaceSliderState();
        entry->layer = label->layer;
        entry->point = label->point;
        const CControlSurfacePointRef ref{label->layer, label->point};
        if (const CControlSurfacePoint* p = findPoint(ref)) {
            entry->x = p->x;
            entry->y = p->y;
        }
        entry->hovered = containsRef(m_hoverItems, ref);
        entry->selected = containsRef(m_selection, ref);
        m_sliderStates.add(entry);
    }
    queuePlacement();
}

// ---------------------------------------------------------------------------
// Point editing

CError* CControlSurfaceBase::getPointCount(int32_t layer, int32_t& count, int32_t& limit, int32_t group)
{
    count = 0;
    limit = 0;
    const CControlSurfaceLayerState* state = layerAt(layer);
    if (!state)
        return nullptr;
    if (state->uiParamCount) {
        count = CAudioRound::toInt32(state->uiParamCount->getPlainValue(0, group).v[0]);
        limit = CAudioRound::toInt32(state->uiParamCount->getMaxValue(0));
        return nullptr;
    }
    if (!m_isSimpleXyParamMode)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CControlSurfaceBase_getPointCount_NoUIParamCount UIParamCount not defined.");
    CUIParam* source = state->uiParamXY ? state->uiParamXY : (state->uiParamX ? state->uiParamX : state->uiParamY);
    if (source) {
        // Without a count parameter the number of elements is the count, and a fixed limit takes
        // the place of the parameter's maximum.
        count = source->getElementCount(group);
        limit = 999;
    }
    return nullptr;
}

namespace {

CParamValue csValue(double v0, double v1 = 0.0)
{
    CParamValue v;
    v.v[0] = v0;
    v.v[1] = v1;
    return v;
}

// The distinct parameters of a list, in order.
int32_t csDistinct(CUIParam* const* all, int32_t n, CUIParam** out)
{
    // One parameter may fill two roles of a layer; writing it once per role would repeat the edit.
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!all[i])
            continue;
        bool seen = false;
        for (int32_t j = 0; j < m; ++j)
            seen = seen || out[j] == all[i];
        if (!seen)
            out[m++] = all[i];
    }
    return m;
}

} // namespace

// Adds a point at a pixel position of the view. m_addedPoint is emptied first and set only at the
// end, so after the call it tells whether a point was added. In a sweep nothing goes into the edit
// group here, and filter mode and bandwidth come from m_tempPoint.
CError* CControlSurfaceBase::addPoint(int32_t layer, double x, double y, bool inSweep, int32_t group)
{
    m_addedPoint = CControlSurfacePointRef();
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!state || (!state->uiParamCount && !m_isSimpleXyParamMode))
        return nullptr;
    clearHover();
    clearSelection(true);
    // Default points exist only on screen. They are written to the parameter first, because the
    // new point joins the elements stored there.
    if (m_isSimpleXyParamMode && m_isShowingDefaultPoints) {
        m_layersToWrite.findOrInsert(layer)->value = true;
        m_pointsToWrite.erase(layer);
        if (CError* error = flushPointEdits())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    // Pixels become positions: with a margin of 10 and a width of 200, x 60 gives 0.25. The
    // vertical axis is turned over.
    const double fx = (x - m_graphMarginX) / m_graphWidth;
    const double fy = 1.0 - (y - m_graphMarginY) / m_graphHeight;
    int32_t n = 0;
    if (m_isSimpleXyParamMode && !inSweep) {
        // A new point lies strictly inside the first and last ones, so a
        // layer needs two points to take one.
        if (state->pointCount < 2 || !state->uiParamXY)
            return nullptr;
        const double firstX = state->getPoint(0).x;
        const double lastX = state->getPoint(state->pointCount - 1).x;
        if (!(fx >= firstX + 0.001 && fx <= lastX - 0.001))
            return nullptr;
        int32_t limit = 0;
        if (CError* error = getPointCount(layer, n, limit, group))
            return CError::add(error, ZYN_HERE, getFullName());
        // Every add keeps to the parameter's point limit.
        if (n >= limit)
            return nullptr;
        // The parameter holds normalised values, so the position goes back through the axis
        // mapping and is clamped to the range it accepts.
        const double extra[2] = {clampUnitValue(convertAxisValue(false, layer, fx, true)),
                                 clampUnitValue(convertAxisValue(true, layer, fy, true))};
        m_editGroup.addParam(state->uiParamXY);
        // The new pair is handed over as an extra entry. The sort puts it in its place and writes
        // the complete list, so no element is written here.
        if (CError* error = sortPointsByX(layer, true, group, extra))
            return CError::add(error, ZYN_HERE, getFullName());
        // The add is a step of its own, not a part of the next gesture.
        m_editGroup.commit(CString("Control point add"));
    } else {
        if (!state->uiParamCount)
            return nullptr;
        int32_t limit = 0;
        if (CError* error = getPointCount(layer, n, limit, group))
            return CError::add(error, ZYN_HERE, getFullName());
        // n is the present count and at the same time the index of the new element, so it has to
        // be below the limit.
        if (n < 0 || n >= limit)
            return nullptr;
        // The count parameter stands last on purpose: when it is raised the values of the new
        // element are already written, and a handler reading them finds a finished point.
        CUIParam* const all[] = {state->uiParamX,    state->uiParamY,          state->uiParamBW,
                                 state->uiParamDyn,  state->uiParamFilterMode, state->uiParamPrevFilterMode,
                                 state->uiParamCount};
        CUIParam* params[7];
        const int32_t m = csDistinct(all, 7, params);
        for (int32_t i = 0; i < m; ++i) {
            CUIParam* param = params[i];
            if (!inSweep)
                m_editGroup.addParam(param);
            if (param == state->uiParamCount) {
                const double current = param->getPlainValue(0, group).v[0];
                param->setPlainValue(0, csValue(current + 1.0), group);
            } else if (param == state->uiParamX) {
                param->setNormalizedValue(n, csValue(clampUnitValue(convertAxisValue(false, layer, fx, true))), group);
            } else if (param == state->uiParamY) {
                param->setNormalizedValue(n, csValue(clampUnitValue(convertAxisValue(true, layer, fy, true))), group);
            } else if (param == state->uiParamFilterMode && state->uiParamX) {
                int32_t type = 0;
                if (inSweep && m_tempPoint.filterMode != -1) {
                    type = m_tempPoint.filterMode;
                } else {
                    CUIParam* xParam = m_isSimpleXyParamMode && state->uiParamXY ? state->uiParamXY : state->uiParamX;
                    const double display =
                        xParam->normalizedToDisplayValue(convertAxisValue(false, layer, fx, true), 0);
                    // The filter type follows from the display value at the point's x by the table
                    // of parseBandAutoTypes; 0 is used when no row fits.
                    type = bandAutoType(CAudioRound::toInt32(display), 0);
                }
                param->setPlainValue(n, csValue(type), group);
            } else if (param == state->uiParamBW && inSweep) {
                param->setPlainValue(n, csValue(m_tempPoint.bandwidth), group);
            } else {
                param->setNormalizedValue(n, csValue(param->getDefaultNormalized(n, 0)), group);
            }
        }
        if (!inSweep) {
            m_editGroup.commit(CString("Control point add"));
            if (state->uiParamBW)
                state->uiParamBW->resetToDefault(n, false, false, group, -1);
        }
        if (state->uiParamDyn)
            state->uiParamDyn->resetToDefault(n, false, false, group, -1);
    }
    // Reads the layer back from the parameters, so the new point shows what they really hold.
    reloadLayer(layer);
    CControlSurfacePointRef added;
    added.layer = layer;
    added.point = n;
    if (!m_isSimpleXyParamMode)
        setSelParamPoint(added);
    if (CError* error = updatePointViews())
        return CError::add(error, ZYN_HERE, getFullName());
    m_addedPoint = added;
    return nullptr;
}

// Removes a point in one of two ways. In simple xy mode the list is written again without it,
// which keeps the order. Otherwise the last point is copied over it and the count lowered:
// removing 1 of 5 points moves point 4 to place 1 and leaves 4. References to the last point are
// then out of date.
CError* CControlSurfaceBase::removePoint(const CControlSurfacePointRef& ref, bool inSweep, int32_t group)
{
    CControlSurfaceLayerState* state = layerAt(ref.layer);
    if (!state)
        return nullptr;
    clearHover();
    clearSelection(true);
    if (m_isSimpleXyParamMode && m_isShowingDefaultPoints) {
        m_layersToWrite.findOrInsert(ref.layer)->value = true;
        m_pointsToWrite.erase(ref.layer);
        if (CError* error = flushPointEdits())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    const bool simple = m_isSimpleXyParamMode && ref.layer != m_tempPoint.layerIndex;
    int32_t count = 0;
    if (simple) {
        // The first and last points hold the ends of the curve. They stay, and just their height
        // goes back to the default.
        if (ref.point == 0 || ref.point == state->pointCount - 1) {
            if (CError* error = resetPointY(ref))
                return CError::add(error, ZYN_HERE, getFullName());
            return nullptr;
        }
        int32_t limit = 0;
        if (CError* error = getPointCount(ref.layer, count, limit, group))
            return CError::add(error, ZYN_HERE, getFullName());
    } else {
        if (!state->uiParamCount)
            return nullptr;
        count = CAudioRound::toInt32(state->uiParamCount->getPlainValue(0, group).v[0]);
    }
    // Only an existing point goes.
    if (ref.point < 0 || ref.point >= count)
        return nullptr;
    CUIParam* const all[] = {state->uiParamXY,
                             state->uiParamX,
                             state->uiParamY,
                             state->uiParamBW,
                             state->uiParamDyn,
                             state->uiParamFilterMode,
                             state->uiParamPrevFilterMode,
                             state->uiParamCount};
    CUIParam* params[8];
    const int32_t m = csDistinct(all, 8, params);
    // A sweep with a filter mode removes points of that mode alone; others are passed over without
    // an error.
    if (inSweep && m_tempPoint.filterMode != -1 && state->uiParamFilterMode) {
        const int32_t mode = CAudioRound::toInt32(state->uiParamFilterMode->getPlainValue(ref.point, group).v[0]);
        if (mode != m_tempPoint.filterMode)
            return nullptr;
    }
    for (int32_t i = 0; i < m; ++i) {
        CUIParam* param = params[i];
        // The parameter joins the group before it is written, so its former values belong to the
        // undo step.
        if (!inSweep)
            m_editGroup.addParam(param);
        if (simple) {
            CArray<CParamValue> kept;
            for (int32_t e = 0; e < count; ++e)
                if (e != ref.point)
                    kept.add(param->getNormalizedValue(e, group));
            param->setNormalizedValues(0, kept.count(), kept.data(), true, group);
        } else if (param == state->uiParamCount) {
            const double current = CAudioRound::toInt32(param->getPlainValue(0, group).v[0]);
            // The count does not fall below zero.
            param->setPlainValue(0, csValue(current - 1.0 > 0.0 ? current - 1.0 : 0.0), group);
        } else {
            param->setNormalizedValue(ref.point, param->getNormalizedValue(count - 1, group), group);
        }
    }
    if (!inSweep)
        m_editGroup.commit(CString("Control point remove"));
    reloadLayer(ref.layer);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Freeform drawing

namespace {

// The points of an xy parameter (normalised) in element order.
void csReadXY(CUIParam* param, int32_t count, CArray<double>& xs, CArray<double>& ys)
{
    xs.clear();
    ys.clear();
    for (int32_t i = 0; i < count; ++i) {
        const CParamValue v = param->getNormalizedValue(i, -1);
        xs.add(v.v[0]);
        ys.add(v.v[1]);
    }
}

// Drops each point that lies closer than threshold to the line through the
// nearest kept point on its left and the next point on its right; the ends
// always stay, and so does a point whose neighbours coincide.
void csThinPoints(CArray<double>& xs, CArray<double>& ys, double threshold)
{
    int32_t j = 0;
    while (j + 2 < xs.count()) {
        const double dx = xs[j + 2] - xs[j];
        const double dy = ys[j + 2] - ys[j];
        // The distance of the middle point from the line through its neighbours. For 0, 0 and 0.5,
        // 0.01 and 1, 0 it is 0.01, so a threshold of 0.02 drops the point. Coinciding neighbours
        // give 0 divided by 0; a comparison with that NaN is false, and the point stays.
        const double d = std::fabs(dx * (ys[j] - ys[j + 1]) - dy * (xs[j] - xs[j + 1])) / std::sqrt(dx * dx + dy * dy);
        if (threshold > d) {
            // j does not advance, so the same left point is next measured against the point that
            // moved up.
            xs.removeAt(j + 1);
            ys.removeAt(j + 1);
        } else {
            ++j;
        }
    }
}

} // namespace

// Switching on replaces the points by evenly spaced samples of the curve through them; switching
// off thins the samples out again. Both write the mode and the points as one undo step.
CError* CControlSurfaceBase::setFreeformDrawing(int32_t layer, bool on)
{
    CControlSurfaceLayerState* state = layerAt(layer);
    if (state && state->isFreeformDrawing == on)
        return nullptr;
    if (!state || !state->uiParamXY || !state->uiParamFreeformDrawing) {
        // The mode lives in both parameters: a layer without them has none.
        CTrace::writeLogLine(CString("Freeform drawing needs a layer with its xy and mode parameters"));
        return nullptr;
    }
    // The count is read before anything changes, so a failure leaves the
    // layer as it was.
    int32_t n = 0;
    int32_t limit = 0;
    if (CError* error = getPointCount(layer, n, limit, -1))
        return CError::add(error, ZYN_HERE, getFullName());
    // The flag changes before the parameters do, so a call that comes back here with the same
    // value ends at the comparison above.
    state->isFreeformDrawing = on;
    queuePlacement();
    clearSelection(true);
    m_editGroup.addParam(state->uiParamXY);
    m_editGroup.addParam(state->uiParamFreeformDrawing);
    CParamValue mode;
    mode.v[0] = on ? 1.0 : 0.0;
    state->uiParamFreeformDrawing->setPlainValue(0, mode, -1);

    CArray<double> xs;
    CArray<double> ys;
    csReadXY(state->uiParamXY, n, xs, ys);
    CArray<CParamValue> values;
    if (on) {
        // Fewer than two samples have no spacing; more than the parameter
        // holds would not be kept.
        int32_t samples = state->freeformPointCount;
        if (limit > 1 && samples > limit)
            samples = limit;
        if (samples < 2)
            samples = 2;
        CArray<double> curve;
        curve.setCount(samples);
        CSplineCurve spline;
        spline.setup(samples, 0.5, false);
        spline.render(xs.data(), ys.data(), xs.count(), curve.data(), samples, 0.0, 1);
        for (int32_t k = 0; k < samples; ++k) {
            CParamValue v;
            // The samples are spread evenly from 0 to 1: five of them lie at 0, 0.25, 0.5, 0.75
            // and 1. The lower limit of two keeps the divisor above zero.
            v.v[0] = double(k) / double(samples - 1);
            v.v[1] = curve[k];
            values.add(v);
        }
    } else {
        csThinPoints(xs, ys, state->freeformDistanceThreshold);
        for (int32_t i = 0; i < xs.count(); ++i) {
            CParamValue v;
            v.v[0] = xs[i];
            v.v[1] = ys[i];
            values.add(v);
        }
    }
    state->uiParamXY->setNormalizedValues(0, values.count(), values.data(), true, -1);
    m_editGroup.commit(CString("Freeform drawing mode toggle"));
    return nullptr;
}

// Sets a point's height to the parameter's default and leaves its x alone. The change takes the
// same way as other edits, through markPointDirty and flushPointEdits, so a curve still showing
// its default points is written as a whole.
CError* CControlSurfaceBase::resetPointY(const CControlSurfacePointRef& ref)
{
    if (!m_isSimpleXyParamMode || !isValidPoint(ref) || !m_layers[ref.layer]->uiParamXY)
        return nullptr;
    CControlSurfaceLayerState* state = m_layers[ref.layer];
    const double d = state->uiParamXY->getDefaultNormalized(ref.point, 1);
    state->getPoint(ref.point).y = clampUnitValue(convertAxisValue(true, ref.layer, d, false));
    markPointDirty(ref);
    if (CError* error = flushPointEdits())
        return CError::add(error, ZYN_HERE, getFullName());
    clearSelection(true);
    clearHover();
    queuePlacement();
    return nullptr;
}

// In slider mode, resets the parameters of the point under the mouse to their defaults, and with
// alsoLinked the point of the same number in the linked layer.
void CControlSurfaceBase::resetPointsAt(double x, double y, bool alsoLinked)
{
    if (!m_isSliderMode)
        return;
    const int32_t hit = hitLabel(x, y, true);
    if (hit >= 0) {
        const int32_t layer = m_pointLabels[hit]->layer;
        const int32_t point = m_pointLabels[hit]->point;
        auto resetIn = [point](const CControlSurfaceLayerState* state) {
            // The linked layer may have fewer points than the one that was hit.
            if (point >= state->pointCount)
                return;
            CUIParam* params[7];
            const int32_t n = state->valueParams(params);
            for (int32_t i = 0; i < n; ++i)
                params[i]->resetToDefault(point, true, false, -1, -1);
        };
        if (const CControlSurfaceLayerState* state = layerAt(layer)) {
            resetIn(state);
            if (alsoLinked) {
                // A name that matches no layer gives index -1 and so no state, and nothing more is
                // reset.
                if (const CControlSurfaceLayerState* linked = layerAt(findLayerByName(state->linkedLayerName)))
                    resetIn(linked);
            }
        }
    }
    clearHover();
    m_hoverSlider = CControlSurfacePointRef();
}

void CControlSurfaceBase::reloadLayer(int32_t layer)
{
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!state)
        return;
    rebuildPointOrder(layer);
    // The count comes first, so that the parameters after it are read for the right number of
    // points. A failing parameter is logged and the others are still read.
    CUIParam* const all[] = {state->uiParamCount,      state->uiParamXY,
                             state->uiParamX,          state->uiParamY,
                             state->uiParamBW,         state->uiParamDyn,
                             state->uiParamFilterMode, state->uiParamPrevFilterMode};
    for (CUIParam* param : all) {
        if (!param)
            continue;
        if (CError* error = onLayerParamChanged(layer, param, 0, 0))
            CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        // A change of the count may have rebuilt the record's parameters.
        if (!layerAt(layer))
            return;
    }
    queuePlacement();
}

// ---------------------------------------------------------------------------
// Write-back

void CControlSurfaceBase::markPointDirty(const CControlSurfacePointRef& ref)
{
    if (!layerAt(ref.layer))
        return;
    if (m_isSimpleXyParamMode && m_isShowingDefaultPoints) {
        m_layersToWrite.findOrInsert(ref.layer)->value = true;
        m_pointsToWrite.erase(ref.layer);
        return;
    }
    if (m_layersToWrite.find(ref.layer))
        return;
    m_pointsToWrite.findOrInsert(ref.layer)->value.findOrInsert(ref.point)->value = true;
}

// The group of the first parameter found, x before y before xy, or -1 without one.
// collectPointValues uses it to tell the layer's own group from the others.
int32_t CControlSurfaceBase::getLayerGroup(int32_t layer) const
{
    const CControlSurfaceLayerState* state = layerAt(layer);
    if (!state)
        return -1;
    if (state->uiParamX)
        return state->uiParamX->groupIndex();
    if (state->uiParamY)
        return state->uiParamY->groupIndex();
    if (state->uiParamXY)
        return state->uiParamXY->groupIndex();
    return -1;
}

namespace {

// The map entry of one parameter's element; the parameter gets its index
// in params on first use.
CParamValue& csEntry(CIntMap<CIntMap<CParamValue>>& values, CArray<CUIParam*>& params, CUIParam* param, int32_t element)
{
    int32_t index = -1;
    for (int32_t i = 0; i < params.count(); ++i)
        if (params[i] == param)
            index = i;
    if (index < 0) {
        params.add(param);
        index = params.count() - 1;
    }
    bool inserted = false;
    auto* node = values.findOrInsert(index)->value.findOrInsert(element, &inserted);
    // A new entry starts from a fresh CParamValue, so components the caller does not set are
    // defined too.
    if (inserted)
        node->value = CParamValue();
    return node->value;
}

} // namespace

// Turns a point's position and bandwidth into normalised parameter values and gathers them without
// writing. changed names the layers whose x may have moved, as those may need sorting.
void CControlSurfaceBase::collectOwnPointValues(int32_t layer, int32_t point, CIntMap<CIntMap<CParamValue>>& values,
                                                CArray<CUIParam*>& params, CIntMap<bool>& changed)
{
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!state || point < 0)
        return;
    const CControlSurfacePoint p = state->getPoint(point);
    const double vx = convertAxisValue(false, layer, p.x, true);
    const double vy = convertAxisValue(true, layer, p.y, true);
    if (state->uiParamXY) {
        CParamValue& v = csEntry(values, params, state->uiParamXY, point);
        v.v[0] = vx;
        v.v[1] = vy;
        changed.findOrInsert(layer)->value = true;
    }
    if (state->uiParamX) {
        csEntry(values, params, state->uiParamX, point).v[0] = vx;
        changed.findOrInsert(layer)->value = true;
    }
    if (state->uiParamY)
        csEntry(values, params, state->uiParamY, point).v[0] = vy;
    if (state->uiParamBW)
        csEntry(values, params, state->uiParamBW, point).v[0] = p.bandwidth;
}

// For the point held by m_tempPoint the same values also go to its counterparts in other groups.
// These are written at once, because the gathered values are kept by parameter and element with no
// room for a group.
void CControlSurfaceBase::collectPointValues(int32_t layer, int32_t point, CIntMap<CIntMap<CParamValue>>& values,
                                             CArray<CUIParam*>& params, CIntMap<bool>& changed)
{
    collectOwnPointValues(layer, point, values, params, changed);
    CControlSurfaceLayerState* state = layerAt(layer);
    const CControlSurfacePointRef ref{layer, point};
    if (!state || point < 0 || ref != m_tempPoint.pointRef)
        return;
    const CControlSurfacePoint& p = state->getPoint(point);
    const double vx = convertAxisValue(false, layer, p.x, true);
    const double vy = convertAxisValue(true, layer, p.y, true);
    const int32_t own = getLayerGroup(layer);
    for (auto* node = m_tempPoint.groupElements.begin(); node; node = m_tempPoint.groupElements.next(node)) {
        // The layer's own group was gathered above and is written by flushPointEdits.
        if (node->key == own)
            continue;
        const int32_t e = node->value.point;
        if (state->uiParamXY) {
            state->uiParamXY->setNormalizedValue(e, csValue(vx, vy), node->key);
            changed.findOrInsert(layer)->value = true;
        }
        if (state->uiParamX) {
            state->uiParamX->setNormalizedValue(e, csValue(vx), node->key);
            changed.findOrInsert(layer)->value = true;
        }
        if (state->uiParamY)
            state->uiParamY->setNormalizedValue(e, csValue(vy), node->key);
        if (state->uiParamBW)
            state->uiParamBW->setNormalizedValue(e, csValue(p.bandwidth), node->key);
    }
}

// Remembers the values of the selected points before a drag, so that flushPointEdits can recognise
// one that returned to its start. It gathers with collectOwnPointValues because collectPointValues
// would also write to other groups.
void CControlSurfaceBase::noteDragStart()
{
    m_dragStart.clear();
    CIntMap<CIntMap<CParamValue>> values;
    CArray<CUIParam*> params;
    CIntMap<bool> changed;
    for (const CControlSurfacePointRef& ref : m_selection)
        if (isValidPoint(ref))
            collectOwnPointValues(ref.layer, ref.point, values, params, changed);
    for (auto* node = values.begin(); node; node = values.next(node))
        for (auto* element = node->value.begin(); element; element = node->value.next(element))
            m_dragStart.note(params[node->key], element->key, element->value);
}

// Writes everything waiting in three steps: relative moves, whole layers, then single points. They
// are gathered in one map first, so an element named more than once is written with its last
// value. Afterwards neighbouring elements are written together, and in simple xy mode the layers
// whose x changed are sorted.
CError* CControlSurfaceBase::flushPointEdits()
{
    CIntMap<CIntMap<CParamValue>> values;
    CArray<CUIParam*> params;
    CIntMap<bool> changed;
    for (const CControlSurfacePendingMove& move : m_pendingMoves) {
        const CControlSurfacePointRef ref{move.layer, move.point};
        // The point may have been removed after the move was queued.
        if (!isValidPoint(ref) || (!move.moveX && !move.moveY))
            continue;
        const CControlSurfaceLayerState* state = m_layers[move.layer];
        // A linked point whose moves in this gesture add up to nothing
        // takes its value from the start again: the sums of its steps
        // would leave it a few ulps off.
        CParamValue start;
        if (state->uiParamXY) {
            CParamValue v = state->uiParamXY->getNormalizedValue(move.point, -1);
            v.v[0] = clampUnitValue(v.v[0] + move.dx);
            v.v[1] = clampUnitValue(v.v[1] + move.dy);
            if (m_dragStart.linkedStartValue(state->uiParamXY, move.point, true, true, start))
                v = start;
            csEntry(values, params, state->uiParamXY, move.point) = v;
        }
        if (move.moveX && state->uiParamX) {
            // A move is relative to what the parameter holds now and stops at the ends of the
            // range: 0.95 moved by 0.1 gives 1.
            double v = clampUnitValue(state->uiParamX->getNormalizedValue(move.point, -1).v[0] + move.dx);
            if (m_dragStart.linkedStartValue(state->uiParamX, move.point, true, false, start))
                v = start.v[0];
            csEntry(values, params, state->uiParamX, move.point).v[0] = v;
        }
        if (move.moveY && state->uiParamY) {
            double v = clampUnitValue(state->uiParamY->getNormalizedValue(move.point, -1).v[0] + move.dy);
            if (m_dragStart.linkedStartValue(state->uiParamY, move.point, false, true, start))
                v = start.v[0];
            csEntry(values, params, state->uiParamY, move.point).v[0] = v;
        }
    }
    m_pendingMoves.clear();
    for (auto* node = m_layersToWrite.begin(); node; node = m_layersToWrite.next(node)) {
        const CControlSurfaceLayerState* state = layerAt(node->key);
        if (!state)
            continue;
        for (int32_t i = 0; i < state->pointCount; ++i)
            collectPointValues(node->key, i, values, params, changed);
    }
    m_layersToWrite.clear();
    for (auto* node = m_pointsToWrite.begin(); node; node = m_pointsToWrite.next(node)) {
        if (!layerAt(node->key))
            continue;
        for (auto* point = node->value.begin(); point; point = node->value.next(point))
            collectPointValues(node->key, point->key, values, params, changed);
    }
    // The three work lists are empty before the gathered values are written, so what a change
    // report marks in the meantime waits for the next flush and is not lost.
    m_pointsToWrite.clear();
    for (auto* node = values.begin(); node; node = values.next(node)) {
        CUIParam* param = params[node->key];
        CArray<CParamValue> run;
        int32_t first = 0;
        int32_t last = 0;
        // Writes the elements gathered so far in one call. Elements 2, 3, 4 and 7 make two runs, 2
        // to 4 and 7 alone.
        auto writeRun = [&]() {
            if (run.isEmpty())
                return;
            m_editGroup.addParam(param);
            param->setNormalizedValues(first, run.count(), run.data(), false, -1);
            run.clear();
        };
        for (auto* element = node->value.begin(); element; element = node->value.next(element)) {
            // An element back at the value a drag found is given the
            // plain value it held: its own way back through the normalised
            // range may land an ulp off.
            CParamValue plain;
            if (m_dragStart.startPlainFor(param, element->key, element->value, plain)) {
                // The open run is written first, because the element handled here breaks it. The
                // next element then finds an empty run and starts a new one.
                writeRun();
                m_editGroup.addParam(param);
                param->setPlainValue(element->key, plain, -1);
                continue;
            }
            if (!run.isEmpty() && element->key != last + 1)
                writeRun();
            if (run.isEmpty())
                first = element->key;
            last = element->key;
            run.add(element->value);
        }
        writeRun();
    }
    // Sorting reads the values from the parameter, so it can start only when they have been
    // written.
    if (m_isSimpleXyParamMode) {
        for (auto* node = changed.begin(); node; node = changed.next(node))
            if (CError* error = sortPointsByX(node->key, true, -1, nullptr))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

// Puts the elements of the xy parameter in order of x, adding an extra point if one is given, and
// carries the references to moved points along. If nothing is out of place the parameter is not
// written.
CError* CControlSurfaceBase::sortPointsByX(int32_t layer, bool sort, int32_t group, const double* extra)
{
    CControlSurfaceLayerState* state = layerAt(layer);
    if (!m_isSimpleXyParamMode || !state || !state->uiParamXY || !sort)
        return nullptr;
    int32_t n = 0;
    int32_t limit = 0;
    if (CError* error = getPointCount(layer, n, limit, group))
        return CError::add(error, ZYN_HERE, getFullName());
    struct Entry
    {
        int32_t former;
        double x;
        double y;
    };
    CIntMap<Entry> keyed;
    auto insert = [&keyed](int32_t former, double x, double y) {
        // The map's key is x in steps of a ten-thousandth, and a taken key counts up to the next
        // free one: two points at 0.5 get 5000 and 5001. Points that share a step therefore keep
        // the order in which they were inserted.
        const double scaled = roundHalfAway(clampUnitValue(x) * 10000.0);
        int32_t key = int32_t(scaled);
        while (keyed.find(key))
            ++key;
        keyed.findOrInsert(key)->value = Entry{former, x, y};
    };
    for (int32_t k = 0; k < n; ++k) {
        const CParamValue v = state->uiParamXY->getNormalizedValue(k, group);
        insert(k, v.v[0], v.v[1]);
    }
    // -1 marks a point without a former place, so no reference is renumbered for it.
    if (extra)
        insert(-1, extra[0], extra[1]);
    CArray<CParamValue> output;
    // The new numbers are worked out in copies, since the loop still compares with the old ones;
    // the members change together at the end.
    CControlSurfacePointRef dragPoint = m_dragPoint;
    CControlSurfacePointRef hoverPoint = m_hoverPoint;
    CArray<CControlSurfacePointRef> hoverItems = m_hoverItems;
    CArray<CControlSurfacePointRef> selection = m_selection;
    CArray<CControlSurfacePointRef> segmentEnds = m_segmentEnds;
    bool isChanged = false;
    int32_t j = 0;
    // The first entry naming the moved point, found in the list as it was,
    // is renumbered in the copy: a point moved into a freed index is not
    // renumbered twice.
    auto renumber = [layer](const CArray<CControlSurfacePointRef>& original, CArray<CControlSurfacePointRef>& copy,
                            int32_t from, int32_t to) {
        for (int32_t i = 0; i < original.count(); ++i)
            if (original[i].layer == layer && original[i].point == from) {
                copy[i].point = to;
                return;
            }
    };
    for (auto* node = keyed.begin(); node; node = keyed.next(node), ++j) {
        const Entry& e = node->value;
        output.add(csValue(e.x, e.y));
        CControlSurfacePoint& p = state->getPoint(j);
        p.x = convertAxisValue(false, layer, e.x, false);
        p.y = convertAxisValue(true, layer, e.y, false);
        if (e.former == j)
            continue;
        isChanged = true;
        if (e.former < 0)
            continue;
        // The grabbed and the hovered point follow their elements only during a drag.
        if (m_drag.isActive()) {
            if (m_dragPoint.layer == layer && m_dragPoint.point == e.former)
                dragPoint.point = j;
            if (m_hoverPoint.layer == layer && m_hoverPoint.point == e.former)
                hoverPoint.point = j;
        }
        renumber(m_hoverItems, hoverItems, e.former, j);
        renumber(m_selection, selection, e.former, j);
        renumber(m_segmentEnds, segmentEnds, e.former, j);
    }
    if (!isChanged)
        return nullptr;
    m_dragPoint = dragPoint;
    m_hoverPoint = hoverPoint;
    m_hoverItems = hoverItems;
    m_selection = selection;
    m_segmentEnds = segmentEnds;
    if (m_dragSegment >= 0 && m_dragSegment < m_segments.count() && m_segmentEnds.count() == 2) {
        const CControlSurfaceSegment* segment = m_segments[m_dragSegment];
        // Once its ends have been renumbered the segment under the mouse no longer matches the
        // grabbed one, and this flag records it.
        m_isGrabbedSegmentChanged = segment->from != m_segmentEnds[0] || segment->to != m_segmentEnds[1];
    }
    state->uiParamXY->setNormalizedValues(0, output.count(), output.data(), true, group);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Filter types

void CControlSurfaceBase::switchFilterType(const CControlSurfacePointRef& point, bool switchOnOnly, bool commit)
{
    CControlSurfaceLayerState* state = layerAt(point.layer);
    if (!state || point.point < 0 || !state->uiParamFilterMode || !state->uiParamPrevFilterMode)
        return;
    CUIParam* modeParam = state->uiParamFilterMode;
    CUIParam* prevParam = state->uiParamPrevFilterMode;
    const double modeValue = modeParam->getPlainValue(point.point, -1).v[0];
    const int32_t mode = CAudioRound::toInt32(modeValue);
    const double prevValue = prevParam->getPlainValue(point.point, -1).v[0];
    const int32_t prev = CAudioRound::toInt32(prevValue);
    m_editGroup.addParam(modeParam);
    if (mode != 0) {
        if (switchOnOnly)
            return;
        m_editGroup.addParam(prevParam);
        prevParam->setPlainValue(point.point, csValue(modeValue), -1);
        modeParam->setPlainValue(point.point, csValue(0.0), -1);
    } else {
        if (prev != 0) {
            modeParam->setPlainValue(point.point, csValue(prevValue), -1);
        } else {
            const CControlSurfacePoint& p = state->getPoint(point.point);
            CUIParam* xParam = m_isSimpleXyParamMode ? state->uiParamXY : state->uiParamX;
            int32_t type = 0;
            if (xParam) {
                const double normalized = convertAxisValue(false, point.layer, p.x, true);
                type = bandAutoType(CAudioRound::toInt32(xParam->normalizedToDisplayValue(normalized, 0)), 0);
            }
            modeParam->setPlainValue(point.point, csValue(type), -1);
        }
        // Forced, because the type chosen above may be 0 and the point would otherwise not be
        // reported as the graph's current one.
        if (CError* error = updateCurrentGraphPoint(true))
            CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    }
    if (commit)
        m_editGroup.commit(CString("Filter type change"));
}

// Opens the list of filter types at the mouse, for a point that can be edited and whose layer
// names such a list. The point becomes the selection first, so the choice has one clear target.
CError* CControlSurfaceBase::openPointPopup(double x, double y)
{
    if (m_isSliderMode || m_isSimpleXyParamMode || m_pointLabels.isEmpty())
        return nullptr;
    const int32_t hit = hitLabel(x, y, true);
    if (hit < 0)
        return nullptr;
    const CControlSurfaceLayerState* state = m_layers[m_pointLabels[hit]->layer];
    if (state->filterModeValueList.isEmpty())
        return nullptr;
    clearSelection(true);
    if (CError* error = selectAt(x, y, false, true))
        return CError::add(error, ZYN_HERE, getFullName());
    m_isGraphPointUpdateSuppressed = true;
    double ox = 0.0;
    double oy = 0.0;
    areaOrigin(ox, oy);
    // The popup takes unscaled coordinates: 300 pixels at a scale of 1.5 are passed as 200. A
    // scale that is not positive counts as 1.
    const double scale = uiScale() > 0.0 ? uiScale() : 1.0;
    CAttrMap attrs;
    attrs.setText("popup-tag", getAttrString("popup-list-tag"));
    attrs.setInt("is-manual-coords", 1);
    attrs.setInt("is-popup-toggle-always-create", 1);
    attrs.findOrInsertCStr("shift-x")->value.setDouble((x + ox) / scale);
    attrs.findOrInsertCStr("shift-y")->value.setDouble((y + oy) / scale);
    attrs.setText("popup-inner-border", "LR6");
    attrs.setText("popup-text-source", state->filterModeValueList);
    if (m_selection.count() == 1) {
        const CControlSurfacePointRef& only = m_selection[0];
        const CControlSurfaceLayerState* selected = m_layers[only.layer];
        auto* list = dynamic_cast<CValueList*>(findObject(selected->filterModeValueList));
        if (selected->uiParamFilterMode && list) {
            const int32_t type = CAudioRound::toInt32(selected->uiParamFilterMode->getPlainValue(only.point, -1).v[0]);
            // The list's manual items stand before the types, so their number is added: type 2
            // behind one manual item is row 3.
            attrs.setInt("selected-item", type + list->manualItemCount());
        }
    }
    if (CError* error = runEvent(CString("popup-toggle"), attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// ---------------------------------------------------------------------------
// Timers

CError* CControlSurfaceBase::startUnholdTimer()
{
    if (m_unholdTimer.get()) {
        if (CError* error = unholdParams())
            return CError::add(error, ZYN_HERE, getFullName());
    }
    CAttrMap attrs;
    attrs.findOrInsertCStr("interval")->value.setDouble(0.2);
    CObject* timer = nullptr;
    if (CError* error = createTimer(timer, "unhold-timer", attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    m_unholdTimer.init(this, timer->getFullName());
    m_unholdTimer.connectEvent(CString("tick"), CString("unhold-timer"));
    return nullptr;
}

// The counterpart of deferParamUpdates. The timer is released before the flush, which makes it
// fire once, and a call from elsewhere ends the wait early.
CError* CControlSurfaceBase::unholdParams()
{
    if (m_unholdTimer.get())
        releaseTimer(m_unholdTimer);
    for (int32_t l = 0; l < m_layers.count(); ++l) {
        CControlSurfaceLayerState* state = m_layers[l];
        if (!state->isEditable)
            continue;
        CUIParam* params[7];
        const int32_t n = state->valueParams(params);
        for (int32_t i = 0; i < n; ++i) {
            if (CError* error = params[i]->flushChangedElements())
                return CError::add(error, ZYN_HERE, getFullName());
            // A report may have changed the layer's parameters.
            if (layerAt(l) != state)
                return nullptr;
        }
    }
    return nullptr;
}

CError* CControlSurfaceBase::updateSelectionRect(double x, double y)
{
    // Moving right or down includes the pixel under the mouse: from 10 to 20 the rectangle is 11
    // wide. Moving left from 10 to 5 it is 5 wide, as the start already bounds it.
    m_selectionEndX = x > m_selectionStartX ? x + 1.0 : x;
    m_selectionEndY = y > m_selectionStartY ? y + 1.0 : y;
    m_selectionRect.x = m_selectionStartX < m_selectionEndX ? m_selectionStartX : m_selectionEndX;
    m_selectionRect.y = m_selectionStartY < m_selectionEndY ? m_selectionStartY : m_selectionEndY;
    m_selectionRect.width = std::fabs(m_selectionEndX - m_selectionStartX);
    m_selectionRect.height = std::fabs(m_selectionEndY - m_selectionStartY);
    // Set before the corner positions are asked for, because those are taken from this slot.
    setColorSlotRect(m_selectionSlot, m_selectionRect);
    getAlignedImageCoords(60, false, -1, -1, m_selectionSlot, m_selectionCorners[0][0], m_selectionCorners[0][1]);
    getAlignedImageCoords(50, false, -1, -1, m_selectionSlot, m_selectionCorners[1][0], m_selectionCorners[1][1]);
    getAlignedImageCoords(60, false, 1, 1, m_selectionSlot, m_selectionCorners[2][0], m_selectionCorners[2][1]);
    getAlignedImageCoords(50, false, 1, 1, m_selectionSlot, m_selectionCorners[3][0], m_selectionCorners[3][1]);
    invalidate();
    if (m_isZoomDragging) {
        if (CTextView* label = m_zoomInLabel.get()) {
            // The label waits until the diagonal reaches 10 pixels, so a click with a little
            // movement does not make it flash up. A rectangle of 6 by 8 just shows it.
            const bool hidden = std::hypot(m_selectionRect.width, m_selectionRect.height) < 10.0;
            if (CError* error = label->setAttrInt(CString("is-hidden"), hidden ? 1 : 0, true))
                return CError::add(error, ZYN_HERE, getFullName());
            if (!hidden) {
                if (CViewArea* labelArea = label->area()) {
                    labelArea->setOuterBorderLeft(m_selectionRect.x + 4.0 * uiScale());
                    labelArea->setOuterBorderTop(m_selectionRect.y + uiScale());
                }
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Cursor read-out

bool CControlSurfaceBase::isCursorHidden()
{
    if (m_isMouseOutside || m_isPanning)
        return true;
    double x = 0.0;
    double y = 0.0;
    return !getMousePosInView(x, y, true);
}

// The constant is 12 divided by the natural logarithm of 2, so s counts semitones from A at 440
// Hz. 440 gives A4 with 0 cents and 450 gives A4 with 39. The rest after rounding is the detune,
// between -50 and 50. A frequency that is not positive and finite leaves both texts empty.
void CControlSurfaceBase::noteOfFrequency(double frequency, CString& note, CString& cents)
{
    note = CString();
    cents = CString();
    if (!(frequency > 0.0) || !std::isfinite(frequency))
        return;
    const double s = std::log(frequency / 440.0) * 17.312340490667562;
    const double rounded = roundHalfAway(s);
    // Checked before the conversion to an integer, which is undefined for a number too large for
    // it.
    if (!(std::fabs(rounded) < 1e6))
        return;
    const int32_t n = int32_t(rounded);
    // The remainder of a negative number is negative in C++, hence the second form: -1 gives 11, G
    // sharp, and -9 gives 3, the C below.
    const int32_t i = n >= 0 ? n % 12 : ((n + 1) % 12) + 11;
    static const char kLetters[] = "AABCCDDEFFGG";
    static const char kSharps[] = " #  # #  # #";
    char text[3] = {kLetters[i], kSharps[i] == ' ' ? '\0' : '#', '\0'};
    note = CString(text);
    // Octave numbers change at C and not at A. C is 3 semitones above A, so n 3 gives octave 5,
    // while -9 is still in octave 4 and -10 is B in octave 3.
    const int32_t octave = n < 0 ? (n - 2) / 12 + 4 : (n + 9) / 12 + 4;
    note.append(CString::fromInt(octave));
    cents = CString::fromInt(int32_t(roundHalfAway((s - n) * 100.0)));
}

// Works out which position the read-out describes and stores it in the "curpos-" attributes
// together with the two crosshair lines. A grabbed or hovered line replaces the mouse position by
// a place on that line, and a hovered or dragged point supplies its own values. Later parts rely
// on the layer and point chosen first.
CError* CControlSurfaceBase::updateCursorReadout()
{
    if ((!m_isExportX && !m_isExportY && !m_isExportBw) || m_layers.isEmpty()) {
        clearColorSlotRect(m_crosshairSlotH);
        clearColorSlotRect(m_crosshairSlotV);
        return nullptr;
    }
    const double width = viewWidth();
    const double height = viewHeight();
    // The lines start just outside the view and come into sight when their axis is exported and
    // the cursor is not hidden.
    CViewRect lineH{0.0, -1.0, width, 1.0};
    CViewRect lineV{-1.0, 0.0, 1.0, height};
    double mx = 0.0;
    double my = 0.0;
    getMousePosInView(mx, my, false);
    const bool hidden = isCursorHidden();
    // One pixel less than the size, so position 1 falls on the last pixel. The minimum of 1.1
    // keeps the divisor at no less than about 0.1.
    const double xRange = (m_graphWidth > 1.1 ? m_graphWidth : 1.1) - 1.0;
    double yRange = (m_graphHeight > 1.1 ? m_graphHeight : 1.1) - 1.0;
    if (m_dragSegment >= 0) {
        double px = 0.0;
        double py = 0.0;
        if (getDragPointPosition(px, py)) {
            mx = px;
            my = py;
            // getDragPointPosition scales by the full height, so the pixel that was taken off is
            // given back for this case.
            yRange += 1.0;
        }
    } else if (m_hoverSegment >= 0 && m_hoverSegment < m_segments.count()) {
        double px = 0.0;
        double py = 0.0;
        const double f = getSegmentFraction(mx, my, m_hoverSegment, px, py);
        mx = f > 0.0 && f < 1.0 ? px : 0.0;
        my = f > 0.0 && f < 1.0 ? py : 0.0;
    }
    CControlSurfacePointRef t;
    // The temporary point comes first, then the hovered one; the current point is described only
    // during a drag.
    if (m_tempPoint.isRunning())
        t = m_tempPoint.pointRef;
    else if (m_hoverPoint.isSet())
        t = m_hoverPoint;
    else if (m_currentPoint.isSet() && m_drag.isActive())
        t = m_currentPoint;
    const CControlSurfacePoint* tp = t.isSet() ? findPoint(t) : nullptr;
    // A reference whose point no longer exists is dropped, and the read-out falls back to the
    // mouse and the current layer.
    if (!tp)
        t = CControlSurfacePointRef();
    const int32_t layer = tp ? t.layer : m_currentLayer;
    CControlSurfaceLayerState* state = layerAt(layer);
    double recordedY = -1.0;
    bool hasRecordedY = false;

    if (m_isExportX && !hidden && state) {
        const double tx = tp ? tp->x : (mx - m_graphMarginX) / xRange;
        lineV.x = xRange * tx + m_graphMarginX;
        double v = convertAxisValue(false, layer, tx, true);
        // A point's value is kept within the parameter's range, while the free mouse may read
        // beyond it.
        if (tp)
            v = clampUnitValue(v);
        CString text;
        double frequency = 0.0;
        CUIParam* xParam = state->uiParamXY && state->uiParamXY->bridge() ? state->uiParamXY : nullptr;
        if (!xParam && state->uiParamX && state->uiParamX->bridge())
            xParam = state->uiParamX;
        if (xParam) {
            xParam->bridge()->formatNormalizedValue(text, v, 0, -1);
            frequency = xParam->normalizedToDisplayValue(v, 0);
        } else if (CMinMax* range = state->minMaxX.get()) {
            // With no parameter for x, convertAxisValue returns the position unchanged, so the
            // axis itself can translate it.
            frequency = range->positionToValue(v);
            text = CAudioParamConverterFreq::formatFrequency(frequency, 0);
        }
        CString note;
        CString cents;
        noteOfFrequency(frequency, note, cents);
        if (CError* error = storeText("curpos-x", text))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeText("curpos-note", note))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeText("curpos-detone", cents))
            return CError::add(error, ZYN_HERE, getFullName());
    }

    if (m_isExportY && !hidden && state) {
        const double ty = tp ? tp->y : 1.0 - (my - m_graphMarginY) / yRange;
        lineH.y = (1.0 - ty) * yRange + m_graphMarginY;
        // The line for an anchor point runs near the lower edge of the graph instead of at the
        // point's own height.
        if (tp && tp->kind == CControlSurfacePoint::kKindAnchor)
            lineH.y = m_graphMarginY + yRange - 15.0 * uiScale();
        recordedY = ty;
        hasRecordedY = true;
        double v = convertAxisValue(true, layer, ty, true);
        if (tp)
            v = clampUnitValue(v);
        CString text;
        if (state->uiParamXY && state->uiParamXY->bridge())
            state->uiParamXY->bridge()->formatNormalizedValue(text, v, 1, -1);
        else if (state->uiParamY && state->uiParamY->bridge())
            state->uiParamY->bridge()->formatNormalizedValue(text, v, 0, -1);
        else if (CMinMax* range = state->minMaxY.get())
            text = CString::fromDouble(finiteOr0(range->positionToValue(v)), 1);
        CString altText;
        CMinMax* altRange = state->minMaxYAlt.get();
        CView* altView = m_scrollerBaseViewYAlt.get();
        if (altRange && altView && altView->area()) {
            double py = 0.0;
            if (tp) {
                double ox = 0.0;
                double oy = 0.0;
                areaOrigin(ox, oy);
                // The point's pixel is moved from this view's coordinates into those of the view
                // that carries the second scale.
                py = (1.0 - tp->y) * yRange + m_graphMarginY + oy - altView->area()->totalRect().y;
            } else {
                double px = 0.0;
                altView->getMousePosInView(px, py, false);
            }
            const double h = altView->area()->totalRect().height - 1.0;
            const double a = std::fabs(h) <= kSurfaceEpsilon ? 0.0 : clampUnitValue(1.0 - py / h);
            altText = CString::fromDouble(finiteOr0(altRange->positionToValue(a)), 1);
        }
        CHIDInfo* mouse = getMouseInfo();
        // The gain appears if the setting asks for it or while Ctrl is held. Otherwise an empty
        // text is stored, so no old value stays behind.
        const bool show = m_isGainShown || (mouse && mouse->ctrl);
        if (CError* error = storeText("curpos-y", show ? text : CString()))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeReal("curpos-y-opacity", show && !text.isEmpty() ? 1.0 : 0.0))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeText("curpos-y-alt", altText))
            return CError::add(error, ZYN_HERE, getFullName());
    }

    if (m_isExportBw && !hidden && state) {
        CString text;
        if (tp && state->uiParamBW && state->uiParamBW->bridge())
            state->uiParamBW->bridge()->formatNormalizedValue(text, tp->bandwidth, 0, -1);
        if (CError* error = storeText("curpos-bw", text))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = storeReal("curpos-bw-opacity", text.isEmpty() ? 0.0 : 1.0))
            return CError::add(error, ZYN_HERE, getFullName());
    }

    if (hasRecordedY && area()) {
        const CViewRect& total = area()->totalRect();
        const CViewRect& clip = area()->clipRect();
        const bool bottom = getAttrString("curpos-alignment") == CString("bottom");
        const double p = (1.0 - recordedY) * height + total.y;
        const char* switched = nullptr;
        // The read-out changes sides when the position comes within 30 pixels of the edge it
        // stands at. In a clip area from 0 to 400 it moves to the top beyond 370 and returns only
        // below 30, so it does not flicker in between.
        if (bottom && p > clip.y + clip.height - 30.0)
            switched = "top";
        else if (!bottom && p < clip.y + 30.0)
            switched = "bottom";
        if (switched)
            if (CError* error = storeText("curpos-alignment", CString(switched)))
                return CError::add(error, ZYN_HERE, getFullName());
    }

    if (CError* error = storeInt("curpos-hide-labels", hidden ? 1 : 0))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = storeInt("curpos-hide-spectrum", hidden ? 1 : 0))
        return CError::add(error, ZYN_HERE, getFullName());

    bool same = false;
    bool other = false;
    if (m_currentPoint.isSet()) {
        int32_t count = 0;
        int32_t limit = 0;
        if (layerAt(m_currentPoint.layer)) {
            if (CError* error = getPointCount(m_currentPoint.layer, count, limit, -1))
                return CError::add(error, ZYN_HERE, getFullName());
        }
        // The count comes from the parameters, so a point they no longer hold has its values
        // hidden.
        const bool counts = m_currentPoint.point >= 0 && m_currentPoint.point < count;
        // At most one of the two is true, so values are shown either for a point of the current
        // layer or for one of another layer.
        same = counts && m_currentPoint.layer == m_currentLayer;
        other = counts && m_currentPoint.layer != m_currentLayer;
    }
    if (CError* error = storeInt("curpos-hide-values", same ? 0 : 1))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = storeInt("curpos-hide-td-values", other ? 0 : 1))
        return CError::add(error, ZYN_HERE, getFullName());
    if (same || other) {
        for (const CControlSurfacePointLabel* label : m_pointLabels) {
            if (label->layer == m_currentPoint.layer && label->point == m_currentPoint.point) {
                if (CError* error = storeText("curpos-active-color", label->colorName))
                    return CError::add(error, ZYN_HERE, getFullName());
                break;
            }
        }
    }
    setColorSlotRect(m_crosshairSlotH, lineH);
    setColorSlotRect(m_crosshairSlotV, lineV);
    return nullptr;
}

// An invalid reference means no current point and stores -1. A valid one also joins the selection,
// unless addToSelection refuses it, and the view is redrawn only when the point really changed.
CError* CControlSurfaceBase::setCurrentPoint(const CControlSurfacePointRef& ref)
{
    const CControlSurfacePointRef before = m_currentPoint;
    if (ref.layer >= 0 && ref.point >= 0 && isValidPoint(ref)) {
        m_currentPoint = ref;
        if (CError* error = storeInt("curpos-band-sel", ref.point))
            return CError::add(error, ZYN_HERE, getFullName());
        addToSelection(m_currentPoint, false);
    } else {
        m_currentPoint = CControlSurfacePointRef();
        if (CError* error = storeInt("curpos-band-sel", -1))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    if (before != m_currentPoint)
        invalidate();
    return nullptr;
}

// Publishes the point that matters at the moment, the hovered one before the current one. A band
// that is switched off is reported as -1 unless force is set.
CError* CControlSurfaceBase::updateCurrentGraphPoint(bool force)
{
    const CControlSurfacePointRef point = m_hoverPoint.isSet() ? m_hoverPoint : m_currentPoint;
    int32_t value = -1;
    if (isValidPoint(point)) {
        if (CUIParam* modeParam = m_layers[point.layer]->uiParamFilterMode) {
            const int32_t mode = CAudioRound::toInt32(modeParam->getPlainValue(point.point, -1).v[0]);
            if (mode > 0 || force)
                value = point.point;
        }
    }
    if (CError* error = storeInt("current-graph-point", value))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceBase::updateDbDelta()
{
    // No container of this editor offers level curves: the difference is
    // never shown.
    if (!spectrumContainer())
        return nullptr;
    if (CError* error = storeReal("curpos-db-delta-opacity", 0.0))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Puts the selection aside under the old key and fetches the one kept for the new key, so each
// parameter set gets its own back. A key met for the first time starts with an empty selection.
void CControlSurfaceBase::switchSelectionKey()
{
    if (m_selectionKey == m_storedSelectionKey)
        return;
    m_storedSelections.findOrInsert(m_storedSelectionKey)->value = m_selection;
    m_storedPickedPoints.findOrInsert(m_storedSelectionKey)->value = m_pickedPoints;
    m_storedSelectionKey = m_selectionKey;
    m_selection = m_storedSelections.findOrInsert(m_selectionKey)->value;
    m_pickedPoints = m_storedPickedPoints.findOrInsert(m_selectionKey)->value;
    // Points may have been removed while a selection lay aside. The loop runs from the end, so
    // removing an entry does not shift those still to be checked.
    auto dropStale = [this](CArray<CControlSurfacePointRef>& list) {
        for (int32_t i = list.count() - 1; i >= 0; --i)
            if (!isValidPoint(list[i]))
                list.removeAt(i);
    };
    dropStale(m_selection);
    dropStale(m_pickedPoints);
}

} // namespace zyn
