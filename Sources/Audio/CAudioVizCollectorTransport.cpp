/*
 * Gathers visualisation records per source and writes them out as one message. Posted records wait
 * in a map under the data lock; the writer takes the whole map and writes the time, the waiting
 * records, the unread records of export slots, and a 0 that ends the list. Changes to slot
 * listeners wait under a lock of their own and are merged just before the slot histories are
 * written, so the same message already reflects them.
 */
#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioVizExportSlot.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CError.h"
#include "Core/COutputStream.h"
#include "Other/CAudioVizData.h"

namespace zyn {

// Takes over record in either case: it is deleted at once when source or record is null, and
// otherwise waits under its source for the next write or reset.
void CAudioVizCollector::postRecord(CAudioVizSource* source, CAudioVizData* record)
{
    if (!source || !record) {
        delete record;
        return;
    }
    CCriticalSectionLock hold(m_dataLock);
    if (!m_pendingItems)
        m_pendingItems = std::make_unique<CPendingItems>();
    m_pendingItems->findOrInsert(source)->value.add(record);
}

CError* CAudioVizCollector::writeVizData(COutputStream& out)
{
    std::unique_ptr<CPendingItems> items;
    {
        CCriticalSectionLock hold(m_dataLock);
        // Moving the map out keeps the lock short: records posted during the write go to a new map
        // and the next message. After a write error the taken records are not put back.
        items = std::move(m_pendingItems);
    }
    if (CError* e = out.writeDouble(m_env ? m_env->time : 0.0))
        return CError::add(e, ZYN_HERE, getFullName());
    if (items) {
        if (CError* e = writePendingItems(out, *items))
            return CError::add(e, ZYN_HERE, getFullName());
    }
    if (m_slotManager) {
        // Told after the table's lock is left: the names listener writes and
        // sends the names, and must not run under a lock other instances
        // take.
        if (m_slotManager->takeNamesVersion(m_seenNamesVersion))
            CBridgeBase::notify(nullptr);
        mergeSlotListenerChanges();
        if (CError* e = writeSlotHistories(out))
            return CError::add(e, ZYN_HERE, getFullName());
    }
    if (CError* e = out.writeInt(0))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CAudioVizCollector::writePendingItems(COutputStream& out, const CPendingItems& items)
{
    for (auto* node = items.begin(); node; node = items.next(node)) {
        const CPtrArray<CAudioVizData>& records = node->value;
        // A count of 0 would read as the end of the list.
        if (records.isEmpty())
            continue;
        if (CError* e = out.writeInt(uint32_t(records.count())))
            return CError::add(e, ZYN_HERE);
        if (CError* e = out.writeString(*node->key->name))
            return CError::add(e, ZYN_HERE);
        for (const CAudioVizData* record : records)
            if (CError* e = record->writeFramed(out))
                return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

void CAudioVizCollector::mergeSlotListenerChanges()
{
    std::unique_ptr<CStringMap<CSlotCounts>> changes;
    {
        CCriticalSectionLock hold(m_listenerChangeLock);
        changes = std::move(m_slotListenerChanges);
    }
    if (!changes)
        return;
    for (auto* node = changes->begin(); node; node = changes->next(node)) {
        auto* entry = m_slotListeners.findOrInsert(node->key);
        CSlotCounts& pairs = entry->value;
        for (const SSlotCount& change : node->value) {
            if (change.count == 0)
                continue;
            int32_t at = 0;
            while (at < pairs.count() && pairs[at].slot != change.slot)
                ++at;
            if (at == pairs.count()) {
                // A removal for a slot that has no pair is dropped, so no pair starts at 0 or
                // below.
                if (change.count > 0)
                    pairs.add(change);
                continue;
            }
            // With slot 3 at 1, a change of +1 gives 2 and a later -2 gives 0, which removes the
            // pair by moving the later ones down, so their order stays.
            pairs[at].count += change.count;
            if (pairs[at].count <= 0) {
                for (int32_t k = at + 1; k < pairs.count(); ++k)
                    pairs[k - 1] = pairs[k];
                pairs.setCount(pairs.count() - 1);
            }
        }
        // Also drops an entry that findOrInsert made but that got no pair. The loop walks the
        // other map, so this erase does not disturb it.
        if (pairs.isEmpty())
            m_slotListeners.erase(entry);
    }
}

CError* CAudioVizCollector::writeSlotHistories(COutputStream& out)
{
    for (auto* node = m_slotListeners.begin(); node; node = m_slotListeners.next(node)) {
        for (const SSlotCount& pair : node->value) {
            CAudioVizExportSlot* slot = m_slotManager->slot(pair.slot);
            if (!slot)
                continue;
            if (CError* e = slot->writeUnread(node->key, m_instanceId, out))
                return CError::add(e, ZYN_HERE);
        }
    }
    return nullptr;
}

CError* CAudioVizCollector::writeExportSlotNames(COutputStream& out)
{
    // Without a slot table a count of 0 goes out, as from a table in which no slot has a name.
    if (!m_slotManager) {
        if (CError* e = out.writeInt(0))
            return CError::add(e, ZYN_HERE, getFullName());
        return nullptr;
    }
    if (CError* e = m_slotManager->writeNames(out))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

void CAudioVizCollector::reset()
{
    // Declared outside the block so that the map is destroyed after the lock is left.
    std::unique_ptr<CPendingItems> dropped;
    {
        CCriticalSectionLock hold(m_dataLock);
        dropped = std::move(m_pendingItems);
    }
    if (m_claimedSlotCount <= 0)
        return;
    for (CAudioVizExportSlot* record : m_groupSlotRecords)
        if (record)
            record->clearHistory();
}

} // namespace zyn
