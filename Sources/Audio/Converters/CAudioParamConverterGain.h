#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/MustCheck.h"

namespace zyn {

// Gains stored as linear amplitude factors, typed and shown in decibels,
// mapped linearly in decibels. The minimum must lie above 0.
class CAudioParamConverterGain : public CAudioParamConverter
{
public:
    // 20 / ln 10 as the nearest double; computing it differs in the last digit.
    static constexpr double kDecibelsPerNeper = 8.685889638065037;

    ZYN_MUST_CHECK CError* init() override;

    double parseText(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                         const CAudioParamData& data, int32_t textMode) const override;
    double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const override;
    double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const override;

    int32_t decimals() const { return m_decimals; }

private:
    int32_t m_decimals = 0;
};

} // namespace zyn
