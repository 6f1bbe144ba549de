#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "UI/CUIParamUpdateHandler.h"

namespace zyn {

class CClassInfo;
class CUIParam;

// The element "ui:min-max": one value range for the views that draw or edit
// along an axis (rulers, the control surface's layers). The range comes from
// the attributes "min" and "max", or from two ui-param children named
// "ui-param-min" and "ui-param-max" whose displayed values it follows while
// both are active (0 to 0 while either is not). "is-log" and "scale-power"
// are read once, in init. It raises "min-max-update" when an end changes by
// more than 2^-52, and "min-max-ready" once its children exist.
//
// The ends are passed on as they come: a minimum above the maximum, equal
// ends or a logarithmic range through zero are the readers' matter. The
// mapping helpers below are the one sound reading of them for every reader.
class CMinMax : public CObject, public CUIParamUpdateHandler
{
public:
    CMinMax() = default;
    ~CMinMax() override = default;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;
    void onChildRemoved(CObject* child) override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrMin(CAttrValue& value);
    ZYN_MUST_CHECK CError* attrMax(CAttrValue& value);

    // Takes both ends from the ui-params when both exist.
    ZYN_MUST_CHECK CError* updateFromUIParams();

    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    bool isLog() const { return m_isLog; }
    // As read from the definition: 0.0 when absent.
    double scalePower() const { return m_scalePower; }
    bool isMinActive() const { return m_isMinActive; }
    bool isMaxActive() const { return m_isMaxActive; }
    CUIParam* minParam() const { return m_minParam; }
    CUIParam* maxParam() const { return m_maxParam; }

    // --- mapping, for every reader ---
    // The exponent that shapes the axis: the scale power when it is a finite
    // number above zero, else 1 (an absent "scale-power" reads as 0).
    double axisPower() const;
    // Logarithmic only when "is-log" is set and both ends are finite and
    // above zero; otherwise the axis is linear.
    bool isLogAxis() const;
    // The value at an axis position (0 at the minimum, 1 at the maximum).
    // With a shaping exponent, positions below 0 count as 0; equal ends give
    // the minimum.
    double positionToValue(double position) const;
    // The axis position of a value; not clamped, but always a finite number
    // (0 for equal ends, a value at or below zero on a logarithmic axis, or a
    // value that is not a number).
    double valueToPosition(double value) const;

    static void registerHandlers(CClassInfo& info);

protected:
    void onRegisterUIParam(CUIParam* param) override;
    void onActivateUIParam(CUIParam* param) override;
    void onDeactivateUIParam(CUIParam* param) override;
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;

private:
    ZYN_MUST_CHECK CError* setEnd(double& end, double value);
    ZYN_MUST_CHECK CError* raiseUpdate();
    // Tells of a change of activity and recomputes; errors go to the trace.
    void noteActivity(CUIParam* param, bool isActive);

    bool m_isLog = false;
    bool m_isUpdating = false;
    bool m_isUpdateAgain = false;
    bool m_isMinActive = false;
    bool m_isMaxActive = false;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    double m_scalePower = 0.0;
    CUIParam* m_minParam = nullptr;
    CUIParam* m_maxParam = nullptr;
};

} // namespace zyn
