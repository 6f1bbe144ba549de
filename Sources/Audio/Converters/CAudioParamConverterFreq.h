#pragma once

#include "Audio/Converters/CAudioParamConverter.h"

namespace zyn {

// Frequencies in hertz, mapped logarithmically; texts may end in 'k' or 'K'
// for kilohertz. The range must lie above 0.
class CAudioParamConverterFreq : public CAudioParamConverter
{
public:
    double parseText(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                         const CAudioParamData& data, int32_t textMode) const override;
    double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const override;
    double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const override;

    // The frequency text of a value in a text mode; needs no range.
    static CString formatFrequency(double value, int32_t textMode);
};

} // namespace zyn
