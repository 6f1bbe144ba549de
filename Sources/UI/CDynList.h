#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;

// A list whose items are computed when somebody asks for them, addressed by
// integer list ids (0 the root list): item texts with the text engine's
// mark-up, sub-lists, an active item, and per item the states recorded while
// the items were produced. Mixed into objects of the editor tree, which
// users reach through a CTarget<CDynList*>. User-interface thread only.
class CDynList : public CCheckedObject
{
public:
    // What an implementation records about one item while it produces it.
    struct ItemState
    {
        bool isDisabled = false;
        int32_t value = -1;
    };

    ~CDynList() override;

    // -1: no active item.
    virtual int32_t getActiveIndex(int32_t listId);
    // Extra attributes of an item (texts); the default has none.
    ZYN_MUST_CHECK virtual CError* getItemAttributes(int32_t listId, int32_t item, CStringMap<CString>& attrs);
    // The list an item opens, -1 for none; the list id -1 stands for the
    // parent of the root list.
    virtual int32_t getSubListId(int32_t listId, int32_t item);
    // Fills items with the texts of the list and records the item states.
    virtual void getItems(int32_t listId, CPtrArray<CString>& items) = 0;
    // Produces the list to record its states, dropping the texts.
    virtual void refreshList(int32_t listId);

    // The way users read a list: the list's recorded states are forgotten,
    // the fetch mode stored, then the items produced.
    void fetchItems(int32_t listId, CPtrArray<CString>& items, uint8_t mode = 0);
    uint8_t fetchMode() const { return m_fetchMode; }
    // The recorded disabled flag; a list with no states recorded is produced
    // first.
    bool isItemDisabled(int32_t listId, int32_t item);
    // The recorded value of an item, -1 when it has none; as isItemDisabled.
    int32_t getItemValue(int32_t listId, int32_t item);
    // The lowest item whose recorded value is value, -1 when none is; as
    // isItemDisabled.
    int32_t findItemByValue(int32_t listId, int32_t value);
    // For implementations: the state of an item, recorded on first use.
    ItemState& itemState(int32_t listId, int32_t item);
    // Forgets every recorded state.
    void clearItemStates() { m_listStates.clear(); }

private:
    // The recorded states of a list, produced first when none are; null
    // when producing it records none.
    CIntMap<ItemState>* recordedStates(int32_t listId);

    CIntMap<CIntMap<ItemState>> m_listStates;
    uint8_t m_fetchMode = 0;
};

} // namespace zyn
