/*
 * Declares the converter for ordinary decimal numbers, whose single piece of state is the number
 * of decimals. init sets it, and the const conversions only read it.
 */
#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/MustCheck.h"

namespace zyn {

// Plain numbers, mapped linearly, shown with "decimals" (0 to 10) decimals.
class CAudioParamConverterReal : public CAudioParamConverter
{
public:
    ZYN_MUST_CHECK CError* init() override;

    double parseText(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                         const CAudioParamData& data, int32_t textMode) const override;
    double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const override;
    double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const override;

    int32_t decimals() const { return m_decimals; }

private:
    // Stays 0 until init has run, so text formatted before that would show no decimals.
    int32_t m_decimals = 0;
};

} // namespace zyn
