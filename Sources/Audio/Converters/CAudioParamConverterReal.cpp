/*
 * Handles plain numbers: text is parsed as a decimal and stored unscaled, and positions map
 * linearly onto the range. The decimals read by init affect only the shown text, never the value.
 */
#include "Audio/Converters/CAudioParamConverterReal.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioNumberText.h"

namespace zyn {

CError* CAudioParamConverterReal::init()
{
    // A failure is passed on with this object's full name added, so the error tells which element
    // has the bad attribute.
    if (CError* e = initDecimals(m_decimals, "@zynstr_CAudioParamConverterReal_init_InvalidDecimals Invalid "
                                             "decimals %1 specified."))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

double CAudioParamConverterReal::parseText(const CAudioParamInfo&, int32_t, const CString& text, bool* ok) const
{
    bool accepted = false;
    const double value = CAudioNumberText::parseDecimal(text, accepted);
    setOk(ok, accepted);
    // Returned without clamping to the range; info is not consulted here.
    return value;
}

CString& CAudioParamConverterReal::valueToText(CString& out, const CAudioParamInfo& info, int32_t component,
                                               double value, const CAudioParamData&, int32_t textMode) const
{
    // Compact mode ignores m_decimals and shows whole numbers; the other modes, precise included,
    // use it.
    out = CString::fromDouble(saneValue(info, component, value), textMode == kTextCompact ? 0 : m_decimals);
    return out;
}

double CAudioParamConverterReal::normToValue(const CAudioParamInfo& info, int32_t component, double norm) const
{
    return linearToValue(info, component, norm);
}

double CAudioParamConverterReal::valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const
{
    return linearToNorm(info, component, value);
}

} // namespace zyn
