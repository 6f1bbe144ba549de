/*
 * Builds the texts in one pass over local arrays and replaces the stored ones when something
 * differs. init reads the settings, initChilds makes the first build once the children exist, and
 * later a new capacity limit or the event "update-values" leads back to rebuild. That method calls
 * the virtual buildValues for the part a derived class supplies and assigns m_values and
 * m_rawValues near its end, so an error before that leaves both as they were. setValues goes round
 * this path and stores what it is given.
 */
#include "UI/CValueList.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zyn {

namespace {

bool sameTexts(const CPtrArray<CString>& a, const CPtrArray<CString>& b)
{
    if (a.count() != b.count())
        return false;
    for (int32_t i = 0; i < a.count(); ++i)
        if (!(*a[i] == *b[i]))
            return false;
    return true;
}

} // namespace

CValueList::~CValueList()
{
    m_rawValues.clear();
    m_values.clear();
}

void CValueList::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("max-capacity", ZYN_ATTR_THUNK(CValueList, attrMaxCapacity));
    info.setEventHandler("update-values", ZYN_EVENT_THUNK(CValueList, onUpdateValues));
}

CError* CValueList::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_addEmptyValue = getAttrBool("add-empty-value");
    m_addManualItems = getAttrBool("is-add-manual-items");
    m_separator = getAttrString("separator-char");
    return nullptr;
}

CError* CValueList::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    // This first build may raise "values-changed", which then comes before "value-list-ready".
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = sendEvent(CString("value-list-ready")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CValueList::attrMaxCapacity(CAttrValue& value)
{
    const int32_t limit = value.toInt();
    if (limit == m_capacityLimit)
        return nullptr;
    m_capacityLimit = limit;
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CValueList::onUpdateValues()
{
    if (CError* error = rebuild())
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CValueList::buildValues(CPtrArray<CString>& texts)
{
    if (!m_addManualItems)
        collectTextContent(texts);
    return nullptr;
}

CError* CValueList::rebuild()
{
    CPtrArray<CString> texts;
    if (m_addEmptyValue)
        texts.add(new CString("---"));
    if (m_addManualItems)
        collectTextContent(texts);
    // Taken before buildValues runs, so the count marks where the built items start.
    m_fixedCount = texts.count();
    if (CError* error = buildValues(texts))
        return CError::add(error, ZYN_HERE, getFullName());
    // The limit counts built items only, in 64 bits, so a huge limit never
    // wraps below the leading items.
    if (m_capacityLimit > 0) {
        // With "---" in front and a limit of 2, keep is 3: five built items shrink to two. A limit
        // of 0 or less cuts nothing.
        const int64_t keep = int64_t(m_fixedCount) + m_capacityLimit;
        while (texts.count() > keep)
            texts.removeAt(texts.count() - 1);
    }
    // The copy must precede the cut, which overwrites the strings of texts in place.
    CPtrArray<CString> raw;
    raw.assign(texts);
    if (!m_separator.isEmpty())
        for (CString* text : texts)
            *text = CListText::beforeLast(*text, m_separator);
    // With the separator "|", a change from "A|1" to "A|2" leaves the shown "A" alone but must
    // still be stored and announced.
    if (sameTexts(texts, m_values) && sameTexts(raw, m_rawValues))
        return nullptr;
    m_values.assign(texts);
    m_rawValues.assign(raw);
    if (CError* error = sendEvent(CString("values-changed")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CValueList::setValues(const CPtrArray<CString>& texts)
{
    // Neither separator nor limit is applied here, and the event is raised even for equal texts.
    m_values.assign(texts);
    m_rawValues.assign(m_values);
    if (CError* error = sendEvent(CString("values-changed")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
