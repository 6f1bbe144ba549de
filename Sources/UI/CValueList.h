#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "UI/CListText.h"

#include <cstdint>

namespace zyn {

class CClassInfo;

// Element "ui:value-list-manual": an object of the editor tree holding an
// ordered list of value texts that controls show (selector titles, list
// items, the active channel groups). Controls read the count and the texts
// directly and follow the event "values-changed", raised after a rebuild
// that changed them.
//
// A rebuild starts from the leading items ("---" with "add-empty-value",
// then with "is-add-manual-items" the texts of the child definitions), adds
// the items the class builds (buildValues: here the child texts, unless
// they lead already; the audio value lists their own), cuts the built items
// to "max-capacity" and cuts every text before the last occurrence of
// "separator-char". rawValues keeps the texts as built, before that cut.
class CValueList : public CObject
{
public:
    CValueList() = default;
    ~CValueList() override;

    ZYN_MUST_CHECK CError* init() override;
    // Rebuilds with the children present, then "value-list-ready".
    ZYN_MUST_CHECK CError* initChilds() override;

    // --- handlers ---
    ZYN_MUST_CHECK virtual CError* attrMaxCapacity(CAttrValue& value);
    ZYN_MUST_CHECK virtual CError* onUpdateValues();

    // Builds the texts afresh and raises "values-changed" when they differ
    // from the stored ones; a failed build keeps the stored texts.
    ZYN_MUST_CHECK CError* rebuild();

    // The list becomes a copy of the texts (raw and shown alike); then
    // "values-changed". For objects that fill a list from outside.
    ZYN_MUST_CHECK CError* setValues(const CPtrArray<CString>& texts);

    int32_t count() const { return m_values.count(); }
    // The text at an index of 0 to count() - 1.
    const CString& item(int32_t index) const { return *m_values[index]; }
    const CPtrArray<CString>& values() const { return m_values; }
    const CPtrArray<CString>& rawValues() const { return m_rawValues; }
    const CString& separator() const { return m_separator; }
    int32_t fixedCount() const { return m_fixedCount; }
    int32_t capacityLimit() const { return m_capacityLimit; }
    bool isAddEmptyValue() const { return m_addEmptyValue; }
    // The items taken from the list's own definition ahead of the built
    // ones (after "---"); 0 without "is-add-manual-items".
    int32_t manualItemCount() const { return m_addManualItems ? m_fixedCount - (m_addEmptyValue ? 1 : 0) : 0; }

    static void registerHandlers(CClassInfo& info);

protected:
    // Appends the items the class builds to the texts under construction,
    // which hold the leading items already; may also empty them.
    ZYN_MUST_CHECK virtual CError* buildValues(CPtrArray<CString>& texts);

private:
    int32_t m_fixedCount = 0;
    bool m_addEmptyValue = false;
    bool m_addManualItems = false;
    int32_t m_capacityLimit = 0;
    CString m_separator;
    CPtrArray<CString> m_values;
    CPtrArray<CString> m_rawValues;
};

} // namespace zyn
