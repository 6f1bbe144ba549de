/*
 * Converts between stored amplitude factors and decibel text with a natural exponential and
 * logarithm, scaled by one shared constant so that the two directions match. init must run first,
 * since it supplies the decimals for the default text mode.
 */
#include "Audio/Converters/CAudioParamConverterGain.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioNumberText.h"

#include <cmath>

namespace zyn {

CError* CAudioParamConverterGain::init()
{
    if (CError* e = initDecimals(m_decimals, "@zynstr_CAudioParamConverterGain_init_InvalidDecimals Invalid "
                                             "decimals %1 specified."))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

double CAudioParamConverterGain::parseText(const CAudioParamInfo&, int32_t, const CString& text, bool* ok) const
{
    bool accepted = false;
    const double decibels = CAudioNumberText::parseDecimal(text, accepted);
    setOk(ok, accepted);
    // "0" gives the factor 1, "-20" gives 0.1 and "6" about 1.995. The result is not limited to
    // the range here.
    return std::exp(decibels / kDecibelsPerNeper);
}

CString& CAudioParamConverterGain::valueToText(CString& out, const CAudioParamInfo& info, int32_t component,
                                               double value, const CAudioParamData&, int32_t textMode) const
{
    const int32_t decimals = textMode == kTextPrecise ? 2 : textMode == kTextCompact ? 0 : m_decimals;
    // A factor of 0.5 shows as -6.02 in precise mode and -6 in compact mode. The logarithm needs a
    // value above 0.
    out = CString::fromDouble(std::log(saneValue(info, component, value)) * kDecibelsPerNeper, decimals);
    return out;
}

double CAudioParamConverterGain::normToValue(const CAudioParamInfo& info, int32_t component, double norm) const
{
    return logToValue(info, component, norm);
}

double CAudioParamConverterGain::valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const
{
    return logToNorm(info, component, value);
}

} // namespace zyn
