/*
 * Keeps the process's one table of export slots and hands out instance ids. acquire makes the
 * table on first use; after that, slots are reached by index, and claims and listener changes are
 * passed on to the slot, which does its own locking. Names stay in the table under its lock, with
 * a version that rises when they change, so a caller can learn through takeNamesVersion that it
 * should send them again.
 */
#include "Audio/CAudioVizSlotManager.h"

#include "Core/CError.h"
#include "Core/COutputStream.h"

namespace zyn {

namespace {

// The process-wide table and the lock of its creation. Built when the
// library loads; at unload the table goes first, then the lock. Every
// instance is gone by then, and the allocator outlives every other static.
class CProcessTable
{
public:
    CProcessTable() = default;
    ~CProcessTable()
    {
        delete manager;
        manager = nullptr;
    }
    CProcessTable(const CProcessTable&) = delete;
    CProcessTable& operator=(const CProcessTable&) = delete;

    CCriticalSection lock{CCriticalSection::kDefaultSpinCount};
    CAudioVizSlotManager* manager = nullptr;
};

CProcessTable g_processTable;

} // namespace

CAudioVizSlotManager::CAudioVizSlotManager()
{
    // The declaration gives this array no initial values; -1 stands for no owner.
    for (int32_t& owner : m_nameOwners)
        owner = -1;
}

CAudioVizSlotManager::~CAudioVizSlotManager() = default;

CAudioVizSlotManager* CAudioVizSlotManager::acquire(int32_t& instanceId)
{
    // Held over the check, the creation and attachInstance, so two first callers share one table.
    // attachInstance takes the table's lock inside this one, so code holding the table's lock must
    // not wait for this one.
    CCriticalSectionLock hold(g_processTable.lock);
    if (!g_processTable.manager)
        g_processTable.manager = new CAudioVizSlotManager();
    instanceId = g_processTable.manager->attachInstance();
    return g_processTable.manager;
}

CAudioVizSlotManager* CAudioVizSlotManager::processTable()
{
    CCriticalSectionLock hold(g_processTable.lock);
    return g_processTable.manager;
}

int32_t CAudioVizSlotManager::attachInstance()
{
    CCriticalSectionLock hold(m_lock);
    return int32_t(++m_instanceCounter);
}

CAudioVizExportSlot* CAudioVizSlotManager::claimSlot(int32_t index, int32_t instanceId)
{
    if (!isSlotIndex(index))
        return nullptr;
    CAudioVizExportSlot& s = m_slots[index];
    return s.claim(instanceId) ? &s : nullptr;
}

CAudioVizExportSlot* CAudioVizSlotManager::slot(int32_t index)
{
    return isSlotIndex(index) ? &m_slots[index] : nullptr;
}

void CAudioVizSlotManager::addPendingListener(int32_t index, const CString& source)
{
    if (isSlotIndex(index))
        m_slots[index].addPendingListener(source, +1);
}

void CAudioVizSlotManager::removePendingListener(int32_t index, const CString& source)
{
    if (isSlotIndex(index))
        m_slots[index].addPendingListener(source, -1);
}

bool CAudioVizSlotManager::setSlotName(int32_t index, const CString& text, int32_t owner)
{
    if (!isSlotIndex(index))
        return false;
    CCriticalSectionLock hold(m_lock);
    // Set before the comparison, so an equal text still changes the owner, but the version then
    // stays as it is.
    m_nameOwners[index] = owner;
    if (m_names[index] == text)
        return false;
    m_names[index] = text;
    ++m_namesVersion;
    return true;
}

bool CAudioVizSlotManager::setOwnerNames(const CIntMap<CString>& names, int32_t owner)
{
    CCriticalSectionLock hold(m_lock);
    int32_t changes = 0;
    // If the owner holds slots 2 and 5 and the map has 5 and 9, this pass clears 2; the next one
    // compares the text of 5 and takes over 9.
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (m_nameOwners[i] == owner && !names.find(i)) {
            m_nameOwners[i] = -1;
            m_names[i] = CString();
            ++changes;
        }
    }
    for (auto* node = names.begin(); node; node = names.next(node)) {
        const int32_t i = node->key;
        if (!isSlotIndex(i))
            continue;
        // Taking over a slot counts as a change even when the text is the same, unlike in
        // setSlotName.
        if (m_nameOwners[i] != owner) {
            m_nameOwners[i] = owner;
            m_names[i] = node->value;
            ++changes;
        } else if (!(m_names[i] == node->value)) {
            m_names[i] = node->value;
            ++changes;
        }
    }
    if (changes > 0)
        ++m_namesVersion;
    return changes > 0;
}

CError* CAudioVizSlotManager::writeNames(COutputStream& out)
{
    // One hold covers counting and writing, so the count matches the pairs that follow. Names at
    // slots 3 and 10 give 2, then 3 and its name, then 10 and its name.
    CCriticalSectionLock hold(m_lock);
    uint32_t named = 0;
    for (const CString& name : m_names)
        if (!name.isEmpty())
            ++named;
    if (CError* e = out.writeInt(named))
        return CError::add(e, ZYN_HERE);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (m_names[i].isEmpty())
            continue;
        if (CError* e = out.writeInt(uint32_t(i)))
            return CError::add(e, ZYN_HERE);
        if (CError* e = out.writeString(m_names[i]))
            return CError::add(e, ZYN_HERE);
    }
    return nullptr;
}

bool CAudioVizSlotManager::takeNamesVersion(int32_t& seen)
{
    CCriticalSectionLock hold(m_lock);
    const int32_t current = int32_t(m_namesVersion);
    // Tests for a difference, not for a higher number, so a wrapped counter is still noticed.
    // Several changes between two calls give a single true.
    const bool differed = current != seen;
    seen = current;
    return differed;
}

uint32_t CAudioVizSlotManager::namesVersion()
{
    CCriticalSectionLock hold(m_lock);
    return m_namesVersion;
}

CString CAudioVizSlotManager::name(int32_t index)
{
    if (!isSlotIndex(index))
        return CString();
    CCriticalSectionLock hold(m_lock);
    return m_names[index];
}

int32_t CAudioVizSlotManager::nameOwner(int32_t index)
{
    // An invalid index gives the same -1 as a slot whose name has no owner.
    if (!isSlotIndex(index))
        return -1;
    CCriticalSectionLock hold(m_lock);
    return m_nameOwners[index];
}

} // namespace zyn
