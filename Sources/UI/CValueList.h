#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

// An object of the editor tree holding an ordered list of value texts that
// controls show (selector titles, list items, the active channel groups).
// Readers take the count and the texts directly and follow the event
// "values-changed", raised after the texts change.
//
// This is the reading side and setValues, which objects that fill a list from
// outside use; building the texts from the definitions comes with the lists.
class CValueList : public CObject
{
public:
    CValueList() = default;
    ~CValueList() override;

    int32_t count() const { return m_values.count(); }
    // The text at an index of 0 to count() - 1.
    const CString& item(int32_t index) const { return *m_values[index]; }
    const CPtrArray<CString>& values() const { return m_values; }
    const CPtrArray<CString>& rawValues() const { return m_rawValues; }

    // The list becomes a copy of the texts; then "values-changed".
    ZYN_MUST_CHECK CError* setValues(const CPtrArray<CString>& texts);

private:
    CPtrArray<CString> m_values;
    CPtrArray<CString> m_rawValues;
};

} // namespace zyn
