#pragma once

#include "Audio/Converters/CAudioParamConverter.h"

namespace zyn {

// String parameters: the text is the string item the value names. Texts
// are written through the parameter's string operations, never parsed here.
class CAudioParamConverterText : public CAudioParamConverter
{
public:
    double textToValue(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    double parseText(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                         const CAudioParamData& data, int32_t textMode) const override;
    double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const override;
    double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const override;
};

} // namespace zyn
