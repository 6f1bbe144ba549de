#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioParamData;
class CAudioParamInfo;

// Translates one component of a parameter element between its plain value,
// its normalised value (nominally 0 to 1) and text. A converter holds no
// range: each call reads the component's limits from the description it is
// given, so one converter serves every parameter that names it. Nothing
// changes after loading, so calls from several threads at once are safe.
//
// A NaN normalised value reads as 0 and a NaN plain value as the
// component's minimum: hosts may hand over anything.
class CAudioParamConverter : public CObject
{
public:
    enum TextMode : int32_t { kTextStandard = 0, kTextCompact = 1, kTextHost = 2, kTextPrecise = 3 };

    // The plain value of a text, clamped into the component's range. By
    // default parseText's value, or the component's minimum for a text that
    // is no number.
    virtual double textToValue(const CAudioParamInfo& info, int32_t component, const CString& text,
                               bool* ok) const;
    // The plain value of a text, without a range.
    virtual double parseText(const CAudioParamInfo& info, int32_t component, const CString& text,
                             bool* ok) const = 0;
    virtual CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                                 const CAudioParamData& data, int32_t textMode) const = 0;
    virtual double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const = 0;
    virtual double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const = 0;

    // Reads "label" and "is-discrete" once the children are built.
    ZYN_MUST_CHECK CError* initChilds() override;

    const CString& label() const { return m_label; }
    bool isDiscrete() const { return m_discrete; }

protected:
    // min + norm x (max - min).
    static double linearToValue(const CAudioParamInfo& info, int32_t component, double norm);
    // (value - min) / (max - min).
    static double linearToNorm(const CAudioParamInfo& info, int32_t component, double value);
    // min x (max / min) ^ norm, through logarithms.
    static double logToValue(const CAudioParamInfo& info, int32_t component, double norm);
    // ln(value / min) / ln(max / min).
    static double logToNorm(const CAudioParamInfo& info, int32_t component, double value);
    // Into the closed range between the smaller and the larger limit.
    static double clampToRange(const CAudioParamInfo& info, int32_t component, double value);
    static double saneNorm(double norm) { return norm != norm ? 0.0 : norm; }
    static double saneValue(const CAudioParamInfo& info, int32_t component, double value);
    static void setOk(bool* ok, bool value)
    {
        if (ok)
            *ok = value;
    }
    // CObject::init, then "decimals", which must lie in 0 ... 10 (else the
    // converter's message).
    ZYN_MUST_CHECK CError* initDecimals(int32_t& decimals, const char* message);

private:
    CString m_label;
    bool m_discrete = false;
};

} // namespace zyn
