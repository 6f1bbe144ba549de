#pragma once

#include "Audio/CAudioParamUndoEntry.h"
#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamStorage;

// One undo step: per parameter (by full name), the old and new values of
// every group it changed.
class CAudioParamUndoItem
{
public:
    CAudioParamUndoItem() = default;
    CAudioParamUndoItem(const CAudioParamUndoItem&) = delete;
    CAudioParamUndoItem& operator=(const CAudioParamUndoItem&) = delete;

    // The group's values before the step: the first call per (parameter,
    // group) wins. With `empty` the group counts as absent.
    void recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool empty);
    // The group's values after the step, for a group already recorded whose
    // layout still matches; each call replaces the previous new values.
    void recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool empty);
    // The touched-element maps of the entries, in name order; valid while the
    // step lives and gains no entry.
    void copyEntries(CArray<CIntMap<CAudioParam*>*>& maps);

    int32_t recordCount() const;
    const CStringMap<CAudioParamUndoEntry>& entries() const { return m_entries; }

    CString description;
    bool merge = false;
    int32_t mergeId = -1;

private:
    CStringMap<CAudioParamUndoEntry> m_entries;
};

} // namespace zyn
