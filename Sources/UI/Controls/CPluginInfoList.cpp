/*
 * Turns the child elements of one container into a list of records and shows one of them at a time
 * through the list's own attributes. initChilds reads the records once and enters the first. After
 * that both commands go through step, the single place that moves m_currentIndex and writes the
 * attributes. The index is therefore meaningful only once initChilds has succeeded.
 */
#include "UI/Controls/CPluginInfoList.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zyn {

CPluginInfoList::~CPluginInfoList()
{
    // From the last entry to the first, as the array deletes them.
    m_entries.clear();
}

void CPluginInfoList::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setEventHandler("sel-next", ZYN_EVENT_THUNK(CPluginInfoList, onSelNext));
    info.setEventHandler("sel-prev", ZYN_EVENT_THUNK(CPluginInfoList, onSelPrev));
}

CError* CPluginInfoList::initChilds()
{
    if (CError* error = CView::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    CObject* plugins = nullptr;
    if (CError* error = findObjectChecked(plugins, CString(".plugins")))
        return CError::add(error, ZYN_HERE, getFullName());
    m_entries.clear();
    // The order of the children is the order in which the commands walk the entries.
    for (int32_t i = 0; i < plugins->getChildCount(); ++i) {
        const CObject* child = plugins->getChild(i);
        CPluginInfoEntry* entry = m_entries.add(new CPluginInfoEntry());
        entry->text = child->getAttrString("text");
        entry->title = child->getAttrString("title");
        entry->url = child->getAttrString("url");
    }
    if (m_entries.count() == 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CPluginInfoList_initChilds_NoPlugins No plugins on the plugin info list.");
    // From -1 a step of 1 gives (-1 + 1) % count = 0, so the first entry is published by the same
    // path as later ones.
    m_currentIndex = -1;
    if (CError* error = step(1))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPluginInfoList::onSelNext()
{
    if (CError* error = step(1))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPluginInfoList::onSelPrev()
{
    if (CError* error = step(-1))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CPluginInfoList::step(int32_t delta)
{
    // The sum is taken in 64 bits, so a delta near the limits of int32_t cannot overflow it.
    const int32_t count = m_entries.count();
    if (count == 0)
        return nullptr;
    // Any delta lands on an entry: a step past either end wraps around.
    int64_t index = (int64_t(m_currentIndex) + delta) % count;
    // The remainder keeps the sign of the dividend. With 3 entries, at index 0 and delta -1, -1 %
    // 3 is -1, and adding 3 gives 2, the last entry.
    if (index < 0)
        index += count;
    m_currentIndex = int32_t(index);
    const CPluginInfoEntry& entry = *m_entries[m_currentIndex];
    // The definitions' texts as they are: stored, never expanded again.
    if (CError* error = setAttrVerbatim("current-text", entry.text, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrVerbatim("current-title", entry.title, true))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = setAttrVerbatim("current-url", entry.url, true))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
