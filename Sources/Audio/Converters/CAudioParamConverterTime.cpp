/*
 * Converts times between the stored unit and a typed unit that differs by a factor, and maps them
 * to positions by one of three curves. init reads the attributes that select the curve, factor and
 * decimals, and must succeed first because formatting divides by the factor.
 */
#include "Audio/Converters/CAudioParamConverterTime.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioRound.h"
#include "Audio/Converters/CAudioNumberText.h"

#include <cmath>

namespace zyn {

CError* CAudioParamConverterTime::init()
{
    if (CError* e = CObject::init())
        return CError::add(e, ZYN_HERE, getFullName());
    m_log = getAttrBool("is-log");
    m_scale = getAttrDouble("scale");
    m_exact = getAttrBool("is-exact");
    m_extraDecimals = getAttrBool("is-precise") ? 1 : 0;
    // Written so that NaN fails as well.
    if (!(m_scale > 0.0))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamConverterTime_init_InvalidScale Invalid scale %1 specified.",
                           CString::fromDouble(m_scale, 4));
    return nullptr;
}

double CAudioParamConverterTime::parseText(const CAudioParamInfo&, int32_t, const CString& text, bool* ok) const
{
    bool accepted = false;
    const double number = CAudioNumberText::parseDecimal(text, accepted);
    setOk(ok, accepted);
    // With a scale of 0.001, the text "250" is stored as 0.25.
    return accepted ? number * m_scale : 0.0;
}

CString& CAudioParamConverterTime::valueToText(CString& out, const CAudioParamInfo& info, int32_t component,
                                               double value, const CAudioParamData&, int32_t textMode) const
{
    const double v = saneValue(info, component, value);
    const double d = v / m_scale;
    // The magnitude decides the number of decimals, so negative times are shown like positive
    // ones.
    const int32_t t = CAudioRound::toInt32(std::fabs(d));
    if (textMode == kTextCompact) {
        if (t < 10) {
            out = CString::fromDouble(d, 1);
        } else if (t < 100) {
            out = CString::fromDouble(d, 0);
        } else {
            // From 100 on, the number is shown in thousands and marked with "*": 1.5 at scale
            // 0.001 is 1500 typed units and becomes "1.5*".
            out = CString::fromDouble(v * 0.001 / m_scale, 1);
            out.append("*");
        }
        return out;
    }
    const int32_t p = m_extraDecimals;
    // Without extra decimals, 5.25 keeps two, 42.5 one and 1500 none; exact mode keeps two at any
    // size.
    out = CString::fromDouble(d, m_exact || t < 10 ? p + 2 : t < 100 ? p + 1 : p);
    return out;
}

double CAudioParamConverterTime::normToValue(const CAudioParamInfo& info, int32_t component, double norm) const
{
    // Logarithmic mapping takes precedence, so m_exact has no effect on the curve when both are
    // set.
    if (m_log)
        return logToValue(info, component, norm);
    const double n = saneNorm(norm);
    const double lo = info.minValue(component);
    // Squaring gives short times more of the travel: from 0 to 2, position 0.5 gives 0.5 instead
    // of 1.
    return lo + (m_exact ? n : n * n) * (info.maxValue(component) - lo);
}

double CAudioParamConverterTime::valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const
{
    if (m_log)
        return logToNorm(info, component, value);
    const double y = linearToNorm(info, component, value);
    // Undoes the squaring; fabs keeps a negative y from turning the root into NaN.
    return m_exact ? y : std::sqrt(std::fabs(y));
}

} // namespace zyn
