#pragma once

#include "Audio/CAudioVizExportSlot.h"
#include "Core/CIntMap.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CError;
class COutputStream;

// The table of export slots through which the plug-in instances of one
// process share visualisation data: 48 slots, each with a display name set
// by the instance that publishes a channel group there. The process-wide
// table is created by the first collector that uses export slots and lives
// until the library is unloaded.
//
// The table's lock guards the names and their version; each slot guards
// itself. No operation holds two of these locks at once.
class CAudioVizSlotManager
{
public:
    static constexpr int32_t kSlotCount = 48;

    // Indexes from messages and parameters are checked here before they
    // reach the table; operations given any other index do nothing.
    static bool isSlotIndex(int32_t slot) { return slot >= 0 && slot < kSlotCount; }

    CAudioVizSlotManager();
    ~CAudioVizSlotManager();
    CAudioVizSlotManager(const CAudioVizSlotManager&) = delete;
    CAudioVizSlotManager& operator=(const CAudioVizSlotManager&) = delete;

    // The process-wide table, created on the first call, and a new instance
    // id for the caller (1 for the first, never reused while loaded).
    static CAudioVizSlotManager* acquire(int32_t& instanceId);
    // The process-wide table, or null while no collector has asked for it.
    static CAudioVizSlotManager* processTable();

    // The next instance id of this table.
    int32_t attachInstance();

    // The slot, claimed for the instance; null when another instance (or
    // another group of the same one) holds it, or for an invalid index.
    CAudioVizExportSlot* claimSlot(int32_t slot, int32_t instanceId);
    // The slot record; null for an invalid index.
    CAudioVizExportSlot* slot(int32_t slot);

    // +1 / -1 for the source in the slot's pending listener changes.
    void addPendingListener(int32_t slot, const CString& source);
    void removePendingListener(int32_t slot, const CString& source);

    // The slot's name and its owner; true when the text changed. The owner is
    // set in every case.
    bool setSlotName(int32_t slot, const CString& text, int32_t owner);
    // The names owned by the instance become exactly the map's (slot index to
    // text): names it owned that the map lacks are cleared, names of the map
    // are taken over from whoever owned them. True when anything changed.
    bool setOwnerNames(const CIntMap<CString>& names, int32_t owner);
    // The count of named slots, then (index, name) of each in ascending order.
    ZYN_MUST_CHECK CError* writeNames(COutputStream& out);
    // Compares the names version with the one the caller saw last and stores
    // the current one there; true when they differed.
    bool takeNamesVersion(int32_t& seen);

    uint32_t namesVersion();
    CString name(int32_t slot);
    int32_t nameOwner(int32_t slot);
    CCriticalSection& namesLock() { return m_lock; }

private:
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    uint32_t m_namesVersion = 0;
    CString m_names[kSlotCount];
    int32_t m_nameOwners[kSlotCount];
    CAudioVizExportSlot m_slots[kSlotCount];
    uint32_t m_instanceCounter = 0;
};

} // namespace zyn
