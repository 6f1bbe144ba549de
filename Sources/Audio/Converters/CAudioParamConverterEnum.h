/*
 * Declares a converter whose values are consecutive whole numbers, with the first name belonging
 * to the range minimum. The names come from an attribute handler and are only read afterwards by
 * the conversions, which are const.
 */
#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"

namespace zyn {

class CClassInfo;

// Whole-number states, optionally named ("state-names": entries separated by
// ';', each "name" or "name|short"); values outside the named states show
// as "Reserve".
class CAudioParamConverterEnum : public CAudioParamConverter
{
public:
    static constexpr int32_t kShortNameLength = 7;

    double textToValue(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    double parseText(const CAudioParamInfo& info, int32_t component, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int32_t component, double value,
                         const CAudioParamData& data, int32_t textMode) const override;
    double normToValue(const CAudioParamInfo& info, int32_t component, double norm) const override;
    double valueToNorm(const CAudioParamInfo& info, int32_t component, double value) const override;

    ZYN_MUST_CHECK CError* attrStateNames(CAttrValue& value);
    static void registerHandlers(CClassInfo& info);

    int32_t stateCount() const { return m_stateNames.count(); }
    // The index counts from 0 at the first entry and is not the parameter value; it must be below
    // stateCount(), as nothing is checked here.
    const CString& stateName(int32_t index) const { return *m_stateNames[index]; }
    const CString& shortName(int32_t index) const { return *m_shortNames[index]; }

private:
    // Filled together, one entry each per state, so an index valid here is valid in m_shortNames
    // too.
    CPtrArray<CString> m_stateNames;
    CPtrArray<CString> m_shortNames;
};

} // namespace zyn
