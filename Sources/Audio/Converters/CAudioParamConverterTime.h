#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/MustCheck.h"

namespace zyn {

// Times stored as the typed number times "scale" (seconds for a millisecond
// converter), mapped logarithmically ("is-log"), linearly ("is-exact") or
// quadratically; "is-precise" shows one more decimal.
class CAudioParamConverterTime : public CAudioParamConverter
{
public:
    ZYN_MUST_CHECK CError* init() override;

    double parseText(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                         const CAudioParamData& data, int32_t textMode) const override;
    double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const override;
    double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const override;

    bool isLog() const { return m_log; }
    bool isExact() const { return m_exact; }
    double scale() const { return m_scale; }
    int32_t extraDecimals() const { return m_extraDecimals; }

private:
    bool m_log = false;
    bool m_exact = false;
    double m_scale = 0.0;
    int32_t m_extraDecimals = 0;
};

} // namespace zyn
