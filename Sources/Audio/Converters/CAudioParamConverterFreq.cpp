/*
 * Reads and writes frequencies, choosing between plain hertz and a "k" form by size and text mode.
 * Parsing undoes the suffix that formatting adds, while positions between 0 and 1 go through the
 * inherited logarithmic mapping.
 */
#include "Audio/Converters/CAudioParamConverterFreq.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioRound.h"
#include "Audio/Converters/CAudioNumberText.h"

namespace zyn {

namespace {

CString withSuffix(double value, int32_t decimals)
{
    CString text = CString::fromDouble(value, decimals);
    text.append("k");
    return text;
}

} // namespace

double CAudioParamConverterFreq::parseText(const CAudioParamInfo&, int32_t, const CString& text, bool* ok) const
{
    const int32_t length = text.length();
    // Empty text yields 0 here, which keeps at() from being asked for index -1.
    const uint16_t last = length > 0 ? text.at(length - 1) : 0;
    const bool kilo = last == 'k' || last == 'K';
    bool accepted = false;
    // "2.5k" is parsed as "2.5" and then multiplied to 2500.
    double value = CAudioNumberText::parseDecimal(kilo ? text.mid(0, length - 1) : text, accepted);
    if (accepted && kilo)
        value *= 1000.0;
    setOk(ok, accepted);
    return accepted ? value : 0.0;
}

CString CAudioParamConverterFreq::formatFrequency(double v, int32_t textMode)
{
    if (textMode == kTextPrecise)
        return CString::fromDouble(v, 2);
    if (textMode == kTextCompact) {
        // Compares tenths of a hertz: 440 gives 4400 and stays "440", 2500 gives 25000 and becomes
        // "2.5k", 12000 gives 120000 and becomes "12k".
        const int32_t t = CAudioRound::toInt32(10.0 * v);
        if (t < 10000)
            return CString::fromDouble(v, 0);
        return withSuffix(v * 0.001, t < 100000 ? 1 : 0);
    }
    // The remaining modes drop decimals as the value grows: 55.5 keeps one, 440 none, 1234 becomes
    // "1.23k" and 12340 becomes "12.3k".
    if (CAudioRound::toInt32(10.0 * v) < 1000)
        return CString::fromDouble(v, 1);
    if (CAudioRound::toInt32(v) < 1000)
        return CString::fromDouble(v, 0);
    return withSuffix(v * 0.001, CAudioRound::toInt32(0.1 * v) < 1000 ? 2 : 1);
}

CString& CAudioParamConverterFreq::valueToText(CString& out, const CAudioParamInfo& info, int32_t component,
                                               double value, const CAudioParamData&, int32_t textMode) const
{
    out = formatFrequency(saneValue(info, component, value), textMode);
    return out;
}

double CAudioParamConverterFreq::normToValue(const CAudioParamInfo& info, int32_t component, double norm) const
{
    return logToValue(info, component, norm);
}

double CAudioParamConverterFreq::valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const
{
    return logToNorm(info, component, value);
}

} // namespace zyn
