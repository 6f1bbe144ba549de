/*
 * Serves parameters whose number is a reference to a string held in the parameter data. Showing a
 * value looks that string up, while parsing accepts whatever it is given and yields 0.
 */
#include "Audio/Converters/CAudioParamConverterText.h"

#include "Audio/CAudioParamData.h"

namespace zyn {

double CAudioParamConverterText::parseText(const CAudioParamInfo&, int32_t, const CString&, bool* ok) const
{
    setOk(ok, true);
    return 0.0;
}

double CAudioParamConverterText::textToValue(const CAudioParamInfo& info, int32_t component, const CString& text,
                                             bool* ok) const
{
    // Passes the 0 through without clamping, even when the range excludes it.
    return parseText(info, component, text, ok);
}

CString& CAudioParamConverterText::valueToText(CString& out, const CAudioParamInfo&, int32_t, double value,
                                               const CAudioParamData& data, int32_t) const
{
    // The value is an id, not a quantity, so it goes to the lookup without the range treatment
    // that numeric converters apply.
    out = data.getString(CAudioParamData::idOf(value));
    return out;
}

double CAudioParamConverterText::normToValue(const CAudioParamInfo& info, int32_t component, double norm) const
{
    return linearToValue(info, component, norm);
}

double CAudioParamConverterText::valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const
{
    return linearToNorm(info, component, value);
}

} // namespace zyn
