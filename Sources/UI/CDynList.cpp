/*
 * Provides the defaults of a list whose items come from getItems, and keeps a state for each item
 * by list id. itemState records into that store; the queries for disabled items and values read
 * it, and trigger a getItems call first when a list has no entry yet.
 */
#include "UI/CDynList.h"

#include "Core/CError.h"

namespace zyn {

CDynList::~CDynList() = default;

int32_t CDynList::getActiveIndex(int32_t)
{
    return -1;
}

CError* CDynList::getItemAttributes(int32_t, int32_t, CStringMap<CString>& attrs)
{
    attrs.clear();
    return nullptr;
}

int32_t CDynList::getSubListId(int32_t listId, int32_t)
{
    // List -1 stands above the others and leads to list 0; by default no other list has a
    // sub-list.
    return listId == -1 ? 0 : -1;
}

void CDynList::refreshList(int32_t listId)
{
    // The texts are thrown away; the call is made for the states that getItems may record.
    CPtrArray<CString> scratch;
    getItems(listId, scratch);
}

void CDynList::fetchItems(int32_t listId, CPtrArray<CString>& items, uint8_t mode)
{
    items.clear();
    // Clearing drops states of items from an earlier fetch. The entry itself stays, so a list
    // without recorded states is not fetched again by each query.
    m_listStates.findOrInsert(listId)->value.clear();
    // Set before getItems runs, so that it can depend on the mode.
    m_fetchMode = mode;
    getItems(listId, items);
}

CIntMap<CDynList::ItemState>* CDynList::recordedStates(int32_t listId)
{
    if (!m_listStates.find(listId))
        refreshList(listId);
    auto* list = m_listStates.find(listId);
    // Still null if the refresh recorded nothing for this list.
    return list ? &list->value : nullptr;
}

bool CDynList::isItemDisabled(int32_t listId, int32_t item)
{
    CIntMap<ItemState>* states = recordedStates(listId);
    if (!states)
        return false;
    const auto* state = states->find(item);
    return state && state->value.isDisabled;
}

int32_t CDynList::getItemValue(int32_t listId, int32_t item)
{
    CIntMap<ItemState>* states = recordedStates(listId);
    if (!states)
        return -1;
    const auto* state = states->find(item);
    return state ? state->value.value : -1;
}

int32_t CDynList::findItemByValue(int32_t listId, int32_t value)
{
    CIntMap<ItemState>* states = recordedStates(listId);
    if (!states)
        return -1;
    // If several items share the value, the first in the map's iteration order is returned.
    for (const auto* node = states->begin(); node; node = states->next(node))
        if (node->value.value == value)
            return node->key;
    return -1;
}

CDynList::ItemState& CDynList::itemState(int32_t listId, int32_t item)
{
    return m_listStates.findOrInsert(listId)->value.findOrInsert(item)->value;
}

} // namespace zyn
