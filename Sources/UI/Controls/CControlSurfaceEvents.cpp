/*
 * Turns mouse, wheel, timer, popup and command events into edits of the surface's points and into
 * scrolling and zooming. A press settles the selection and opens a gesture: point drag, bandwidth
 * drag, freehand stroke, area selection, zoom rectangle or pan. Moves change the points held in
 * memory and mark them dirty; the update timer's tick sends them to the parameters through
 * flushPointEdits, and the release flushes the rest before the edit group closes as an undo step.
 * The handlers share the gesture flags, m_drag and m_selection, so the order in which a release
 * reads and clears them matters.
 */
#include "UI/Controls/CControlSurfaceEvents.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioRound.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CRecordFile.h"
#include "Core/CTrace.h"
#include "UI/CFileDialog.h"
#include "UI/CHIDInfo.h"
#include "UI/CMinMax.h"
#include "UI/CParamBridge.h"
#include "UI/CTextView.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/CViewArea.h"
#include "UI/CViewSharedData.h"
#include "UI/Controls/CControlSurfacePointList.h"
#include "UI/Controls/CSpectrumContainer.h"

#include <cmath>

namespace zyn {

namespace {

// The window's code of the left button in "button".
constexpr int32_t kLeftButtonCode = 76;

// The lookup inserts a name the event does not carry, which is why the map is taken by non-const
// reference. A missing flag then reads as whatever an untouched value converts to.
bool eventFlag(CAttrMap& attrs, const char* name)
{
    return attrs.findOrInsertCStr(name)->value.toBool();
}

// Infinities and NaN become 0 here, so that a bad coordinate cannot spread into point positions,
// where a NaN would fail each later comparison.
double eventNumber(CAttrMap& attrs, const char* name)
{
    const double value = attrs.findOrInsertCStr(name)->value.toDouble();
    return std::isfinite(value) ? value : 0.0;
}

// Text that is no integer reads as 0. takeCsvCompletion relies on this: it rules out a pending
// number of 0, so an event without a request number cannot match.
int32_t eventInt(CAttrMap& attrs, const char* name)
{
    return CIntegerText::readOr(attrs.findOrInsertCStr(name)->value, 0);
}

// The position and modifiers of a mouse event, read alike by every handler.
struct CsMouseEvent
{
    // Handlers unpack this struct with structured bindings, which go by position and not by name.
    // Reordering the fields, or putting one in between, would swap shift, ctrl and alt in those
    // handlers without a compile error.
    double x = 0.0;
    double y = 0.0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Each attribute goes through the tolerant readers above, so an event that lacks a coordinate or a
// modifier still gives a usable set of values.
CsMouseEvent csMouseEvent(CAttrMap& attrs)
{
    CsMouseEvent event;
    event.x = eventNumber(attrs, "x");
    event.y = eventNumber(attrs, "y");
    event.shift = eventFlag(attrs, "is-shift");
    event.ctrl = eventFlag(attrs, "is-ctrl");
    event.alt = eventFlag(attrs, "is-alt");
    return event;
}

// Limits a value to 0..1. It is used for point coordinates, bandwidths and zoom corners alike, so
// whatever is stored through it is a valid normalised value.
double clampUnitEvent(double value)
{
    // The negated test is deliberate: NaN > 0.0 is false, so NaN takes this branch and becomes 0.
    // Written as value <= 0.0 it would let NaN through to the return below.
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

CControlSurfaceEvents::CControlSurfaceEvents() = default;

CControlSurfaceEvents::~CControlSurfaceEvents() = default;

// Binds attribute and event names to members. The names are a contract with other code here:
// followUpdateTimer asks for "update-timer" by its text, and attrUpdateFps passes the same text to
// createTimer, so renaming one side alone cuts the link silently.
void CControlSurfaceEvents::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("is-crosshair-shown", ZYN_ATTR_THUNK(CControlSurfaceEvents, attrIsCrosshairShown));
    info.setAttrHandler("is-slider-mode", ZYN_ATTR_THUNK(CControlSurfaceEvents, attrIsSliderMode));
    info.setAttrHandler("ui-style-shadow-hidden", ZYN_ATTR_THUNK(CControlSurfaceEvents, attrUiStyleShadowHidden));
    info.setAttrHandler("update-fps", ZYN_ATTR_THUNK(CControlSurfaceEvents, attrUpdateFps));
    info.setEventHandler("auto-scroll-timer", ZYN_EVENT_THUNK(CControlSurfaceEvents, onAutoScrollTimer));
    info.setEventHandler("copy-group", ZYN_EVENT_DATA_THUNK(CControlSurfaceEvents, onCopyGroup));
    info.setEventHandler("csv-load", ZYN_EVENT_THUNK(CControlSurfaceEvents, onCsvLoad));
    info.setEventHandler("csv-save", ZYN_EVENT_THUNK(CControlSurfaceEvents, onCsvSave));
    info.setEventHandler("disable-freeform-drawing", ZYN_EVENT_THUNK(CControlSurfaceEvents, onDisableFreeformDrawing));
    info.setEventHandler("min-max-update", ZYN_EVENT_DATA_THUNK(CControlSurfaceEvents, onMinMaxUpdate));
    info.setEventHandler("perform-csv-load", ZYN_EVENT_DATA_THUNK(CControlSurfaceEvents, performCsvLoad));
    info.setEventHandler("perform-csv-save", ZYN_EVENT_DATA_THUNK(CControlSurfaceEvents, performCsvSave));
    info.setEventHandler("reset", ZYN_EVENT_DATA_THUNK(CControlSurfaceEvents, reset));
    info.setEventHandler("sel-next", ZYN_EVENT_THUNK(CControlSurfaceEvents, onSelNext));
    info.setEventHandler("sel-prev", ZYN_EVENT_THUNK(CControlSurfaceEvents, onSelPrev));
    info.setEventHandler("toggle-freeform-drawing",
                         ZYN_EVENT_DATA_THUNK(CControlSurfaceEvents, onToggleFreeformDrawing));
    info.setEventHandler("unhold-timer", ZYN_EVENT_THUNK(CControlSurfaceEvents, onUnholdTimer));
    info.setEventHandler("update-timer", ZYN_EVENT_THUNK(CControlSurfaceEvents, onUpdateTimer));
}

// The held gesture is closed first, while the parameters and the edit group can still take its
// last values; the base class is torn down last, since the steps before it use its state.
void CControlSurfaceEvents::deinit()
{
    endHeldGesture();
    // endLeftGesture closes a bandwidth drag itself, but endRightGesture does not, and with no
    // button held neither of them runs. Hence this separate check.
    if (m_bandwidthDrag.isActive())
        m_bandwidthDrag.end();
    m_isBandwidthDragging = false;
    followUpdateTimer(false);
    CControlSurfaceBase::deinit();
}

// Subscribes to the timer's tick for the length of a gesture, or drops the subscription. Without a
// timer, which is the case until update-fps has been set above 0, it does nothing: edits then wait
// for the other calls of flushPointEdits, at the latest the one that ends the gesture.
void CControlSurfaceEvents::followUpdateTimer(bool follow)
{
    CObject* timer = m_updateTimer.get();
    if (!timer)
        return;
    // The tick is delivered as the event "update-timer", which registerHandlers leads to
    // onUpdateTimer.
    if (follow)
        listenObject(timer->getFullName(), CString("tick"), CString("update-timer"));
    else
        unlistenObject(timer->getFullName(), CString("tick"));
}

// ---------------------------------------------------------------------------
// Attributes and commands

CError* CControlSurfaceEvents::attrIsCrosshairShown(CAttrValue& value)
{
    const bool shown = value.toBool();
    // An unchanged value returns early and so costs no repaint.
    if (shown == m_isCrosshairShown)
        return nullptr;
    m_isCrosshairShown = shown;
    invalidate();
    return nullptr;
}

CError* CControlSurfaceEvents::attrIsSliderMode(CAttrValue& value)
{
    const bool slider = value.toBool();
    if (slider == m_isSliderMode)
        return nullptr;
    m_isSliderMode = slider;
    queuePlacement();
    return nullptr;
}

CError* CControlSurfaceEvents::attrUiStyleShadowHidden(CAttrValue& value)
{
    m_isShadowHidden = value.toBool();
    invalidate();
    return nullptr;
}

// Creates, retunes or releases the update timer. With no timer, "30" creates one; "60" then
// changes the rate of that same timer, so a subscription made by followUpdateTimer is not
// disturbed; "0", a negative number or unreadable text releases it.
CError* CControlSurfaceEvents::attrUpdateFps(CAttrValue& value)
{
    int32_t fps = 0;
    if (!CIntegerText::read(value, fps))
        fps = 0;
    if (fps <= 0) {
        if (m_updateTimer.get())
            releaseTimer(m_updateTimer);
        return nullptr;
    }
    if (CObject* timer = m_updateTimer.get()) {
        if (CError* error = timer->setAttrInt(CString("fps"), fps, true))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    CAttrMap attrs;
    attrs.setInt("fps", fps);
    CObject* timer = nullptr;
    if (CError* error = createTimer(timer, "update-timer", attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    // The timer is kept by its full name and looked up through get(), so the code above tests
    // get() each time instead of holding a raw pointer.
    m_updateTimer.init(this, timer->getFullName());
    return nullptr;
}

// Drag and stroke steps only mark points dirty. Writing them here limits the parameter traffic to
// the timer's rate, however many mouse moves arrive between two ticks.
CError* CControlSurfaceEvents::onUpdateTimer()
{
    if (CError* error = flushPointEdits())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceEvents::onUnholdTimer()
{
    if (CError* error = unholdParams())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Copies the layers' parameters to another group. The "text" attribute counts groups from 1, and
// unreadable text becomes 0, which turns into target -1 and is refused below.
CError* CControlSurfaceEvents::onCopyGroup(CAttrMap& attrs)
{
    int32_t text = 0;
    if (!CIntegerText::read(attrs.findOrInsertCStr("text")->value, text))
        text = 0;
    // Converts to a zero-based group: "1" gives 0, and with four groups "4" gives 3, the last one
    // accepted, while "5" gives 4 and is refused.
    const int32_t target = text - 1;
    // Only a group the instance has is a target.
    const CAudioInterfaceClient* client = m_interfaceClient.get();
    if (target < 0 || !client || target >= client->groupCount()) {
        CTrace::writeLogLine(CString("Copy to a group outside the instance's groups refused"));
        return nullptr;
    }
    for (CControlSurfaceLayerState* state : m_layers) {
        if (!state->isEditable || state->isInactive)
            continue;
        // The array's order is a priority: the loop hands over the first parameter the layer has
        // and then breaks, so there is at most one copy call per layer. Moving an entry changes
        // which parameter gets that call.
        CUIParam* const order[] = {state->uiParamCount,      state->uiParamXY,
                                   state->uiParamX,          state->uiParamY,
                                   state->uiParamBW,         state->uiParamDyn,
                                   state->uiParamFilterMode, state->uiParamPrevFilterMode};
        for (CUIParam* param : order) {
            if (param) {
                param->copyToGroup(target);
                break;
            }
        }
    }
    return nullptr;
}

CError* CControlSurfaceEvents::onSelNext()
{
    // In simple XY mode the command is accepted but does nothing, and so is its counterpart below.
    if (m_isSimpleXyParamMode)
        return nullptr;
    if (CError* error = selectAdjacentPoint(1))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceEvents::onSelPrev()
{
    if (m_isSimpleXyParamMode)
        return nullptr;
    if (CError* error = selectAdjacentPoint(-1))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Reacts to a changed min/max object by sending the parameters that depend on it through
// onLayerParamChanged again, as if they had changed themselves. Their values stay the same; what
// is worked out from them under the new range does not.
CError* CControlSurfaceEvents::onMinMaxUpdate(CAttrMap& attrs)
{
    const CString sender = attrs.findOrInsertCStr("sender")->value.toText();
    CTarget<CMinMax*> probe;
    // The probe only establishes that the sender's path leads to a min/max object. The layers are
    // matched by path below, not by the pointer found here.
    probe.init(this, sender);
    if (!probe.get()) {
        CString line("Unable to find min/max object: ");
        line.append(sender);
        line.append(CString(" // "));
        line.append(getFullName());
        CTrace::writeLogLine(line);
        return nullptr;
    }
    for (int32_t l = 0; l < m_layers.count(); ++l) {
        CControlSurfaceLayerState* state = m_layers[l];
        // The paths are compared as text, so the layer's target must also have this view as its
        // owner, as the probe has; the same text set up from another owner need not mean the same
        // object.
        const bool matchX = state->minMaxX.owner() == this && state->minMaxX.currentPath() == sender;
        const bool matchY = state->minMaxY.owner() == this && state->minMaxY.currentPath() == sender;
        // Fixed slots keep each parameter to one call. The XY parameter covers both axes, so a
        // sender that serves as X and Y range at once still gives it one pass and not two.
        CUIParam* reapply[3] = {};
        if (state->uiParamXY && (matchX || matchY))
            reapply[0] = state->uiParamXY;
        if (matchX && state->uiParamX)
            reapply[1] = state->uiParamX;
        if (matchY && state->uiParamY)
            reapply[2] = state->uiParamY;
        for (CUIParam* param : reapply) {
            if (!param)
                continue;
            if (CError* error = onLayerParamChanged(l, param, 0, 0))
                return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    return nullptr;
}

// Puts the parameters of the active layers back to their defaults as one undo step. Inactive
// layers are left alone; isEditable is not asked here, unlike in onCopyGroup.
CError* CControlSurfaceEvents::reset(CAttrMap& attrs)
{
    const CString title = attrs.findOrInsertCStr("title")->value.toText();
    const int32_t group = eventInt(attrs, "group");
    CAudioInterfaceClient* client = m_interfaceClient.getChecked();
    if (!client) {
        CTrace::writeLogLine(CString("Control surface reset skipped: no interface client"));
        return nullptr;
    }
    // With a title the undo text names the group too: title "Bands" and a group called "Main" give
    // "Bands (Main) reset". Without one the general text stands.
    CString undoTitle("Control surface reset");
    if (!title.isEmpty()) {
        undoTitle = title;
        undoTitle.append(CString(" ("));
        CString name;
        undoTitle.append(client->getGroupName(name, group));
        undoTitle.append(CString(") reset"));
    }
    // All the resets below carry this id, which makes them one step. The early return lies above
    // this line, so once the undo data is created the submit at the end is reached.
    const uint32_t undoId = client->createUndoData(undoTitle, false, -1);
    for (CControlSurfaceLayerState* state : m_layers) {
        if (state->isInactive)
            continue;
        if (state->uiParamFreeformDrawing)
            state->uiParamFreeformDrawing->resetToDefault(0, false, false, -1, int32_t(undoId));
        // Unlike the copy to a group, the loop over this list has no break: each parameter the
        // layer has is reset.
        CUIParam* const order[] = {state->uiParamXY,
                                   state->uiParamX,
                                   state->uiParamY,
                                   state->uiParamBW,
                                   state->uiParamDyn,
                                   state->uiParamFilterMode,
                                   state->uiParamPrevFilterMode,
                                   state->uiParamCount};
        for (CUIParam* param : order)
            if (param)
                param->resetToDefault(-1, false, false, -1, int32_t(undoId));
    }
    client->submitUndoData(undoId, CString());
    return nullptr;
}

CError* CControlSurfaceEvents::onDisableFreeformDrawing()
{
    if (CError* error = setFreeformDrawing(m_currentLayer, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceEvents::onToggleFreeformDrawing(CAttrMap&)
{
    // The new state is derived from the layer's own flag, not from the event's attributes, so a
    // repeated command alternates.
    const CControlSurfaceLayerState* state = layerAt(m_currentLayer);
    if (!state)
        return nullptr;
    if (CError* error = setFreeformDrawing(m_currentLayer, !state->isFreeformDrawing))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// ---------------------------------------------------------------------------
// Point-list files

CError* CControlSurfaceEvents::openCsvDialog(bool save)
{
    CFileDialogRequest request;
    request.mode = save ? CFileDialog::kModeSave : CFileDialog::kModeOpen;
    request.initialFolder = CString(".");
    request.filters.findOrInsert(CString("csv"))->value = CString("Comma-separated values file");
    request.eventName = CString(save ? "on-csv-save" : "on-csv-load");
    // The completion carries the request's number: only the answer to the
    // dialog this surface opened last reads or writes a file.
    const int32_t number = ++m_csvRequestCount;
    // The number goes out with the request and is expected back with the completion, where
    // takeCsvCompletion compares it.
    request.attributes.setInt("csv-request", number);
    // The pending number is stored only after the dialog has been created. If that fails, an
    // earlier dialog of the same kind keeps its claim, and the counter has merely skipped a
    // number. Loading and saving have separate pending numbers, so one does not cancel the other.
    if (CError* error = CFileDialog::instance().createDialog(this, request))
        return CError::add(error, ZYN_HERE, getFullName());
    (save ? m_pendingCsvSave : m_pendingCsvLoad) = number;
    return nullptr;
}

// Accepts a completion once. If dialogs 4 and 5 were opened for the same purpose, the pending
// number is 5: an answer carrying 4 is ignored, the one carrying 5 is taken, and a second 5 is
// ignored because pending has gone back to 0.
bool CControlSurfaceEvents::takeCsvCompletion(CAttrMap& attrs, int32_t& pending)
{
    const int32_t request = eventInt(attrs, "csv-request");
    // Zero means that no dialog is open. It has to be tested on its own, since an event without
    // "csv-request" also reads as 0 and would otherwise match.
    const bool own =
        pending != 0 && request == pending && attrs.findOrInsertCStr("sender")->value.toText() == getFullName();
    if (!own) {
        CTrace::writeLogLine(CString("Point-list command without its own dialog ignored"));
        return false;
    }
    pending = 0;
    return true;
}

// Joins the two parts with nothing in between, so "path" has to end in its own separator:
// "curves/" and "a.csv" give "curves/a.csv".
CString CControlSurfaceEvents::csvPath(CAttrMap& attrs)
{
    CString path = attrs.findOrInsertCStr("path")->value.toText();
    path.append(attrs.findOrInsertCStr("filename")->value.toText());
    return path;
}

CError* CControlSurfaceEvents::onCsvLoad()
{
    if (CError* error = openCsvDialog(false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceEvents::onCsvSave()
{
    if (CError* error = openCsvDialog(true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Replaces the current layer's points with those of a file. The checks and the reading come before
// anything is written, so a rejected file leaves the curve and the freeform state untouched.
CError* CControlSurfaceEvents::performCsvLoad(CAttrMap& attrs)
{
    if (!takeCsvCompletion(attrs, m_pendingCsvLoad))
        return nullptr;
    CControlSurfaceLayerState* state = layerAt(m_currentLayer);
    CParamBridge* bridge = state && state->uiParamXY ? state->uiParamXY->bridge() : nullptr;
    if (!bridge)
        return nullptr;
    // Only the limit is used further: it caps the list, and isCut tells whether the file held
    // more.
    int32_t count = 0;
    int32_t limit = 0;
    if (CError* error = getPointCount(m_currentLayer, count, limit, -1))
        return CError::add(error, ZYN_HERE, getFullName());
    CControlSurfacePointList list(limit);
    CError* readError = list.readFile(csvPath(attrs));
    // More points than the layer holds is as much a file the layer cannot
    // take as one that cannot be read: the user hears of it, and the curve
    // stays as it was rather than taking the file's first points only.
    if (readError || list.isCut()) {
        // Failure is reported to the user through a command, and the handler returns success: a
        // bad file is an expected outcome here, not an error of the surface.
        CError::logAndDelete(readError);
        if (CError* error = runCommand(CString("error-csv-load"), nullptr))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    // Points are written by index below, so the list has to be in its final order before the first
    // one is converted.
    list.sort();
    if (CError* error = setFreeformDrawing(m_currentLayer, false))
        return CError::add(error, ZYN_HERE, getFullName());
    // From here on nothing returns early, so parameters joined to the edit group are followed by
    // its commit.
    const int32_t n = list.count();
    // The count and the points are one undo step: undo never leaves a count
    // that does not match the points.
    m_editGroup.addParam(state->uiParamXY);
    // A layer without a count parameter keeps its number of points. A shorter file then overwrites
    // the first n elements and leaves those after them as they are.
    if (state->uiParamCount) {
        m_editGroup.addParam(state->uiParamCount);
        CParamValue value;
        value.v[0] = n;
        state->uiParamCount->setPlainValue(0, value, -1);
    }
    CArray<CParamValue> values;
    for (int32_t i = 0; i < n; ++i) {
        const CControlSurfacePointList::Point& p = list.point(i);
        // Starts from the element's present value, so that components other than the two set below
        // are written back unchanged.
        CParamValue v = state->uiParamXY->getNormalizedValue(i, -1);
        v.v[0] = clampUnitEvent(bridge->plainToNormalized(p.x, 0));
        // Y takes one step more than X: the file's value passes through the bridge's parser before
        // it is normalised. Both results are limited to 0..1, so a value outside the parameter's
        // range lands on its edge.
        v.v[1] = clampUnitEvent(bridge->plainToNormalized(bridge->parsePlainValue(p.y, 1), 1));
        values.add(v);
    }
    // One call writes elements 0 to n - 1 together, instead of n separate changes that would each
    // show a half-loaded curve.
    state->uiParamXY->setNormalizedValues(0, n, values.data(), true, -1);
    m_editGroup.commit(CString("CSV file load"));
    return nullptr;
}

// Writes the current layer's points as text, one line per point with X, a comma and Y. The values
// are the parameter's own display texts, which is why both min/max objects are required before the
// loop starts.
CError* CControlSurfaceEvents::performCsvSave(CAttrMap& attrs)
{
    if (!takeCsvCompletion(attrs, m_pendingCsvSave))
        return nullptr;
    CControlSurfaceLayerState* state = layerAt(m_currentLayer);
    if (!state || !state->uiParamXY || !state->minMaxX.get() || !state->minMaxY.get())
        return nullptr;
    CString text;
    // A scratch string that getValueText fills again for each field.
    CString field;
    for (int32_t i = 0; i < state->pointCount; ++i) {
        text.append(state->uiParamXY->getValueText(i, field, 3, -1, 0));
        text.append(CString(","));
        text.append(state->uiParamXY->getValueText(i, field, 3, -1, 1));
        text.append(CString("\r\n"));
    }
    // Encoding and writing share one error variable, so a failure of either reaches the same
    // report below. As with loading, the user is told and the handler itself succeeds.
    CMemoryWriteBuffer bytes;
    CError* writeError = bytes.writeText(text, false);
    if (!writeError) {
        CMemoryBlock data;
        bytes.getData(data, true);
        // Through a temporary file: a failed save leaves the old file whole.
        writeError = CRecordFile::writeBytes(csvPath(attrs), data.data(), uint32_t(data.size()));
    }
    if (writeError) {
        CError::logAndDelete(writeError);
        if (CError* error = runCommand(CString("error-csv-save"), nullptr))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Scrolling

void CControlSurfaceEvents::updateScrollOffsets()
{
    // Before the view is loaded the stored offsets are left as they are.
    if (getLifeState() < kLoaded)
        return;
    auto offsetOf = [](CView* view, int32_t cell) {
        const CViewArea* a = view ? view->area() : nullptr;
        return a && a->isScrollable() ? double(a->value(cell)) : 0.0;
    };
    // Takes the scrollers' actual positions as the new targets, which drops any easing still under
    // way. A missing or unscrollable view counts as offset 0.
    m_scrollOffsetX = offsetOf(m_scrollerBaseViewX.get(), CViewArea::kOffsetX);
    m_scrollOffsetY = offsetOf(m_scrollerBaseViewY.get(), CViewArea::kOffsetY);
    // Wakes onAutoScrollTimer, which ignores its ticks until something has raised this flag.
    m_isScrollChanged = true;
}

// Returns the offset that brings a position (0..1 of the content) into view with 20 pixels to
// spare, or stored when it is visible already. With an extent of 1000, ratio 0.25 and offset 0.5,
// pixels 500 to 750 show. Position 0.8 is pixel 800, past 730, so the view has to start at 800 +
// 20 - 250 = 570 and the result is 0.57. Position 0.4 gives (400 - 20) / 1000 = 0.38.
double CControlSurfaceEvents::scrollTarget(CView* base, bool isX, double position, bool useCurrent, double stored) const
{
    const CViewArea* a = base ? base->area() : nullptr;
    if (!a)
        return stored;
    // An extent close to nothing would be divided by below, so such a view keeps its stored
    // offset.
    const double extent = isX ? a->totalRect().width : a->totalRect().height;
    if (extent < 0.1)
        return stored;
    const bool scrollable = a->isScrollable();
    const double current = scrollable ? a->value(isX ? CViewArea::kOffsetX : CViewArea::kOffsetY) : 0.0;
    const double ratio = scrollable ? a->value(isX ? CViewArea::kRatioX : CViewArea::kRatioY) : 1.0;
    // With useCurrent the position is judged against what is on screen now, otherwise against the
    // target worked out so far. The auto-scroll uses the second form to take several points into
    // account one after another.
    const double off = useCurrent ? current : stored;
    const double p = position * extent;
    double shifted = 0.0;
    if (p > extent * off - 20.0 + extent * ratio)
        shifted = p + 20.0 - extent * ratio;
    else if (p < 20.0 + extent * off)
        shifted = p - 20.0;
    else
        return stored;
    double result = off + (shifted - extent * off) / extent;
    if (result < 0.0)
        result = 0.0;
    // Offset and ratio may not add up to more than the whole: with ratio 0.25 a result of 0.9
    // becomes 0.75, which shows the content's last quarter.
    if (ratio + result > 1.0)
        result = 1.0 - ratio;
    return result;
}

// Moves both scrollers a part of the way to their targets, so repeated ticks give an easing motion
// and not a jump.
CError* CControlSurfaceEvents::applyScrollOffsets()
{
    bool changed = false;
    struct Axis
    {
        CView* view;
        const char* attr;
        int32_t cell;
        double target;
    };
    const Axis axes[] = {{m_scrollerBaseViewX.get(), "offset-x", CViewArea::kOffsetX, m_scrollOffsetX},
                         {m_scrollerBaseViewY.get(), "offset-y", CViewArea::kOffsetY, m_scrollOffsetY}};
    for (const Axis& axis : axes) {
        if (!axis.view)
            continue;
        const CViewArea* a = axis.view->area();
        const double current = a && a->isScrollable() ? a->value(axis.cell) : 0.0;
        // Each call covers 15 per cent of the remaining distance: from 0.5 towards 0.57 the steps
        // are 0.5105, then about 0.5194, each smaller than the one before.
        const double b = 0.15 * axis.target + 0.85 * current;
        if (std::fabs(axis.view->getAttrDouble(CString(axis.attr)) - b) > kEpsilon) {
            if (CError* error = axis.view->setAttrReal(CString(axis.attr), b, true))
                return CError::add(error, ZYN_HERE, getFullName());
            changed = true;
        }
    }
    // Once neither axis needed a write the motion has settled. Lowering the flag makes later ticks
    // return early until updateScrollOffsets raises it again.
    if (!changed)
        m_isScrollChanged = false;
    return nullptr;
}

// Scrolls while something is held near or beyond the visible edge. An area selection follows the
// pointer; otherwise the view follows the selected points and the current one, as long as a scroll
// is pending.
CError* CControlSurfaceEvents::onAutoScrollTimer()
{
    if (m_isSliderMode || m_isBandwidthDragging || m_isFreeformDrawingActive)
        return nullptr;
    if (!area() || area()->totalRect().width < 0.1 || area()->totalRect().height < 0.1)
        return nullptr;
    if (m_isSelectingArea) {
        double px = 0.0;
        double py = 0.0;
        getMousePosInView(px, py, false);
        // Refreshes the stored offsets to the actual ones first. scrollTarget returns stored when
        // nothing has to move, and that must mean staying here, not gliding on to an older target.
        updateScrollOffsets();
        const double rx = px / area()->totalRect().width;
        const double ry = py / area()->totalRect().height;
        m_scrollOffsetX = scrollTarget(m_scrollerBaseViewX.get(), true, rx, true, m_scrollOffsetX);
        m_scrollOffsetY = scrollTarget(m_scrollerBaseViewY.get(), false, ry, true, m_scrollOffsetY);
        if (CError* error = applyScrollOffsets())
            return CError::add(error, ZYN_HERE, getFullName());
        // The pointer may rest while the content slides under it, and then no mouse move arrives.
        // The rectangle therefore has to be extended from here.
        if (CError* error = updateSelectionRect(px, py))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    if (!m_isScrollChanged)
        return nullptr;
    // The first point found is measured against the offset on screen, the later ones against the
    // target left by those before. A point that already fits leaves the target alone, so the
    // result moves no further than the points ask for.
    bool first = true;
    auto follow = [&](const CControlSurfacePointRef& ref) {
        const CControlSurfacePoint* p = findPoint(ref);
        if (!p)
            return;
        m_scrollOffsetX = scrollTarget(m_scrollerBaseViewX.get(), true, p->x, first, m_scrollOffsetX);
        // Point values grow upwards and the view's coordinates downwards, hence 1.0 - y: a point
        // at y 0.9 lies at 0.1 of the height.
        m_scrollOffsetY = scrollTarget(m_scrollerBaseViewY.get(), false, 1.0 - p->y, first, m_scrollOffsetY);
        first = false;
    };
    const CArray<CControlSurfacePointRef> selected = m_selection;
    for (const CControlSurfacePointRef& ref : selected)
        follow(ref);
    // The current point is followed last, so it has the final say when the selected points do not
    // all fit into the view.
    follow(m_currentPoint);
    if (CError* error = applyScrollOffsets())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// ---------------------------------------------------------------------------
// Mouse

CError* CControlSurfaceEvents::onMouseEnter()
{
    m_isMouseOutside = false;
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceEvents::onMouseExit()
{
    clearHover();
    m_hoverSegment = -1;
    m_isMouseOutside = true;
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    refreshSliderStates();
    return nullptr;
}

// Routes a move to the gesture in progress. Panning comes first and excludes the rest; then a
// bandwidth drag, a freehand stroke, an area selection and a point drag, in that order; with none
// of them the move only updates the hover.
CError* CControlSurfaceEvents::onMouseMove(CAttrMap& attrs)
{
    if (CError* error = runCommand(CString("mouse-move"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    const auto [x, y, shift, ctrl, alt] = csMouseEvent(attrs);
    const bool buttonR = eventFlag(attrs, "is-button-r");
    const bool tracksLeft = eventInt(attrs, "button") == kLeftButtonCode;
    // In slider mode the right button held along with the left one acts like shift and asks for
    // fine movement. Outside slider mode the same pair of buttons changes the bandwidth, see
    // below.
    const bool fine = shift || (m_isSliderMode && tracksLeft && buttonR);
    double cx = 0.0;
    double cy = 0.0;
    const bool isOutside = !getMousePosInView(cx, cy, true);

    if (m_isPanning) {
        // Panning uses the travel since the last update and not the total, because panBy adds it
        // to the offset the view has at that moment.
        m_drag.update(fine);
        if (isOutside)
            m_drag.confinePointer(false);
        if (CError* error = panBy(m_drag.deltaX() / m_graphWidth, m_drag.deltaY() / m_graphHeight))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }

    bool strokeRan = false;
    // Sliders and the temporary point's sweep are exempt: there ctrl has another meaning and must
    // not freeze an axis.
    if (!m_isSliderMode && !m_tempPoint.isRunning())
        updateAxisLocks(ctrl, alt);
    if (m_drag.isActive()) {
        // Several points joined by segments in simple XY mode: when the layer shows more than two
        // labels, vertical movement is pinned unless ctrl is held.
        const bool simpleSegments =
            m_dragSegment < 0 && m_isSimpleXyParamMode && m_isDrawSegments && m_selection.count() > 1;
        if (simpleSegments) {
            int32_t labelsOfLayer = 0;
            for (const CControlSurfacePointLabel* label : m_pointLabels)
                if (label->layer == m_selection[0].layer)
                    ++labelsOfLayer;
            if (labelsOfLayer > 2)
                m_drag.pinY(!ctrl, 0.0);
        }
        // Has to come after updateAxisLocks, since it replaces that function's choice for X. While
        // a segment is dragged ctrl frees the horizontal axis, whereas for points it locks it.
        if (m_dragSegment >= 0)
            m_drag.pinX(!ctrl, 0.0);
    }
    const bool bothButtons = m_isLeftButtonDown && buttonR && tracksLeft;
    // Alt together with ctrl is the vertical lock of updateAxisLocks, so only alt alone starts a
    // bandwidth drag.
    const bool altDrag = m_isLeftButtonDown && tracksLeft && alt && !ctrl;
    // m_hoverItems must hold something, and dragStart fills it from the selection. Simple XY mode
    // takes part only while the temporary point runs.
    const bool bandwidthWanted = !m_isSliderMode && !m_hoverItems.isEmpty() && (bothButtons || altDrag) &&
                                 !(m_isSimpleXyParamMode && !m_tempPoint.isRunning());
    // Closed before the branches below, so that the same move already continues as a point drag
    // when alt or the second button is let go.
    if (m_isBandwidthDragging && !bandwidthWanted)
        bandwidthDragEnd();
    if (bandwidthWanted) {
        if (!m_isBandwidthDragging)
            bandwidthDragBegin();
        bandwidthStep(fine);
    } else if (m_isFreeformDrawingActive) {
        // A stroke does not raise m_isLeftButtonDown, not even one begun with the left button, so
        // strokeRan is what gets the slider states refreshed afterwards.
        strokeStep(x, y, ctrl);
        strokeRan = true;
    } else if (m_isSelectingArea) {
        if (CError* error = updateSelectionRect(x, y))
            return CError::add(error, ZYN_HERE, getFullName());
    } else if (m_isLeftButtonDown) {
        dragStep(x, y, m_isSliderMode && ctrl, fine, isOutside, ctrl);
    } else {
        updateHover(x, y);
    }
    if (m_isLeftButtonDown || strokeRan)
        refreshSliderStates();
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Handles the special clicks first, each with its own return: zoom reset, stroke in a layer in
// freeform mode, and the double-click actions. What is left is an ordinary press, which settles
// the selection, decides between a drag, an area and a temporary point, and only then starts the
// drag.
CError* CControlSurfaceEvents::onMousePress(CAttrMap& attrs)
{
    if (CError* error = runCommand(CString("mouse-press"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    const auto [x, y, shift, ctrl, alt] = csMouseEvent(attrs);
    const bool doubleClick = eventFlag(attrs, "is-double-click");

    // Checked ahead of the other double-click actions, so alt wins over ctrl when both are held.
    if (alt && doubleClick && m_isZoomingEnabled) {
        m_isZoomDragging = false;
        if (CError* error = resetZoom())
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    const CControlSurfaceLayerState* current = layerAt(m_currentLayer);
    if (m_isSimpleXyParamMode && current && current->isFreeformDrawing && !ctrl && !shift) {
        beginStroke(x, y, false);
        followUpdateTimer(true);
        return nullptr;
    }
    if (doubleClick) {
        if (m_isSliderMode) {
            resetPointsAt(x, y, ctrl);
            return nullptr;
        }
        // Ctrl with a double click resets only the vertical value: through resetPointY for a
        // single point in simple XY mode, otherwise through the Y parameter of each selected
        // point.
        if (ctrl) {
            if (m_isSimpleXyParamMode && m_selection.count() == 1) {
                if (CError* error = resetPointY(m_selection[0]))
                    return CError::add(error, ZYN_HERE, getFullName());
            } else {
                const CArray<CControlSurfacePointRef> selected = m_selection;
                for (const CControlSurfacePointRef& ref : selected)
                    if (const CControlSurfaceLayerState* state = layerAt(ref.layer))
                        if (state->uiParamY && ref.point >= 0)
                            state->uiParamY->resetToDefault(ref.point, true, false, -1, -1);
            }
            // The button is still down. The flag makes the release that follows return at once, so
            // that the reset is not taken for a click that changes the selection.
            m_isResetClickPending = true;
            return nullptr;
        }
        const int32_t hit = findNearestPoint(x, y, true, false);
        if (hit >= 0) {
            const CControlSurfacePointRef ref{m_pointLabels[hit]->layer, m_pointLabels[hit]->point};
            if (isValidPoint(ref)) {
                // A double click on an existing point removes it in simple XY mode and switches
                // its filter type otherwise.
                if (m_isSimpleXyParamMode) {
                    if (CError* error = removePoint(ref, false, -1))
                        return CError::add(error, ZYN_HERE, getFullName());
                } else {
                    switchFilterType(ref, false, true);
                }
                return nullptr;
            }
        }
        if (m_isDblclickAddPoint && !m_layers.isEmpty()) {
            int32_t count = 0;
            int32_t limit = 0;
            if (CError* error = getPointCount(m_currentLayer, count, limit, -1))
                return CError::add(error, ZYN_HERE, getFullName());
            // A full layer swallows the double click: nothing is added and no area selection
            // starts by accident.
            if (count >= limit)
                return nullptr;
            if (CError* error = addPoint(m_currentLayer, x, y, false, -1))
                return CError::add(error, ZYN_HERE, getFullName());
            // With the point added the event is done. If none was set, the double click goes on as
            // an ordinary press.
            if (m_addedPoint.isSet())
                return nullptr;
        }
    }

    // State from before the press, kept for the release. After a sweep the current point and the
    // whole selection are put back from it, and m_pressHadSelection tells a click that merely
    // dropped a selection from one on a plot that had none.
    m_pressPoint = m_currentPoint;
    m_pressSelectionAll = m_selection;
    m_pressHadSelection = !m_selection.isEmpty();
    m_isSelectingArea = false;
    if (isOverSelectedPoint(x, y)) {
        bool selectOnly = false;
        // Without shift, a press on one of several selected points skips clearSelection, while a
        // press on a single selected one clears and picks anew. Clearing in the first case would
        // break up the group before it could be dragged.
        if (!shift && m_selection.count() > 1) {
            if (CError* error = selectAt(x, y, false, true))
                return CError::add(error, ZYN_HERE, getFullName());
            selectOnly = true;
        } else if (!shift) {
            clearSelection(true);
        }
        if (!selectOnly)
            if (CError* error = selectAt(x, y, shift, true))
                return CError::add(error, ZYN_HERE, getFullName());
    } else {
        // Remembered to find out whether a shift press picked anything: if the number is the same
        // after selectAt, the press hit nothing new and opens an area selection instead.
        const int32_t before = m_selection.count();
        const bool segmentNear = findNearestSegment(x, y, true) >= 0;
        if (!shift) {
            // Saved before any clearing, because selecting a segment replaces the selection for
            // the length of the drag. onMouseRelease puts this copy back when m_pickedSegment is
            // set.
            m_pressSelection = m_selection;
            if (!segmentNear)
                clearSelection(true);
        }
        if (segmentNear && m_selection.count() == 1)
            clearSelection(true);
        if (CError* error = selectAt(x, y, shift, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (shift && m_selection.count() == before)
            m_isSelectingArea = true;
    }

    deferParamUpdates();
    m_isLeftButtonDown = true;
    m_isShiftAtPress = shift;
    // Nothing was hit. A plain press opens an area selection; ctrl begins the temporary point's
    // sweep, except in slider mode or in simple XY mode with a filterMode of -1, where an area is
    // opened as well.
    if (m_selection.isEmpty()) {
        m_isSelectingArea = !ctrl || m_isSliderMode || (m_isSimpleXyParamMode && m_tempPoint.filterMode == -1);
        if (!m_isSelectingArea)
            if (CError* error = m_tempPoint.begin(x, y))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    m_selectionRect = CViewRect();
    m_selectionStartX = x;
    m_selectionStartY = y;
    clearColorSlotRect(m_selectionSlot);
    // With area selection switched off, the rectangle is still wanted for zooming, which alt asks
    // for. Otherwise the press ends here without a drag, but m_isLeftButtonDown is already up, so
    // the release runs its usual course.
    if (m_isSelectingArea && !m_isSelectionAreaEnabled && !(m_isZoomingEnabled && alt)) {
        m_isSelectingArea = false;
        return nullptr;
    }
    // Depends on the steps above: dragStart copies the positions of the selected points and asks
    // whether the temporary point is running, so both have to be settled by now.
    dragStart(x, y);
    // Only a drag of points moves the pointer back onto its point at the release; an area or zoom
    // rectangle leaves it where it is.
    m_isPointerReturnPending = !m_isSelectingArea;
    if (m_isSelectingArea && alt && m_isZoomingEnabled) {
        m_isZoomDragging = true;
        // The first corner is kept as a fraction of the plot, the form zoomToRect expects: x 200
        // on a plot 800 wide is 0.25.
        m_zoomAnchorX = clampUnitEvent(x / m_graphWidth);
        m_zoomAnchorY = clampUnitEvent(y / m_graphHeight);
    }
    followUpdateTimer(true);
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Alt pans when zooming is enabled. Otherwise the right button opens the point menu or, where
// freehand mode is allowed, begins a stroke.
CError* CControlSurfaceEvents::onMousePressR(CAttrMap& attrs)
{
    if (CError* error = runCommand(CString("mouse-press-r"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    const double x = eventNumber(attrs, "x");
    const double y = eventNumber(attrs, "y");
    if (eventFlag(attrs, "is-alt") && m_isZoomingEnabled) {
        // Panning borrows m_drag, the tracker of the point drag, and returns before parameter
        // updates are deferred. onMouseReleaseR has a matching early return and closes no undo
        // step for it.
        if (CError* error = m_drag.begin(this, nullptr, m_isSliderAxisVertical, true, true))
            return CError::add(error, ZYN_HERE, getFullName());
        m_isPanning = true;
        return nullptr;
    }
    deferParamUpdates();
    if (!m_isFreehandModeAllowed) {
        // The pressed state is given up and the unhold timer started before the menu opens, so
        // neither depends on when the menu closes.
        if (CViewSharedData* shared = windowSharedData().get())
            shared->setPressedView(nullptr);
        if (CError* error = startUnholdTimer())
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = openPointPopup(x, y))
            return CError::add(error, ZYN_HERE, getFullName());
    } else {
        beginStroke(x, y, eventFlag(attrs, "is-ctrl"));
    }
    followUpdateTimer(true);
    invalidate();
    return nullptr;
}

// Starts a stroke for either button. The start position is also taken as the last one, so the
// first step has no length: in slider mode it already sets the knob under the pointer, elsewhere
// it counts towards the threshold in strokeStep.
void CControlSurfaceEvents::beginStroke(double x, double y, bool ctrl)
{
    m_lastMouseX = x;
    m_lastMouseY = y;
    m_freeformDistance = 0.0;
    clearHover();
    m_hoverSlider = CControlSurfacePointRef();
    m_isFreeformDrawingActive = true;
    // Has to be empty before the first step, since strokeStep joins a parameter to the edit group
    // only while this list is empty.
    m_gestureParams.clear();
    strokeStep(x, y, ctrl);
}

CError* CControlSurfaceEvents::endLeftGesture(bool hadSweep)
{
    // The last values of the gesture are written before its step closes.
    if (CError* error = flushPointEdits())
        return CError::add(error, ZYN_HERE, getFullName());
    // After a sweep the group is reopened and not committed, so no position change step is
    // recorded for it. Otherwise the title depends on the number of selected points, so callers
    // must have brought the selection to its final state.
    if (hadSweep)
        m_editGroup.reopen();
    else
        m_editGroup.commit(CString(m_selection.count() > 1 ? "Control points group position change"
                                                           : "Control point position change"));
    // The gesture's records go only after the flush above, which still asks m_dragStart for the
    // values the elements began with.
    m_gestureParams.clear();
    m_dragStart.clear();
    m_drag.end();
    // A bandwidth drag may still be open if both end with the same release; the call returns at
    // once if none is. It comes after m_drag.end(), so it finds that drag inactive and does not
    // confine the pointer again.
    bandwidthDragEnd();
    m_isLeftButtonDown = false;
    m_isShiftAtPress = false;
    m_hasDragLeftPress = false;
    m_isGrabbedSegmentChanged = false;
    return nullptr;
}

CError* CControlSurfaceEvents::endRightGesture()
{
    // The last values of a stroke are written before its step closes.
    if (CError* error = flushPointEdits())
        return CError::add(error, ZYN_HERE, getFullName());
    m_editGroup.commit(CString("Control point position change"));
    m_gestureParams.clear();
    m_dragStart.clear();
    // onMouseRelease lowers this flag itself, but the right button's release and deinit rely on it
    // being done here.
    m_isFreeformDrawingActive = false;
    return nullptr;
}

void CControlSurfaceEvents::endHeldGesture()
{
    // A host may close the editor while a button is still down. The gesture
    // ends as its release would end it, one undo step under the release's
    // title; dropped with the edit group's open step, its values would stay
    // on the audio side with no step of their own, and the next undo would
    // take them back with the step before. A sweep's points go again.
    if (m_isLeftButtonDown) {
        // Read before end() is called: the answer is needed afterwards to choose between reopening
        // and committing the group.
        const bool hadSweep = m_tempPoint.isRunning();
        if (hadSweep)
            CError::logAndDelete(m_tempPoint.end());
        m_isFreeformDrawingActive = false;
        // As at the release, sliders keep no selection, which the title
        // follows.
        if (m_isSliderMode)
            m_selection.clear();
        // Errors are logged, not returned, because deinit has no way to pass them on and must go
        // on with the teardown.
        CError::logAndDelete(endLeftGesture(hadSweep));
    } else if (m_isFreeformDrawingActive) {
        // A stroke alone leaves m_isLeftButtonDown down, so one that the left button began in
        // freeform mode is closed here as well.
        CError::logAndDelete(endRightGesture());
    }
}

// Ends a left-button gesture in a fixed order: work out where the pointer returns to, end a sweep,
// treat a motionless press as a click, settle the selection, write and close the undo step, and
// only then clear the remaining state, sort the points and tell others through "mouse-release".
CError* CControlSurfaceEvents::onMouseRelease(CAttrMap& attrs)
{
    const double x = eventNumber(attrs, "x");
    const double y = eventNumber(attrs, "y");
    const bool alt = eventFlag(attrs, "is-alt");
    m_isFreeformDrawingActive = false;
    // Belongs to a ctrl double click that onMousePress has already carried out.
    if (m_isResetClickPending) {
        m_isResetClickPending = false;
        return nullptr;
    }
    double returnX = 0.0;
    double returnY = 0.0;
    CGlobalSettings* global = settings();
    const bool tablet = global && global->isTabletMode();
    bool hasReturn = false;
    // Taken before the sweep ends and the points are sorted, since either may change what
    // m_dragPoint refers to. The offset keeps the grip: if the press was 3 pixels right of the
    // point and the point now stands at 150, the pointer returns to 153. In tablet mode the
    // pointer is not moved.
    if (!tablet && getDragPointPosition(returnX, returnY)) {
        hasReturn = true;
        returnX += m_dragOffsetX;
        returnY += m_dragOffsetY;
    }
    const bool hadSweep = m_tempPoint.isRunning();
    if (hadSweep)
        if (CError* error = m_tempPoint.end())
            return CError::add(error, ZYN_HERE, getFullName());

    // A drag that went away and came back is no click, though it ends
    // where it began.
    const double travel = std::hypot(m_drag.totalX(), m_drag.totalY());
    // A press counts as a click when shift was up, the pointer stayed within a pixel of the press
    // all the time, and no bandwidth drag is running.
    if (!m_isShiftAtPress && !m_hasDragLeftPress && travel < 1.0 && !m_isBandwidthDragging) {
        const int32_t hit = findNearestPoint(x, y, true, false);
        bool onSelected = false;
        if (hit >= 0)
            onSelected = containsRef(m_selection, {m_pointLabels[hit]->layer, m_pointLabels[hit]->point});
        // A click beside the selected points drops them before the new pick; a click on one of
        // them keeps them for selectAt to decide.
        if (!onSelected)
            clearSelection(true);
        // In simple XY mode a point just added by this press stays as it is and is not picked a
        // second time.
        if (!(m_isSimpleXyParamMode && m_addedPoint.isSet()))
            if (CError* error = selectAt(x, y, false, true))
                return CError::add(error, ZYN_HERE, getFullName());
        // A click on the empty plot, with no selection before or after it and no rectangle drawn,
        // works as a reset: it writes 0 to the layer's reset parameter and refreshes the linked
        // spectrum views.
        if (!alt && !m_pressHadSelection && (m_selectionRect.width < 1e-5 || m_selectionRect.height < 1e-5) &&
            m_selection.isEmpty() && !m_layers.isEmpty()) {
            if (const CControlSurfaceLayerState* state = layerAt(m_currentLayer)) {
                if (state->uiParamReset) {
                    CParamValue zero;
                    state->uiParamReset->setPlainValue(0, zero, -1);
                }
            }
            if (CSpectrumContainer* container = spectrumContainer())
                if (CError* error = CSpectrumContainer::refreshLinkedViews(*container))
                    return CError::add(error, ZYN_HERE, getFullName());
        }
    }
    m_pressHadSelection = false;

    if (!m_isSelectingArea) {
        // The press had picked a segment, which stood in for the selection during the drag. The
        // selection from before comes back.
        if (m_pickedSegment >= 0) {
            m_selection = m_pressSelection;
            m_pickedSegment = -1;
            m_segmentEnds.clear();
        }
    } else if (m_isZoomDragging) {
        if (CError* error = zoomToRect(clampUnitEvent(x / m_graphWidth), clampUnitEvent(y / m_graphHeight)))
            return CError::add(error, ZYN_HERE, getFullName());
    } else {
        // The rectangle replaces the old selection with the labels inside it, across all editable
        // layers and not just the current one.
        m_selection.clear();
        m_pickedPoints.clear();
        const int32_t labels = m_pointLabels.count();
        for (int32_t i = 0; i < labels; ++i) {
            const CControlSurfacePointLabel* label = m_pointLabels[i];
            const CControlSurfaceLayerState* state = layerAt(label->layer);
            if (state && state->isEditable && isInSelectionRect(label->x, label->y))
                addToSelection({label->layer, label->point}, true);
        }
        // A single point found this way becomes the current one, but only if there is no valid
        // current point to keep.
        if (m_selection.count() == 1 && !isValidPoint(m_currentPoint))
            setSelParamPoint(m_selection[0]);
    }
    // Must come before endLeftGesture, whose undo title counts the selected points.
    if (m_isSliderMode)
        clearSelection(true);

    // m_isSelectingArea and m_isZoomDragging are lowered only below, since the branches above
    // still needed them; the flags of the drag itself are cleared in this call.
    if (CError* error = endLeftGesture(hadSweep))
        return CError::add(error, ZYN_HERE, getFullName());

    m_isSelectingArea = false;
    if (m_isZoomDragging) {
        m_isZoomDragging = false;
        if (CTextView* label = m_zoomInLabel.get())
            if (CError* error = label->setAttrInt(CString("is-hidden"), 1, true))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    clearColorSlotRect(m_selectionSlot);
    // The gesture's values went out before its step closed; what the
    // window's other controls do on losing the focus is a step of their own.
    if (CError* error = sendFocusLost())
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_isPointerReturnPending) {
        m_isPointerReturnPending = false;
        // Without a known position, as in tablet mode, the pointer stays put, but the drag's
        // target is forgotten either way.
        if (hasReturn)
            setMousePositionInWindow(returnX, returnY, true);
        m_dragPoint = CControlSurfacePointRef();
        m_dragSegment = -1;
    }
    // Nothing is left to write at this point, so the tick is no longer needed.
    followUpdateTimer(false);
    if (CError* error = startUnholdTimer())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = updateCursorReadout())
        return CError::add(error, ZYN_HERE, getFullName());
    refreshSliderStates();
    // Points are named by their index, and sorting may renumber them. It therefore waits until the
    // gesture's values are written and its undo step is closed.
    if (m_isSimpleXyParamMode) {
        for (int32_t l = 0; l < m_layers.count(); ++l)
            if (CError* error = sortPointsByX(l, true, -1, nullptr))
                return CError::add(error, ZYN_HERE, getFullName());
    }
    m_addedPoint = CControlSurfacePointRef();
    // A sweep worked on a temporary point, so the selection and the current point go back to what
    // they were before the press.
    if (hadSweep) {
        m_selection = m_pressSelectionAll;
        setSelParamPoint(m_pressPoint);
    }
    // The press and move handlers run their command first; here it comes last, so that whoever
    // handles it finds the gesture finished.
    if (CError* error = runCommand(CString("mouse-release"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CControlSurfaceEvents::onMouseReleaseR(CAttrMap& attrs)
{
    const double x = eventNumber(attrs, "x");
    const double y = eventNumber(attrs, "y");
    // A pan changed no parameter, so there is nothing to flush, to commit or to unhold.
    if (m_isPanning) {
        m_drag.end();
        m_isPanning = false;
        return nullptr;
    }
    if (CError* error = endRightGesture())
        return CError::add(error, ZYN_HERE, getFullName());
    invalidate();
    followUpdateTimer(false);
    if (CError* error = startUnholdTimer())
        return CError::add(error, ZYN_HERE, getFullName());
    bandwidthDragEnd();
    // Selects all points of the current layer after a plain right click that was not on a selected
    // point. The threshold is the one strokeStep uses outside slider mode, so a right-button
    // movement either draws or selects, not both.
    if (!isOverSelectedPoint(x, y) && !m_isSliderMode &&
        (!m_isFreehandModeAllowed || m_freeformDistance < m_freehandRightButtonDelta)) {
        m_selection.clear();
        m_pickedPoints.clear();
        const CControlSurfaceLayerState* state = layerAt(m_currentLayer);
        if (state && state->isEditable) {
            for (const CControlSurfacePointLabel* label : m_pointLabels)
                if (label->layer == m_currentLayer)
                    addToSelection({label->layer, label->point}, false);
        }
        m_isUpdateNeeded = true;
        invalidate();
    }
    if (CError* error = runCommand(CString("mouse-release-r"), &attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Changes the bandwidth of points, or the position of a slider or of a point in simple XY mode, by
// one step per event. Outside a drag each turn is an undo step of its own; during a drag it joins
// the drag's step.
CError* CControlSurfaceEvents::onMouseWheel(CAttrMap& attrs)
{
    CGlobalSettings* global = settings();
    const double fineFactor = global ? global->shiftKeyFactor() : 1.0;
    // Without settings the step is 0.2 and shift makes no difference.
    const double wheelFactor = global ? global->wheelFactor() : 0.2;
    const double s = eventFlag(attrs, "is-shift") ? fineFactor : 1.0;
    const double turn = eventNumber(attrs, "delta");
    // A wheel that turned by nothing steps nothing, down no more than up.
    if (turn == 0.0)
        return nullptr;
    // Only the direction of the turn counts, not its size: a delta of 120 and one of 3 both give
    // +1. With a wheel factor of 0.2, a bandwidth of 0.9 goes up to 1.0, where it is capped, or
    // down to 0.7.
    const double delta = turn > 0.0 ? 1.0 : -1.0;
    const double step = s * delta * wheelFactor;
    const bool sweep = m_tempPoint.isRunning();
    // The bandwidth branch: not in slider mode, and in simple XY mode only while a sweep is
    // running.
    if (!m_isSliderMode && !(m_isSimpleXyParamMode && !sweep)) {
        // Closes what is still open, so that the commit below covers this turn alone. With the
        // left button down neither is done and the change stays part of the drag.
        if (!m_isLeftButtonDown)
            m_editGroup.commitUntitled();
        CArray<CControlSurfacePointRef> targets;
        if (m_isLeftButtonDown)
            targets = m_selection;
        else if (m_hoverPoint.isSet())
            targets.add(m_hoverPoint);
        bool first = true;
        for (const CControlSurfacePointRef& ref : targets) {
            CControlSurfacePoint* p = findPoint(ref);
            if (!p)
                continue;
            p->bandwidth = clampUnitEvent(p->bandwidth + step);
            markPointDirty(ref);
            // Written at once and not at the next tick, because the tick is followed only during a
            // gesture and the commit below needs the value in place.
            if (CError* error = flushPointEdits())
                return CError::add(error, ZYN_HERE, getFullName());
            if (first && !m_isLeftButtonDown) {
                clearSelection(true);
                setSelParamPoint(ref);
            }
            first = false;
        }
        if (!m_isLeftButtonDown)
            m_editGroup.commit(CString());
    } else {
        CControlSurfacePointRef target;
        if (!m_isSimpleXyParamMode) {
            // Sliders take the wheel only under the pointer and not while one is being dragged.
            if (!m_hoverSlider.isSet() || m_isLeftButtonDown)
                return nullptr;
            target = m_hoverSlider;
        } else {
            if (m_isLeftButtonDown)
                return nullptr;
            // Simple XY mode looks the point up at the event's own position instead of relying on
            // the hover state.
            const int32_t hit = findNearestPoint(eventNumber(attrs, "x"), eventNumber(attrs, "y"), true, true);
            if (hit < 0)
                return nullptr;
            target = {m_pointLabels[hit]->layer, m_pointLabels[hit]->point};
        }
        CControlSurfacePoint* p = isLayerHittable(target.layer) ? findPoint(target) : nullptr;
        if (!p)
            return nullptr;
        m_editGroup.commitUntitled();
        // A slider moves along X unless its X is fixed, in which case its axis is Y. In simple XY
        // mode the wheel always changes Y.
        if (!p->isFixedX && !m_isSimpleXyParamMode)
            p->x = clampUnitEvent(p->x + step);
        else
            p->y = clampUnitEvent(p->y + step);
        markPointDirty(target);
        if (CError* error = flushPointEdits())
            return CError::add(error, ZYN_HERE, getFullName());
        refreshSliderStates();
        m_editGroup.commit(CString());
    }
    if (m_hoverPoint.isSet())
        if (CError* error = updateCursorReadout())
            return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// Steps the hovered point's filter mode with the extra mouse buttons, 1 forwards and 2 backwards,
// wrapping round at both ends.
CError* CControlSurfaceEvents::onMouseXbuttonRelease(CAttrMap& attrs)
{
    if (!isValidPoint(m_hoverPoint))
        return nullptr;
    // Indexing without a check is allowed here because isValidPoint has just accepted the
    // reference.
    const CControlSurfaceLayerState* state = m_layers[m_hoverPoint.layer];
    auto* list = dynamic_cast<CValueList*>(findObject(state->filterModeValueList));
    if (!state->uiParamFilterMode || !list || state->filterModeValueList.isEmpty())
        return nullptr;
    int32_t v = CAudioRound::toInt32(state->uiParamFilterMode->getPlainValue(m_hoverPoint.point, -1).v[0]);
    // Manual items are entries of the list that are not modes, so they are taken off. With ten
    // entries, two of them manual, the last mode is 7: one step up from 7 gives 0, one step down
    // from 0 gives 7.
    const int32_t last = list->count() - list->manualItemCount() - 1;
    const int32_t button = eventInt(attrs, "xbutton");
    if (button == 1)
        v += 1;
    else if (button == 2)
        v -= 1;
    if (v < 0)
        v = last;
    else if (v > last)
        v = 0;
    // Ends any open group first, so that this change can be undone by itself.
    m_editGroup.commitUntitled();
    m_editGroup.addParam(state->uiParamFilterMode);
    CParamValue value;
    value.v[0] = v;
    state->uiParamFilterMode->setPlainValue(m_hoverPoint.point, value, -1);
    m_editGroup.commit(CString());
    return nullptr;
}

CError* CControlSurfaceEvents::onPopupResult(CAttrMap& attrs)
{
    if (CError* error = CView::onPopupResult(attrs))
        return CError::add(error, ZYN_HERE, getFullName());
    if (m_selection.isEmpty()) {
        // The menu opens on a point, which it selects: a result without a
        // selection has no point to act on.
        return nullptr;
    }
    // Works on a copy, because removing a point may alter m_selection while the loop runs.
    const CArray<CControlSurfacePointRef> selected = m_selection;
    for (const CControlSurfacePointRef& ref : selected) {
        if (!findPoint(ref))
            continue;
        const CControlSurfaceLayerState* state = m_layers[ref.layer];
        auto* list = dynamic_cast<CValueList*>(findObject(state->filterModeValueList));
        if (state->filterModeValueList.isEmpty() || !list)
            continue;
        const int32_t n = eventInt(attrs, "index");
        // The list's manual items come first in the menu, so taking them off leaves the mode
        // itself, or a negative number for a manual item. With two manual items, index 5 is mode
        // 3, index 1 gives -1 and index 0 gives -2.
        const int32_t r = n - list->manualItemCount();
        // The entry that removes a point is the last manual item in simple XY mode and the one
        // before it otherwise.
        if (r == (m_isSimpleXyParamMode ? -1 : -2)) {
            if (CError* error = removePoint(ref, false, -1))
                return CError::add(error, ZYN_HERE, getFullName());
            // The loop stops here: the copied references name points by index, and those indexes
            // need not hold after a removal.
            return nullptr;
        }
        if (r < 0 || !state->uiParamFilterMode)
            continue;
        m_editGroup.addParam(state->uiParamFilterMode);
        CParamValue value;
        value.v[0] = r;
        state->uiParamFilterMode->setPlainValue(ref.point, value, -1);
        m_editGroup.commit(CString());
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The point drag

void CControlSurfaceEvents::dragStart(double x, double y)
{
    // Records everything a drag needs to know about its start: what was grabbed, the grip offset,
    // the selected points' positions and the limits of the travel. A failed start of the tracker
    // is only logged.
    CError::logAndDelete(m_drag.begin(this, nullptr, m_isSliderAxisVertical, true, false));
    m_isDragMoved = false;
    m_hasDragLeftPress = false;
    m_isGrabbedSegmentChanged = false;
    m_dragPoint = CControlSurfacePointRef();
    m_dragSegment = -1;
    m_dragSegmentPos = 0.0;
    // The running temporary point comes first, then the nearest point, and a segment only when no
    // point is in reach. So at most one of m_dragPoint and m_dragSegment is set.
    if (m_tempPoint.isRunning()) {
        m_dragPoint = m_tempPoint.pointRef;
    } else {
        const int32_t hit = findNearestPoint(x, y, true, false);
        if (hit >= 0) {
            m_dragPoint = {m_pointLabels[hit]->layer, m_pointLabels[hit]->point};
        } else {
            m_dragSegment = findNearestSegment(x, y, true);
            if (m_dragSegment >= 0) {
                double px = 0.0;
                double py = 0.0;
                m_dragSegmentPos = getSegmentFraction(x, y, m_dragSegment, px, py);
            }
        }
    }
    double gx = 0.0;
    double gy = 0.0;
    // The distance between the pointer and the grabbed position, which onMouseRelease adds again
    // when it puts the pointer back.
    if (getDragPointPosition(gx, gy)) {
        m_dragOffsetX = x - gx;
        m_dragOffsetY = y - gy;
    } else {
        m_dragOffsetX = 0.0;
        m_dragOffsetY = 0.0;
    }
    m_dragStartPositions.clear();
    // The bounds start out reversed, so the first point found sets both ends.
    double minX = 1.0;
    double maxX = 0.0;
    double minY = 1.0;
    double maxY = 0.0;
    for (const CControlSurfacePointRef& ref : m_selection) {
        StartPosition start;
        if (const CControlSurfacePoint* p = findPoint(ref)) {
            start.x = clampUnitEvent(p->x);
            start.y = clampUnitEvent(p->y);
            minX = start.x < minX ? start.x : minX;
            maxX = start.x > maxX ? start.x : maxX;
            // Flipped to the plot's downward direction. On a plot of 1000 by 500 without margins,
            // points at (0.2, 0.5) and (0.6, 0.9) give a box at x 200, y 50 that is 400 wide and
            // 200 high.
            minY = 1.0 - start.y < minY ? 1.0 - start.y : minY;
            maxY = 1.0 - start.y > maxY ? 1.0 - start.y : maxY;
        }
        // Added for missing points too: dragStep finds a start position by its index in the
        // selection, so skipping one would shift all those after it.
        m_dragStartPositions.add(start);
    }
    const CViewRect plot{m_graphMarginX, m_graphMarginY, m_graphWidth, m_graphHeight};
    const CViewRect box{m_graphMarginX + minX * m_graphWidth, m_graphMarginY + minY * m_graphHeight,
                        (maxX - minX) * m_graphWidth, (maxY - minY) * m_graphHeight};
    // The limits come from the box round all the points, so the group as a whole is held inside
    // the plot and keeps its shape at the edge.
    m_drag.setLimitsFromRects(plot, box);
    m_hoverItems = m_selection;
    noteDragStart();
}

// Ctrl alone holds X and ctrl with alt holds Y. The axis is pinned at the travel reached so far,
// so pressing the key freezes the points where they are and does not throw them back to their
// start.
void CControlSurfaceEvents::updateAxisLocks(bool ctrl, bool alt)
{
    const bool lockX = ctrl && !alt;
    const bool lockY = ctrl && alt;
    m_drag.pinX(lockX, m_drag.totalX());
    m_drag.pinY(lockY, m_drag.totalY());
}

namespace {

// A coordinate held to the range the layer's parameter can show on its
// axis: between the axis positions of its normalised 0 and 1.
double csHoldToParam(CControlSurfaceEvents& surface, bool isYAxis, int32_t layer, double value)
{
    // A layer whose parameter covers 0.2 to 0.8 of the axis turns 0.95 into 0.8 and 0.1 into 0.2.
    // Without this a point could be shown at a place its parameter cannot reach.
    const double low = surface.convertAxisValue(isYAxis, layer, 0.0, false);
    const double high = surface.convertAxisValue(isYAxis, layer, 1.0, false);
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

// Moves the selected points by the pointer's travel since the press. Each position is the start
// position plus the whole travel, not the last position plus a step, so what the limits cut off is
// not lost and a pointer that returns brings the points back. The points are only marked here; the
// update timer writes them.
void CControlSurfaceEvents::dragStep(double, double, bool sliderCtrl, bool fine, bool isOutside, bool)
{
    // The travel is divided by the plot's size below.
    if (m_graphWidth < 1.0 || m_graphHeight < 1.0)
        return;
    CGlobalSettings* global = settings();
    if (global && global->isTabletMode()) {
        double vx = 0.0;
        double vy = 0.0;
        if (!getMousePosInView(vx, vy, false))
            return;
    }
    m_drag.update(fine);
    // A hand that presses shakes a little: the points stay until the
    // pointer has once left the press pixel. After that each move sets them
    // from the whole travel, so coming back to the press pixel brings them
    // back to where they were.
    if (!m_hasDragLeftPress && m_drag.getDistance() < 1.0)
        return;
    m_hasDragLeftPress = true;
    if (isOutside)
        m_drag.confinePointer(false);
    // Work for the first real movement only, so that a mere click neither switches filter types
    // nor joins parameters to the edit group.
    if (!m_isDragMoved && (m_dragPoint.isSet() || m_dragSegment >= 0)) {
        m_isDragMoved = true;
        const CArray<CControlSurfacePointRef> selected = m_selection;
        for (int32_t i = 0; i < selected.count(); ++i)
            if (isValidPoint(selected[i]))
                switchFilterType(selected[i], true, i == selected.count() - 1);
        // A dragged segment has no point of its own, so the layer is taken from the point it
        // starts at.
        int32_t layer = m_dragPoint.layer;
        if (m_dragSegment >= 0 && m_dragSegment < m_segments.count())
            layer = m_segments[m_dragSegment]->from.layer;
        if (const CControlSurfaceLayerState* state = layerAt(layer)) {
            m_gestureParams.clear();
            CUIParam* const joined[] = {state->uiParamXY, state->uiParamX, state->uiParamY, state->uiParamBW,
                                        state->uiParamDyn};
            for (CUIParam* param : joined) {
                if (!param)
                    continue;
                m_gestureParams.add(param);
                // Joined before the first value is written, so that the whole drag falls into one
                // undo step.
                m_editGroup.addParam(param);
            }
        }
    }
    const double dx = m_drag.totalX() / m_graphWidth;
    const double dy = m_drag.totalY() / m_graphHeight;
    const CArray<CControlSurfacePointRef> selected = m_selection;
    for (int32_t i = 0; i < selected.count(); ++i) {
        const CControlSurfacePointRef& ref = selected[i];
        CControlSurfacePoint* p = findPoint(ref);
        if (!p)
            continue;
        CControlSurfaceLayerState* state = m_layers[ref.layer];
        const bool isEnd = ref.point == 0 || ref.point == state->pointCount - 1;
        // In simple XY mode the first and last points keep their X, so the curve keeps its ends.
        // The temporary point's layer is exempt from this.
        const bool fixedX = p->isFixedX || (m_isSimpleXyParamMode && ref.layer != m_tempPoint.layerIndex && isEnd);
        const bool hasStart = i < m_dragStartPositions.count();
        if (!fixedX) {
            // A start at 0.3 and 100 pixels of travel on a plot 1000 wide give 0.4. A point
            // selected after the drag began has no start position and stays where it is.
            double x = hasStart ? m_dragStartPositions[i].x + dx : p->x;
            if (m_isSimpleXyParamMode && !m_tempPoint.isRunning() && state->pointCount > 0) {
                // Inner points are kept 0.001 inside the two ends, so that they cannot reach or
                // pass them and change the order.
                const double low = state->getPoint(0).x + 0.001;
                const double high = state->getPoint(state->pointCount - 1).x - 0.001;
                x = x < low ? low : x;
                x = x > high ? high : x;
            }
            // Keeps the layer's minimum distance to both neighbours: with the one before at 0.4
            // and a distance of 0.05, a move to 0.42 ends at 0.45. The neighbour after it is
            // tested second, so it wins where the gap is too small for both. Vertical layers apply
            // the same rule to Y further down.
            if (!state->isVertical && state->minDistance > 0.0) {
                if (ref.point > 0) {
                    const double bound = state->getPoint(ref.point - 1).x + state->minDistance;
                    x = x < bound ? bound : x;
                }
                if (ref.point + 1 < state->pointCount) {
                    const double bound = state->getPoint(ref.point + 1).x - state->minDistance;
                    x = x > bound ? bound : x;
                }
            }
            p = findPoint(ref);
            p->x = csHoldToParam(*this, false, ref.layer, clampUnitEvent(x));
            markPointDirty(ref);
        }
        if (!p->isFixedY) {
            // The travel is subtracted because the pointer's Y grows downwards and the point's
            // value upwards.
            double y = hasStart ? m_dragStartPositions[i].y - dy : p->y;
            if (state->isVertical && state->minDistance > 0.0) {
                if (ref.point > 0) {
                    const double bound = state->getPoint(ref.point - 1).y + state->minDistance;
                    y = y < bound ? bound : y;
                }
                if (ref.point + 1 < state->pointCount) {
                    const double bound = state->getPoint(ref.point + 1).y - state->minDistance;
                    y = y > bound ? bound : y;
                }
            }
            p = findPoint(ref);
            p->y = csHoldToParam(*this, true, ref.layer, clampUnitEvent(y));
            markPointDirty(ref);
        }
        // Ctrl on a slider moves the same point of the linked layer the opposite way. The moves
        // are collected per layer and point, so several mouse moves before a flush end up in one
        // entry.
        if (sliderCtrl) {
            const int32_t linked = findLayerByName(state->linkedLayerName);
            CControlSurfacePendingMove* move = nullptr;
            for (CControlSurfacePendingMove& entry : m_pendingMoves)
                if (entry.layer == linked && entry.point == ref.point)
                    move = &entry;
            if (!move) {
                CControlSurfacePendingMove entry;
                entry.layer = linked;
                entry.point = ref.point;
                move = &m_pendingMoves.add(entry);
            }
            move->moveX = move->moveX || !p->isFixedX;
            move->moveY = move->moveY || !p->isFixedY;
            // Uses the last update's travel and not the total, because the entry adds it up
            // itself; the total would count earlier moves again.
            move->dx -= m_drag.deltaX() / m_graphWidth;
            move->dy -= m_drag.deltaY() / m_graphHeight;
            // The same moves are recorded against the gesture's start. Once they cancel out, the
            // partner's original value can be written instead of one that carries rounding.
            if (const CControlSurfaceLayerState* partner = layerAt(linked))
                for (CUIParam* param : {partner->uiParamXY, partner->uiParamX, partner->uiParamY})
                    m_dragStart.addLinkedMove(param, ref.point, -m_drag.deltaX() / m_graphWidth,
                                              -m_drag.deltaY() / m_graphHeight);
        }
    }
    // The marked points may have passed each other, so their layers are put in order again before
    // the scroll and the views are worked out from them.
    for (auto* node = m_layersToWrite.begin(); node; node = m_layersToWrite.next(node))
        rebuildPointOrder(node->key);
    for (auto* node = m_pointsToWrite.begin(); node; node = m_pointsToWrite.next(node))
        rebuildPointOrder(node->key);
    updateScrollOffsets();
    if (m_isSliderMode) {
        // Rebuilt now rather than at the next frame, so that the frame
        // repaints only the strips of the knobs that moved.
        m_isPointViewsDirty = false;
        CError::logAndDelete(updatePointViews());
    } else {
        m_isPointViewsDirty = true;
        invalidate();
    }
    if (m_isSimpleXyParamMode) {
        // Layers marked isDragSegments get their values written with each move and do not wait for
        // the timer.
        bool onSegments = false;
        for (const CControlSurfacePointRef& ref : m_selection)
            if (const CControlSurfaceLayerState* state = layerAt(ref.layer))
                onSegments = onSegments || state->isDragSegments;
        if (onSegments)
            if (CError* error = flushPointEdits())
                CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
    }
}

void CControlSurfaceEvents::bandwidthDragBegin()
{
    m_isBandwidthDragging = true;
    CError::logAndDelete(m_bandwidthDrag.begin(this, nullptr, false, true, true));
    m_bandwidthDragStart.clear();
    // One start value per selected point, in selection order, so that the
    // step pairs every point with its own.
    for (const CControlSurfacePointRef& ref : m_selection) {
        const CControlSurfacePoint* p = findPoint(ref);
        m_bandwidthDragStart.add(p ? p->bandwidth : 0.0);
    }
}

void CControlSurfaceEvents::bandwidthStep(bool fine)
{
    m_bandwidthDrag.update(fine);
    m_bandwidthDrag.confinePointer(false);
    const CArray<CControlSurfacePointRef> selected = m_selection;
    for (int32_t i = 0; i < selected.count() && i < m_bandwidthDragStart.count(); ++i) {
        CControlSurfacePoint* p = findPoint(selected[i]);
        if (!p)
            continue;
        const double value = m_bandwidthDragStart[i] + m_bandwidthDrag.totalX() / m_graphWidth;
        // Stops the tracker where the first value leaves the range, so that turning back takes
        // effect at once. The small tolerance keeps rounding at 0 or 1 from setting off the limit.
        if (value < -0.0001 || value > 1.0001)
            m_bandwidthDrag.limitAtTotal();
        p->bandwidth = clampUnitEvent(value);
        markPointDirty(selected[i]);
    }
}

void CControlSurfaceEvents::bandwidthDragEnd()
{
    // Callers do not check first: both releases call this whether or not a bandwidth drag took
    // place.
    if (!m_isBandwidthDragging)
        return;
    m_isBandwidthDragging = false;
    m_bandwidthDrag.end();
    // The point drag goes on after alt or the second button is let go, so the pointer is confined
    // for it again.
    if (m_drag.isActive())
        m_drag.confinePointer(true);
}

// ---------------------------------------------------------------------------
// The freehand stroke

void CControlSurfaceEvents::strokeStep(double x, double y, bool ctrl)
{
    // Sets the points the pointer passed since the last step. Each point owns a strip around its
    // label; one whose strip holds the pointer takes the pointer's value, and one that was jumped
    // over takes the value at which the line between the two positions crosses it. A fast stroke
    // therefore leaves no gaps.
    const double px = m_lastMouseX;
    const double py = m_lastMouseY;
    m_lastMouseX = x;
    m_lastMouseY = y;
    m_freeformDistance += std::hypot(x - px, y - py);
    // Outside slider mode nothing is drawn until the path is long enough, so a right click that
    // shakes a little does not change the curve.
    if (!m_isSliderMode && m_freeformDistance < m_freehandRightButtonDelta)
        return;
    struct Candidate
    {
        CControlSurfacePointRef ref;
        double key;
        bool isVertical;
    };
    CArray<Candidate> candidates;
    for (const CControlSurfacePointLabel* label : m_pointLabels) {
        const CControlSurfaceLayerState* state = layerAt(label->layer);
        if (!state || !state->isEditable || state->isInactive || !findPoint({label->layer, label->point}))
            continue;
        // The key is the label's coordinate across the strips: X for vertical layers, Y for the
        // others.
        candidates.add(
            Candidate{{label->layer, label->point}, state->isVertical ? label->x : label->y, state->isVertical});
    }
    for (const Candidate& c : candidates) {
        // The distances to the nearest label on either side. With none there the value stays huge,
        // so the outermost strips reach as far as the pointer can go. Labels with the same key do
        // not count as neighbours.
        double left = 1e10;
        double right = 1e10;
        for (const Candidate& other : candidates) {
            const double below = c.key - other.key;
            const double above = other.key - c.key;
            if (below > 0.0 && below < left)
                left = below;
            if (above > 0.0 && above < right)
                right = above;
        }
        const double a = c.isVertical ? x : y;
        const double p = c.isVertical ? px : py;
        // How far along the last movement the point was met, with -1 for not at all. With keys
        // 100, 200 and 300 the middle strip runs from 150 to 250, so a pointer at 160 gives 1. A
        // movement from 100 to 300 gives a key at 140 the fraction 0.2.
        double h = -1.0;
        if (a > c.key - left / 2.0 && a < c.key + right / 2.0)
            h = 1.0;
        else if (c.key > std::min(p, a) && c.key < std::max(p, a))
            h = std::fabs(a - p) <= kEpsilon ? 1.0 : std::fabs((c.key - p) / (a - p));
        if (!(h > 0.0))
            continue;
        CControlSurfaceLayerState* state = m_layers[c.ref.layer];
        // The pointer's position at that fraction, turned into a value. From y 100 to y 300 with h
        // 0.25 the position is 150; on a plot 600 high without a margin that is 1 - 0.25 = 0.75.
        // Horizontal layers read X, which needs no flip.
        double v = c.isVertical ? 1.0 - ((py - h * (py - y)) - m_graphMarginY) / m_graphHeight
                                : ((px - h * (px - x)) - m_graphMarginX) / m_graphWidth;
        CUIParam* param = state->uiParamXY ? state->uiParamXY : (c.isVertical ? state->uiParamY : state->uiParamX);
        if (isValidPoint(c.ref))
            switchFilterType(c.ref, true, true);
        // With ctrl the stroke ignores the pointer's height and brings the points it touches back
        // to their default.
        if (ctrl && state->uiParamY)
            v = convertAxisValue(true, c.ref.layer, state->uiParamY->getDefaultNormalized(c.ref.point, 0), false);
        CControlSurfacePoint* point = findPoint(c.ref);
        if (!point)
            continue;
        if (c.isVertical)
            point->y = clampUnitEvent(v);
        else
            point->x = clampUnitEvent(v);
        markPointDirty(c.ref);
        // Done for the first point touched, and before any flush can write it, so that the change
        // has an undo group to go to.
        if (m_gestureParams.isEmpty() && param) {
            m_editGroup.addParam(param);
            m_gestureParams.add(param);
        }
    }
    m_isPointViewsDirty = true;
    invalidate();
}

// ---------------------------------------------------------------------------
// Zoom and pan

namespace {

// The offset and ratio of one axis of a scroller base view: 0 and 1 when it
// does not scroll.
void csScrollState(CView* view, bool isX, double& offset, double& ratio)
{
    // The view must not be null; panBy skips an axis without one before it calls this.
    const CViewArea* a = view->area();
    const bool scrollable = a && a->isScrollable();
    offset = scrollable ? a->value(isX ? CViewArea::kOffsetX : CViewArea::kOffsetY) : 0.0;
    ratio = scrollable ? a->value(isX ? CViewArea::kRatioX : CViewArea::kRatioY) : 1.0;
}

} // namespace

// Shifts the visible part by fractions of the plot. Like the two zoom functions it uses
// m_scrollerBaseViewYAlt for the vertical axis, while the auto-scroll works on
// m_scrollerBaseViewY.
CError* CControlSurfaceEvents::panBy(double dx, double dy)
{
    struct Axis
    {
        CView* view;
        bool isX;
        double delta;
    };
    const Axis axes[] = {{m_scrollerBaseViewX.get(), true, dx}, {m_scrollerBaseViewYAlt.get(), false, dy}};
    for (const Axis& axis : axes) {
        if (!axis.view)
            continue;
        double offset = 0.0;
        double ratio = 1.0;
        csScrollState(axis.view, axis.isX, offset, ratio);
        // onMouseMove divides by the plot's size without checking it, so a plot without a size
        // would give an infinite or undefined shift. It counts as none.
        double moved = offset + (std::isfinite(axis.delta) ? axis.delta : 0.0);
        moved = moved > 0.0 ? moved : 0.0;
        // With ratio 0.25 and offset 0.7 a shift of 0.1 stops at 0.75. An unzoomed axis has ratio
        // 1, so it stays at 0.
        if (ratio + moved > 1.0)
            moved = 1.0 - ratio;
        if (CError* error = axis.view->setAttrReal(CString(axis.isX ? "offset-x" : "offset-y"), moved, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

CError* CControlSurfaceEvents::resetZoom()
{
    const struct
    {
        CView* view;
        const char* offset;
        const char* ratio;
    } axes[] = {{m_scrollerBaseViewX.get(), "offset-x", "ratio-x"},
                {m_scrollerBaseViewYAlt.get(), "offset-y", "ratio-y"}};
    for (const auto& axis : axes) {
        if (!axis.view)
            continue;
        // The offset goes first: a ratio of 1 beside an old offset of 0.5 would for a moment
        // describe a view reaching past the content's end.
        if (CError* error = axis.view->setAttrReal(CString(axis.offset), 0.0, true))
            return CError::add(error, ZYN_HERE, getFullName());
        if (CError* error = axis.view->setAttrReal(CString(axis.ratio), 1.0, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

// Shows the rectangle between the press and the given corner, both as fractions of the plot. The
// two axes are handled independently.
CError* CControlSurfaceEvents::zoomToRect(double endX, double endY)
{
    // Measured in pixels, so that a short slip with alt held does not zoom in to the limit.
    if (std::hypot((endX - m_zoomAnchorX) * m_graphWidth, (endY - m_zoomAnchorY) * m_graphHeight) < 10.0)
        return nullptr;
    const struct
    {
        CView* view;
        bool isX;
        double anchor;
        double end;
        const char* ratio;
        const char* offset;
    } axes[] = {{m_scrollerBaseViewX.get(), true, m_zoomAnchorX, endX, "ratio-x", "offset-x"},
                {m_scrollerBaseViewYAlt.get(), false, m_zoomAnchorY, endY, "ratio-y", "offset-y"}};
    for (const auto& axis : axes) {
        if (!axis.view)
            continue;
        // Taking the smaller end as the start lets the rectangle be drawn in any direction.
        const double lo = std::min(axis.anchor, axis.end);
        double size = std::max(axis.anchor, axis.end) - lo;
        // The smallest part of the content the view may show.
        const CViewArea* a = axis.view->area();
        const double minimum = a ? (axis.isX ? a->minRatioX() : a->minRatioY()) : 0.0;
        if (size < minimum)
            size = minimum;
        if (CError* error = axis.view->setAttrReal(CString(axis.ratio), size, true))
            return CError::add(error, ZYN_HERE, getFullName());
        // Widening to the minimum may push the part past the end. An anchor of 0.9, an end of 0.95
        // and a minimum of 0.2 give 0.2 + 0.9 = 1.1, so the offset becomes 0.8 and the view ends
        // exactly at 1.
        if (CError* error = axis.view->setAttrReal(CString(axis.offset), size + lo > 1.0 ? 1.0 - size : lo, true))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    return nullptr;
}

} // namespace zyn
