/*
 * Holds a value range and converts between values and axis positions, linearly or logarithmically,
 * with an optional power curve. The range comes either from the min and max attributes, one end at
 * a time, or from a pair of ui-params, which set both ends together. A change beyond the epsilon
 * sends min-max-update. The ui-param callbacks all lead to updateFromUIParams, which does nothing
 * until both params have registered.
 */
#include "UI/CMinMax.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CUIParam.h"

#include <cmath>

namespace zyn {

namespace {

// Differences up to this are no change.
constexpr double kMinMaxEpsilon = 2.220446049250313e-16;

} // namespace

void CMinMax::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("min", ZYN_ATTR_THUNK(CMinMax, attrMin));
    info.setAttrHandler("max", ZYN_ATTR_THUNK(CMinMax, attrMax));
}

CError* CMinMax::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isLog = getAttrBool("is-log");
    m_scalePower = getAttrDouble("scale-power");
    return nullptr;
}

CError* CMinMax::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // Sent only once the children have been initialised, so listeners meet a complete subtree.
    if (CError* error = sendEvent(CString("min-max-ready")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CMinMax::onChildRemoved(CObject* child)
{
    // A ui-param that goes before its range object leaves no reference.
    if (child == static_cast<CObject*>(m_minParam)) {
        // The active flag goes with the pointer; otherwise a param registered later would start
        // out as active.
        m_minParam = nullptr;
        m_isMinActive = false;
    }
    if (child == static_cast<CObject*>(m_maxParam)) {
        m_maxParam = nullptr;
        m_isMaxActive = false;
    }
    CObject::onChildRemoved(child);
}

CError* CMinMax::attrMin(CAttrValue& value)
{
    if (CError* error = setEnd(m_minValue, value.toDouble()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CMinMax::attrMax(CAttrValue& value)
{
    if (CError* error = setEnd(m_maxValue, value.toDouble()))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

// An unchanged end sends no event, which also stops a listener that writes the same value back
// from causing another round. The new value is stored before the event, so handlers already read
// the new range.
CError* CMinMax::setEnd(double& end, double value)
{
    if (std::fabs(value - end) <= kMinMaxEpsilon)
        return nullptr;
    end = value;
    return raiseUpdate();
}

CError* CMinMax::raiseUpdate()
{
    if (CError* error = sendEvent(CString("min-max-update")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CMinMax::onRegisterUIParam(CUIParam* param)
{
    const CString& name = param->getAttrString("name");
    if (name == CString("ui-param-min"))
        m_minParam = param;
    else if (name == CString("ui-param-max"))
        m_maxParam = param;
}

void CMinMax::onActivateUIParam(CUIParam* param)
{
    noteActivity(param, true);
}

void CMinMax::onDeactivateUIParam(CUIParam* param)
{
    noteActivity(param, false);
}

// The flag is set before the update, which reads it. The callers return nothing, so an error is
// logged here instead of being passed on.
void CMinMax::noteActivity(CUIParam* param, bool isActive)
{
    if (param == m_minParam)
        m_isMinActive = isActive;
    else if (param == m_maxParam)
        m_isMaxActive = isActive;
    else
        return;
    if (CError* error = updateFromUIParams())
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

// Whichever param changed, both ends are read again, so the arguments are not needed.
CError* CMinMax::onHandleUIParam(CUIParam*, int32_t, int32_t)
{
    if (CError* error = updateFromUIParams())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CMinMax::updateFromUIParams()
{
    if (!m_minParam || !m_maxParam)
        return nullptr;
    // Bringing a ui-param's activity up to date tells this object of it,
    // which asks for this again: the run in progress then starts over with
    // the new flags instead of storing values read under the old ones.
    if (m_isUpdating) {
        m_isUpdateAgain = true;
        return nullptr;
    }
    m_isUpdating = true;
    double newMin = 0.0;
    double newMax = 0.0;
    // Usually one pass is enough. The limit of four ends the loop even if the activity keeps
    // changing during every pass.
    for (int32_t pass = 0; pass < 4; ++pass) {
        m_isUpdateAgain = false;
        newMin = 0.0;
        newMax = 0.0;
        if (m_minParam)
            m_minParam->updateActivity();
        if (m_maxParam)
            m_maxParam->updateActivity();
        // The pointers are tested again because onChildRemoved can clear them while the activity
        // is being updated. Unless both params are active the range becomes 0 to 0.
        if (m_isMinActive && m_isMaxActive && m_minParam && m_maxParam) {
            newMin = m_minParam->normalizedToDisplayValue(m_minParam->getNormalizedValue(0, -1).v[0], 0);
            newMax = m_maxParam->normalizedToDisplayValue(m_maxParam->getNormalizedValue(0, -1).v[0], 0);
        }
        if (!m_isUpdateAgain)
            break;
    }
    m_isUpdating = false;
    // Both ends are compared and stored together, so a change of both sends one event, and
    // handlers do not see a new minimum beside an old maximum.
    if (std::fabs(newMin - m_minValue) <= kMinMaxEpsilon && std::fabs(newMax - m_maxValue) <= kMinMaxEpsilon)
        return nullptr;
    m_minValue = newMin;
    m_maxValue = newMax;
    return raiseUpdate();
}

// A power that is zero, negative or not finite counts as 1, which means no curve and keeps 1 /
// power defined.
double CMinMax::axisPower() const
{
    return std::isfinite(m_scalePower) && m_scalePower > 0.0 ? m_scalePower : 1.0;
}

// Logarithms need both ends above 0; any other range falls back to the linear axis even when
// is-log is set.
bool CMinMax::isLogAxis() const
{
    return m_isLog && std::isfinite(m_minValue) && std::isfinite(m_maxValue) && m_minValue > 0.0 && m_maxValue > 0.0;
}

// Undoes the power curve first and then maps onto the range. With power 2, position 0.25 becomes
// 0.5, which on a linear range of 0 to 10 is 5. On a log axis from 20 to 20000 with power 1,
// position 0.5 gives about 632.5, the geometric mean. Positions outside 0..1 are not limited and
// extrapolate.
double CMinMax::positionToValue(double position) const
{
    if (!std::isfinite(position))
        position = 0.0;
    const double power = axisPower();
    if (std::fabs(power - 1.0) > kMinMaxEpsilon)
        position = position > 0.0 ? std::pow(position, 1.0 / power) : 0.0;
    if (isLogAxis())
        return std::exp(position * std::log(m_maxValue / m_minValue) + std::log(m_minValue));
    return m_minValue + (m_maxValue - m_minValue) * position;
}

// The inverse of positionToValue, in the opposite order: range first, power second. With power 2,
// value 5 on 0 to 10 gives 0.5 and then 0.25. An empty range gives 0, as does a value of 0 or less
// on a log axis.
double CMinMax::valueToPosition(double value) const
{
    double t = 0.0;
    if (isLogAxis()) {
        const double span = std::log(m_maxValue / m_minValue);
        if (value > 0.0 && std::fabs(span) > kMinMaxEpsilon)
            t = (std::log(value) - std::log(m_minValue)) / span;
    } else {
        const double span = m_maxValue - m_minValue;
        if (std::fabs(span) > kMinMaxEpsilon)
            t = (value - m_minValue) / span;
    }
    if (!std::isfinite(t))
        return 0.0;
    const double power = axisPower();
    if (std::fabs(power - 1.0) <= kMinMaxEpsilon)
        return t;
    // Negative positions become 0 here, since pow with a fractional exponent has no real result
    // for them.
    return t > 0.0 ? std::pow(t, power) : 0.0;
}

} // namespace zyn
