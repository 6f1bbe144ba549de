/*
 * Changes the normalised values of a ui-param by drags, wheel steps and direct scaling, each
 * wrapped in an edit of the parameter. A drag runs through beginDrag, dragTo and endDrag: the
 * first records the start values, the second derives new values from them and the total travel,
 * and the third closes the edit. While an update timer exists, dragTo only holds the values, and
 * onUpdateTimer writes them at each tick and at the end of the drag. applyDelta and onScale open
 * and close an edit of their own.
 */
#include "UI/Controls/CUIParamController.h"

#include "Audio/CAudioRound.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CIntegerText.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"
#include "UI/Controls/CControlSurface.h"

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {

// Drags that run past an end by more than this stop there.
constexpr double kLimitSlack = 0.0001;

// A NaN fails both comparisons and comes out unchanged, so callers have to keep it out beforehand.
double clampUnit(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// An element index or count of event data: -1 (every counted element) when
// absent or no number.
int32_t eventIndex(CAttrMap& attrs, const char* name)
{
    return CIntegerText::readOr(attrs.findOrInsertCStr(name)->value, -1);
}

} // namespace

CUIParamController::CUIParamController() = default;

CUIParamController::~CUIParamController() = default;

void CUIParamController::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setAttrHandler("update-fps", ZYN_ATTR_THUNK(CUIParamController, attrUpdateFps));
    info.setEventHandler("advance-scale", ZYN_EVENT_DATA_THUNK(CUIParamController, onAdvanceScale));
    info.setEventHandler("finish-scale", ZYN_EVENT_THUNK(CUIParamController, onFinishScale));
    info.setEventHandler("scale", ZYN_EVENT_DATA_THUNK(CUIParamController, onScale));
    info.setEventHandler("start-scale", ZYN_EVENT_DATA_THUNK(CUIParamController, onStartScale));
    info.setEventHandler("update-timer", ZYN_EVENT_THUNK(CUIParamController, onUpdateTimer));
}

CError* CUIParamController::init()
{
    if (CError* error = CView::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isAxisZero = getAttrBool("is-axis-zero");
    m_sensitivity = getAttrDouble("sensitivity");
    m_globalSettings.init(this, CString("ui.global-settings"));
    m_uiParam.init(this, CString(), CString(), nullptr, CString("ui-param"));
    m_countParam.init(this, CString(), CString(), nullptr, CString("ui-param-count"));
    m_controlSurface.init(this, CString(), CString(), nullptr, CString("control-surface"));
    return nullptr;
}

void CUIParamController::deinit()
{
    // The drag follows the window's mouse state and the edit holds an undo
    // step open: neither may outlive the controller. A drag the editor
    // closes on ends as its release would: the values held for the timer
    // are written, and the whole drag is one step.
    if (m_isDragging || m_isEditOpen)
        endDrag();
    m_pendingValues.clear();
    // The timer is a child: it goes with the tree.
    if (m_updateTimer)
        unlistenObject(m_updateTimer->getFullName(), CString("tick"));
    m_updateTimer = nullptr;
    CView::deinit();
}

CUIParam* CUIParamController::resolveOne(CTarget<CUIParam*>& target, const char* attrName)
{
    if (CUIParam* param = target.get())
        return param;
    // The look-up once more, for its message: the name finds nothing, or
    // something that is no ui-param. The next use tries again.
    CUIParam* found = nullptr;
    CError::logAndDelete(findObjectByAttr(found, CString(attrName), false));
    return found;
}

CUIParam* CUIParamController::resolveParams()
{
    CUIParam* param = resolveOne(m_uiParam, "ui-param");
    // The count parameter is optional: it is looked up only when an attribute names it, so a
    // controller without one logs no failed look-up.
    if (!getAttrString("ui-param-count").isEmpty())
        resolveOne(m_countParam, "ui-param-count");
    // A ui-param with two components is driven through its second one, others through the first.
    // The reads and writes below rely on this index, so resolveParams comes before them in each
    // gesture.
    if (param)
        m_componentIndex = param->getComponentCount() == 2 ? 1 : 0;
    return param;
}

int32_t CUIParamController::countedElements()
{
    CUIParam* param = m_uiParam.get();
    const int32_t available = param ? std::max(param->getElementCount(), 0) : 0;
    CUIParam* counter = m_countParam.get();
    if (!counter)
        return available;
    // A count from a parameter covers at most the elements there are.
    const int32_t counted = CAudioRound::toInt32(counter->getPlainValue(0).v[0]);
    // With 8 elements, a counter of 12 gives 8 and one of -3 gives 0.
    return std::clamp(counted, 0, available);
}

// A -1 in either argument selects the counted elements from 0. An explicit run is limited by the
// elements the parameter has, not by the count parameter: first 6 and count 5 of 8 elements give
// from 6 and n 2. A negative first is moved to 0 without shortening the count.
void CUIParamController::gestureRun(int32_t first, int32_t count, int32_t& from, int32_t& n)
{
    if (first == -1 || count == -1) {
        from = 0;
        n = countedElements();
        return;
    }
    CUIParam* param = m_uiParam.get();
    const int32_t available = param ? std::max(param->getElementCount(), 0) : 0;
    from = std::max(first, 0);
    n = from >= available ? 0 : std::clamp(count, 0, available - from);
}

double CUIParamController::normalizedComponent(CUIParam* param, int32_t element)
{
    return param->getNormalizedValue(element).v[m_componentIndex];
}

// The centre is the middle between the lowest and the highest value, not their mean: 0.2, 0.3 and
// 0.8 give 0.5. Without elements it is 0.5 as well.
double CUIParamController::computeCentre(CUIParam* param, int32_t count)
{
    if (m_isAxisZero)
        return 0.5;
    double lowest = 1.0;
    double highest = 0.0;
    for (int32_t e = 0; e < count; ++e) {
        const double v = normalizedComponent(param, e);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    return count > 0 ? (lowest + highest) * 0.5 : 0.5;
}

void CUIParamController::setElement(CUIParam* param, int32_t element, double value)
{
    // The whole value is read first and one component replaced, so that the other component keeps
    // what it holds.
    CParamValue v = param->getNormalizedValue(element);
    v.v[m_componentIndex] = value;
    param->setNormalizedValue(element, v);
}

void CUIParamController::setDraggedElement(CUIParam* param, int32_t element, double value)
{
    // The normalised value's way back to a plain one may land a bit off
    // the value it came from: a press without a move, or a drag back to
    // where it began, would then change the value it found, and its undo
    // step would drop the redoable ones for nothing.
    const int32_t i = element - m_firstElement;
    // The comparison is exact on purpose: only a value equal to the recorded start may bring back
    // the recorded plain value. A NaN there means that applyDelta has stepped the element since
    // the drag began, so its old plain value no longer applies.
    if (i < 0 || i >= m_startValues.count() || i >= m_startPlain.count() || value != m_startValues[i] ||
        std::isnan(m_startPlain[i])) {
        setElement(param, element, value);
        return;
    }
    CParamValue v = param->getPlainValue(element);
    v.v[m_componentIndex] = m_startPlain[i];
    param->setPlainValue(element, v);
}

void CUIParamController::openEdit(CUIParam* param)
{
    // Opened by the first write and not by beginDrag, so a drag that writes nothing leaves no edit
    // behind. Later writes of the same drag join the open one.
    if (m_isEditOpen)
        return;
    param->beginEdit(false, -1, nullptr);
    m_isEditOpen = true;
}

bool CUIParamController::isDiscrete(CUIParam* param)
{
    // An inactive parameter, or one without a bridge, counts as continuous. Callers may therefore
    // use the bridge without a test once this has returned true.
    if (!param->updateActivity() || !param->bridge())
        return false;
    const CAudioParamConverter* converter = param->bridge()->converter(0);
    return converter && converter->isDiscrete();
}

double CUIParamController::snapDiscrete(CUIParam* param, double value)
{
    if (!isDiscrete(param))
        return value;
    const CParamBridge* bridge = param->bridge();
    // Rounds in plain units, as whole steps exist only there. If 0 to 1 maps evenly to 0 to 4, the
    // value 0.6 is 2.4, rounds to 2 and returns as 0.5.
    const double plain = roundHalfAway(bridge->normalizedToPlain(value, m_componentIndex));
    return bridge->plainToNormalized(plain, m_componentIndex);
}

void CUIParamController::beginDrag(int32_t mode, int32_t first, int32_t count)
{
    CUIParam* param = resolveParams();
    if (!param)
        return;
    CGlobalSettings* settings = m_globalSettings.getChecked();
    const double dragFactor =
        settings ? settings->dragFactor() : CGlobalSettings::dragFactorOf(CGlobalSettings::kDefaultDragPrecision);
    // Fixed for the whole drag: a changed precision setting takes effect with the next one.
    m_dragScale = dragFactor * m_sensitivity;
    m_dragMode = mode;
    int32_t n = 0;
    gestureRun(first, count, m_firstElement, n);
    m_startValues.clear();
    m_startPlain.clear();
    // dragTo works from these start values and the total travel, not from the last value written,
    // so rounding does not add up from move to move. The two arrays run in parallel, with index 0
    // standing for m_firstElement.
    for (int32_t i = 0; i < n; ++i) {
        m_startValues.add(normalizedComponent(param, m_firstElement + i));
        m_startPlain.add(param->getPlainValue(m_firstElement + i).v[m_componentIndex]);
    }
    // Taken over all counted elements even when the drag covers a shorter run, so a part of the
    // curve scales about the same centre as the whole.
    m_centre = computeCentre(param, countedElements());
    if (CView* parent = parentAsView())
        CError::logAndDelete(m_dragInfo.begin(parent, nullptr, true, true, true));
    m_isEditOpen = false;
    m_isDragging = true;
}

void CUIParamController::dragTo(bool fine, bool invert, bool stopAtLimits)
{
    if (!m_isDragging)
        return;
    CUIParam* param = resolveParams();
    if (!param)
        return;
    m_dragInfo.update(fine);
    m_dragInfo.confinePointer(false);
    // Positive travel lowers the values in mode 1 and draws them towards the centre in the other
    // mode; invert swaps the direction.
    const double distance = invert ? -m_dragInfo.totalY() : m_dragInfo.totalY();
    for (int32_t i = 0; i < m_startValues.count(); ++i) {
        const int32_t element = m_firstElement + i;
        const double start = m_startValues[i];
        double v = 0.0;
        // Mode 1 shifts each element by the same amount: a start of 0.5, a drag scale of 0.01 and
        // a distance of 20 give 0.3. The other mode scales about the centre: with the same
        // numbers, a start of 0.9 and a centre of 0.5 give 0.4 * 0.8 + 0.5 = 0.82.
        if (m_dragMode == 1) {
            v = start - m_dragScale * distance;
        } else {
            // The selection matters only when scaling. Without a control surface each element of
            // the run takes part.
            CControlSurface* surface = m_controlSurface.get();
            if (surface && !surface->isPointSelected(param, element))
                continue;
            // No travel leaves the start as it is, not as the scaling
            // about the centre rounds it.
            v = distance == 0.0 ? start : (start - m_centre) * (1.0 - m_dragScale * distance) + m_centre;
        }
        // Tested before the clamp, since a clamped value can no longer show that the drag went
        // past an end.
        if (stopAtLimits && (v < -kLimitSlack || v > 1.0 + kLimitSlack))
            m_dragInfo.limitAtTotal();
        v = clampUnit(v);
        if (m_updateTimer) {
            // Keyed by element, so a later move replaces the value still waiting and a tick writes
            // just the newest one.
            m_pendingValues.findOrInsert(element)->value = v;
            continue;
        }
        openEdit(param);
        setDraggedElement(param, element, snapDiscrete(param, v));
    }
}

void CUIParamController::endDrag()
{
    // The held values go out before the edit is closed, so that they belong to the drag's own
    // step. This call may itself open the edit if no tick has come since the press.
    if (m_updateTimer)
        CError::logAndDelete(onUpdateTimer());
    if (m_isEditOpen) {
        if (CUIParam* param = m_uiParam.get())
            param->endEdit();
        m_isEditOpen = false;
    }
    if (m_isDragging)
        m_dragInfo.end();
    m_startValues.clear();
    m_startPlain.clear();
    m_isDragging = false;
}

void CUIParamController::applyDelta(double delta, int32_t first, int32_t count, bool fine)
{
    // A drag that has already written holds the edit open and shuts out steps until it ends. A
    // drag that has written nothing yet lets them in, which is why its start values are adjusted
    // below.
    if (m_isEditOpen)
        return;
    CUIParam* param = resolveParams();
    // No turn, no step: a discrete parameter would otherwise step down.
    if (!param || !(delta > 0.0 || delta < 0.0))
        return;
    int32_t from = 0;
    int32_t n = 0;
    gestureRun(first, count, from, n);
    if (n <= 0)
        return;
    const bool discrete = isDiscrete(param);
    double step = 0.0;
    if (!discrete) {
        CGlobalSettings* settings = m_globalSettings.getChecked();
        const double wheel = settings ? settings->wheelFactor()
                                      : CGlobalSettings::wheelFactorOf(CGlobalSettings::kDefaultWheelPrecision);
        const double shift = settings ? settings->shiftKeyFactor()
                                      : CGlobalSettings::shiftKeyFactorOf(CGlobalSettings::kDefaultShiftKeyPrecision);
        step = delta * wheel * (fine ? shift : 1.0);
    }
    // A step on a single element names it in the edit, while a longer run passes -1.
    param->beginEdit(true, n == 1 ? from : -1, nullptr);
    const CParamBridge* bridge = param->bridge();
    for (int32_t e = from; e < from + n; ++e) {
        const double old = normalizedComponent(param, e);
        double v = old + step;
        if (discrete) {
            // One plain unit from the element's own plain value: the step in
            // normalised terms differs with the value and the range.
            const double plain = roundHalfAway(bridge->normalizedToPlain(old, m_componentIndex));
            // Only the sign of the delta counts here, so a large turn still moves one unit. With 0
            // to 1 mapped evenly to 0 to 4, a value of 0.5 is plain 2, steps up to 3 and becomes
            // 0.75.
            v = bridge->plainToNormalized(plain + (delta > 0.0 ? 1.0 : -1.0), m_componentIndex);
        }
        v = clampUnit(v);
        setElement(param, e, v);
        // A drag that follows starts from the stepped value.
        const int32_t at = e - m_firstElement;
        if (at >= 0 && at < m_startValues.count()) {
            // The recorded plain value belongs to the start before the step, so it is set to NaN,
            // which sends setDraggedElement down the normalised way.
            m_startValues[at] += discrete ? v - old : step;
            if (at < m_startPlain.count())
                m_startPlain[at] = std::nan("");
        }
    }
    param->endEdit();
}

CError* CUIParamController::onStartScale(CAttrMap& attrs)
{
    beginDrag(0, eventIndex(attrs, "element"), eventIndex(attrs, "element-count"));
    return nullptr;
}

CError* CUIParamController::onAdvanceScale(CAttrMap& attrs)
{
    dragTo(attrs.findOrInsertCStr("is-shift")->value.toBool(), false, false);
    return nullptr;
}

CError* CUIParamController::onFinishScale()
{
    endDrag();
    return nullptr;
}

CError* CUIParamController::onScale(CAttrMap& attrs)
{
    const double factor = attrs.findOrInsertCStr("scale")->value.toDouble();
    const int32_t first = eventIndex(attrs, "element");
    const int32_t count = eventIndex(attrs, "element-count");
    CUIParam* param = resolveParams();
    // An infinite factor times an element exactly at the centre would give NaN, which clampUnit
    // lets through.
    if (!param || !std::isfinite(factor))
        return nullptr;
    // Computed before the first write, because the loop changes the very values it is taken from.
    // With a centre of 0.5 and a factor of 0.5, the value 0.9 becomes 0.7.
    const double centre = computeCentre(param, countedElements());
    int32_t from = 0;
    int32_t n = 0;
    gestureRun(first, count, from, n);
    param->beginEdit(false, -1, nullptr);
    for (int32_t e = from; e < from + n; ++e)
        setElement(param, e, clampUnit((normalizedComponent(param, e) - centre) * factor + centre));
    param->endEdit();
    return nullptr;
}

// Runs at each tick and from endDrag. When the parameter can't be found, the held values are
// dropped and not kept for a later tick.
CError* CUIParamController::onUpdateTimer()
{
    CUIParam* param = m_uiParam.get();
    if (param) {
        for (auto* node = m_pendingValues.begin(); node; node = m_pendingValues.next(node)) {
            openEdit(param);
            setDraggedElement(param, node->key, node->value);
        }
    }
    m_pendingValues.clear();
    return nullptr;
}

void CUIParamController::stopUpdateTimer()
{
    if (!m_updateTimer)
        return;
    // The listener is registered under the timer's full name, so it is removed while the timer can
    // still be asked for it.
    unlistenObject(m_updateTimer->getFullName(), CString("tick"));
    m_updateTimer->postReleaseToParent();
    m_updateTimer = nullptr;
}

CError* CUIParamController::attrUpdateFps(CAttrValue& value)
{
    int32_t fps = 0;
    // Text that is no number, 0 and negative rates all turn the timer off, after which dragTo
    // writes its values directly.
    if (!CIntegerText::read(value, fps) || fps < 1) {
        stopUpdateTimer();
        return nullptr;
    }
    // A running timer only gets the new rate. Its listener stays in place, and no second timer is
    // created beside it.
    if (m_updateTimer) {
        if (CError* error = m_updateTimer->setAttrInt(CString("fps"), fps, true))
            return CError::add(error, ZYN_HERE, getFullName());
        return nullptr;
    }
    CAttrMap attrs;
    attrs.setInt("fps", fps);
    CObject* timer = nullptr;
    if (CError* error =
            createChild(timer, getAttrString("timer-tag"), CString("update-timer"), false, &attrs, nullptr)) {
        // A failed creation may still have handed back an object, which is destroyed here;
        // m_updateTimer is set only after success.
        if (timer)
            CObject::destroyTree(timer);
        return CError::add(error, ZYN_HERE, getFullName());
    }
    m_updateTimer = timer;
    listenObject(m_updateTimer->getFullName(), CString("tick"), CString("update-timer"));
    return nullptr;
}

} // namespace zyn
