#include "UI/CValueList.h"

#include "Core/CError.h"

namespace zyn {

CValueList::~CValueList()
{
    m_rawValues.clear();
    m_values.clear();
}

CError* CValueList::setValues(const CPtrArray<CString>& texts)
{
    m_values.clear();
    m_rawValues.clear();
    for (const CString* text : texts) {
        m_values.add(new CString(*text));
        m_rawValues.add(new CString(*text));
    }
    if (CError* error = sendEvent(CString("values-changed")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
