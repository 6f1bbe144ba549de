#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

class CClassInfo;

// Element "ui:value-list-manual": an ordered list of value texts that
// controls show (the items of a popup list, the members of a tab group),
// and the same texts as they were given, before the cut at the separator.
// Readers take `values`; whoever fills the list from outside uses setValues,
// after which the list raises "values-changed".
class CValueList : public CObject
{
public:
    ~CValueList() override;

    const CPtrArray<CString>& values() const { return m_values; }
    const CPtrArray<CString>& rawValues() const { return m_rawValues; }
    // Both arrays become copies of the texts; then "values-changed".
    ZYN_MUST_CHECK CError* setValues(const CPtrArray<CString>& texts);

    static void registerHandlers(CClassInfo& info);

private:
    CPtrArray<CString> m_values;
    CPtrArray<CString> m_rawValues;
};

// With strip set, the text without a leading "[N/A]"; otherwise the text
// with the marker in front unless it begins with it already.
CString stripNotAvailableMarker(const CString& text, bool strip);

} // namespace zyn
