#include "UI/CValueList.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zyn {

CValueList::~CValueList()
{
    m_rawValues.clear();
    m_values.clear();
}

CError* CValueList::setValues(const CPtrArray<CString>& texts)
{
    m_values.assign(texts);
    m_rawValues.assign(m_values);
    if (CError* error = sendEvent("values-changed"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CValueList::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
}

CString stripNotAvailableMarker(const CString& text, bool strip)
{
    static const char* const kMarker = "[N/A]";
    bool marked = text.length() >= 5;
    for (int32_t i = 0; marked && i < 5; ++i)
        marked = text.at(i) == uint8_t(kMarker[i]);
    if (strip)
        return marked ? text.mid(5) : text;
    if (marked)
        return text;
    CString result(kMarker);
    result.append(text);
    return result;
}

} // namespace zyn
