/*
 * Turns the user's settings from attribute values into plain fields that the getters return.
 * registerHandlers binds each attribute name to one handler, which converts the value, overwrites
 * its field and returns no error. The three precisions first pass through settingsPrecision, which
 * yields a number in 0..1, and then through an exponential curve that gives the factor to store.
 */
#include "UI/CGlobalSettings.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CString.h"

#include <cmath>

namespace zyn {

namespace {

// The precision a settings value gives: clamped to 0..1; the default when
// the value is empty, not a number or NaN.
double settingsPrecision(CAttrValue& value, double fallback)
{
    // Tested before ensureForm, so a blank text gives the default whatever the conversion would
    // make of it.
    if (value.type() == CAttrValue::kEmpty || value.toText().trim().isEmpty() ||
        !value.ensureForm(CAttrValue::kDouble))
        return fallback;
    const double p = value.toDouble();
    // Must precede the clamp: both comparisons are false for NaN, which would pass through and
    // make the factor NaN.
    if (std::isnan(p))
        return fallback;
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}

} // namespace

// Computes 0.05 * 0.02^p, so equal steps of precision change the factor by equal ratios. The
// default 0.8 gives about 0.0022.
double CGlobalSettings::dragFactorOf(double precision)
{
    // From 0.05 at 0 down to 0.001 at 1.
    return std::exp(precision * std::log(0.02) + std::log(0.05));
}

double CGlobalSettings::wheelFactorOf(double precision)
{
    // From 0.2 at 0 down to 0.005 at 1; the constant is the double just below
    // 0.025, as the settings have always used.
    return std::exp(precision * std::log(0.024999999999999998) + std::log(0.2));
}

// The exponential is a divisor, 1.5 * 6.67^p, running from 1.5 to 10. The default 0.5 gives about
// 1 / 3.87 = 0.26.
double CGlobalSettings::shiftKeyFactorOf(double precision)
{
    // From 2/3 at 0 down to 0.1 at 1.
    return 1.0 / std::exp(precision * std::log(6.666666666666667) + std::log(1.5));
}

CError* CGlobalSettings::attrBuiltinRefresh(CAttrValue& value)
{
    m_builtinRefresh = value.toBool();
    return nullptr;
}

CError* CGlobalSettings::attrDragPrecision(CAttrValue& value)
{
    // An unusable value brings back the default factor; it does not keep the previous one.
    m_dragFactor = dragFactorOf(settingsPrecision(value, kDefaultDragPrecision));
    return nullptr;
}

CError* CGlobalSettings::attrMouseWheelPrecision(CAttrValue& value)
{
    m_wheelFactor = wheelFactorOf(settingsPrecision(value, kDefaultWheelPrecision));
    return nullptr;
}

CError* CGlobalSettings::attrOversamplingLevel(CAttrValue& value)
{
    // Unlike the precisions, the level is stored as converted, with no clamp or default here.
    m_oversamplingLevel = value.toInt();
    return nullptr;
}

CError* CGlobalSettings::attrRadialKnobMode(CAttrValue& value)
{
    m_radialKnobMode = value.toBool();
    return nullptr;
}

CError* CGlobalSettings::attrShiftKeyPrecision(CAttrValue& value)
{
    m_shiftKeyFactor = shiftKeyFactorOf(settingsPrecision(value, kDefaultShiftKeyPrecision));
    return nullptr;
}

CError* CGlobalSettings::attrShowKnobLabels(CAttrValue& value)
{
    m_showKnobLabels = value.toBool();
    return nullptr;
}

CError* CGlobalSettings::attrShowVirtualKeyboard(CAttrValue& value)
{
    m_showVirtualKeyboard = value.toBool();
    return nullptr;
}

CError* CGlobalSettings::attrTabletMode(CAttrValue& value)
{
    m_tabletMode = value.toBool();
    return nullptr;
}

void CGlobalSettings::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("builtin-refresh", ZYN_ATTR_THUNK(CGlobalSettings, attrBuiltinRefresh));
    info.setAttrHandler("drag-precision", ZYN_ATTR_THUNK(CGlobalSettings, attrDragPrecision));
    info.setAttrHandler("mouse-wheel-precision", ZYN_ATTR_THUNK(CGlobalSettings, attrMouseWheelPrecision));
    info.setAttrHandler("oversampling-level", ZYN_ATTR_THUNK(CGlobalSettings, attrOversamplingLevel));
    info.setAttrHandler("radial-knob-mode", ZYN_ATTR_THUNK(CGlobalSettings, attrRadialKnobMode));
    info.setAttrHandler("shift-key-precision", ZYN_ATTR_THUNK(CGlobalSettings, attrShiftKeyPrecision));
    info.setAttrHandler("show-knob-labels", ZYN_ATTR_THUNK(CGlobalSettings, attrShowKnobLabels));
    info.setAttrHandler("show-virtual-keyboard", ZYN_ATTR_THUNK(CGlobalSettings, attrShowVirtualKeyboard));
    info.setAttrHandler("tablet-mode", ZYN_ATTR_THUNK(CGlobalSettings, attrTabletMode));
}

} // namespace zyn
