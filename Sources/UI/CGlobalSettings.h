#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAttrValue;
class CClassInfo;

// Element "ui:global-settings": the user's global interaction settings as
// the editor's controls read them. The attributes follow the shared
// attributes of the global application data; the handlers turn the three
// precisions into ready factors, so that readers only multiply.
class CGlobalSettings : public CObject
{
public:
    // The factors of a precision p (0 slowest reaction ... 1 finest). A
    // precision outside 0..1 is clamped; one that is not a number, or not
    // given at all, counts as the setting's default.
    static constexpr double kDefaultDragPrecision = 0.8;
    static constexpr double kDefaultWheelPrecision = 0.5;
    static constexpr double kDefaultShiftKeyPrecision = 0.5;
    static double dragFactorOf(double precision);
    static double wheelFactorOf(double precision);
    static double shiftKeyFactorOf(double precision);

    // Change of a normalised value per pixel of drag; per wheel step; the
    // factor of both while SHIFT is held (also of tracked drag distances).
    double dragFactor() const { return m_dragFactor; }
    double wheelFactor() const { return m_wheelFactor; }
    double shiftKeyFactor() const { return m_shiftKeyFactor; }
    // The host's editor idle renders the plug-in's main window instead of
    // its render timer.
    bool isBuiltinRefresh() const { return m_builtinRefresh; }
    bool isRadialKnobMode() const { return m_radialKnobMode; }
    bool isShowKnobLabels() const { return m_showKnobLabels; }
    bool isShowVirtualKeyboard() const { return m_showVirtualKeyboard; }
    // Drags leave the system pointer alone.
    bool isTabletMode() const { return m_tabletMode; }
    int32_t oversamplingLevel() const { return m_oversamplingLevel; }

    ZYN_MUST_CHECK virtual CError* attrBuiltinRefresh(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrDragPrecision(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrMouseWheelPrecision(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrOversamplingLevel(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrRadialKnobMode(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrShiftKeyPrecision(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrShowKnobLabels(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrShowVirtualKeyboard(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* attrTabletMode(CAttrValue& value);

    static void registerHandlers(CClassInfo& info);

private:
    // A factor of 0 would freeze the controls, a huge one make them jump: the
    // defaults stand until a usable value arrives.
    double m_dragFactor = dragFactorOf(kDefaultDragPrecision);
    bool m_builtinRefresh = false;
    bool m_radialKnobMode = false;
    bool m_showKnobLabels = true;
    bool m_showVirtualKeyboard = true;
    bool m_tabletMode = false;
    double m_wheelFactor = wheelFactorOf(kDefaultWheelPrecision);
    int32_t m_oversamplingLevel = 0;
    double m_shiftKeyFactor = shiftKeyFactorOf(kDefaultShiftKeyPrecision);
};

} // namespace zyn
