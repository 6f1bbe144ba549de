/*
 * Holds what the concrete converters share: attribute loading, the text fallback, and linear and
 * logarithmic mappings between plain and normalised values. The limits come from the description
 * passed to each call. The mappings replace NaN but do not clamp; clampToRange does that
 * separately.
 */
#include "Audio/Converters/CAudioParamConverter.h"

#include "Audio/CAudioParamInfo.h"

#include <cmath>

namespace zyn {

CError* CAudioParamConverter::initChilds()
{
    if (CError* e = CObject::initChilds())
        return CError::add(e, ZYN_HERE, getFullName());
    m_label = getAttrString("label");
    m_discrete = getAttrBool("is-discrete");
    return nullptr;
}

CError* CAudioParamConverter::initDecimals(int32_t& decimals, const char* message)
{
    if (CError* e = CObject::init())
        return CError::add(e, ZYN_HERE, getFullName());
    decimals = getAttrInt("decimals");
    // The error shows the attribute's text as given, under the message of the calling converter.
    if (decimals < 0 || decimals > 10)
        return CError::add(nullptr, ZYN_HERE, getFullName(), message, getAttrString("decimals"));
    return nullptr;
}

double CAudioParamConverter::textToValue(const CAudioParamInfo& info, int32_t component, const CString& text,
                                         bool* ok) const
{
    bool accepted = false;
    const double value = parseText(info, component, text, &accepted);
    setOk(ok, accepted);
    // ok tells whether the text was a number, not whether it was in range: in 0 to 10, an accepted
    // 12 gives 10 with ok true.
    return clampToRange(info, component, accepted ? value : info.minValue(component));
}

double CAudioParamConverter::saneValue(const CAudioParamInfo& info, int32_t component, double value)
{
    return value != value ? info.minValue(component) : value;
}

// With limits 20 and 220, 0.5 gives 120; 1.25 gives 270, beyond the range.
double CAudioParamConverter::linearToValue(const CAudioParamInfo& info, int32_t component, double norm)
{
    const double lo = info.minValue(component);
    return lo + saneNorm(norm) * (info.maxValue(component) - lo);
}

// The limits must differ, as their distance is the divisor.
double CAudioParamConverter::linearToNorm(const CAudioParamInfo& info, int32_t component, double value)
{
    const double lo = info.minValue(component);
    return (saneValue(info, component, value) - lo) / (info.maxValue(component) - lo);
}

// Needs limits above 0. With 20 and 20000, 0.5 gives about 632, the geometric middle.
double CAudioParamConverter::logToValue(const CAudioParamInfo& info, int32_t component, double norm)
{
    const double lo = info.minValue(component);
    return std::exp(std::log(lo) + std::log(info.maxValue(component) / lo) * saneNorm(norm));
}

// With 20 and 20000, 200 gives ln 10 / ln 1000, one third.
double CAudioParamConverter::logToNorm(const CAudioParamInfo& info, int32_t component, double value)
{
    const double lo = info.minValue(component);
    return std::log(saneValue(info, component, value) / lo) / std::log(info.maxValue(component) / lo);
}

double CAudioParamConverter::clampToRange(const CAudioParamInfo& info, int32_t component, double value)
{
    const double a = info.minValue(component);
    const double b = info.maxValue(component);
    // A description may give its limits in descending order, so they are sorted first.
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    // NaN fails both comparisons and would otherwise be returned unchanged.
    if (value != value || value < lo)
        return lo;
    return value > hi ? hi : value;
}

} // namespace zyn
