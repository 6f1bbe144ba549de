#pragma once

#include "Audio/CAudioParamUndoEntry.h"
#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CAudioParam;
class CAudioParamStorage;

// One undo step: per parameter (by full name), the old and new values of
// every group it changed.
class CAudioParamUndoItem
{
public:
    CAudioParamUndoItem() = default;
    CAudioParamUndoItem(const CString& text, bool mergeFlag, int32_t id);
    // Frees the description and every entry with its records.
    ~CAudioParamUndoItem();
    CAudioParamUndoItem(const CAudioParamUndoItem&) = delete;
    CAudioParamUndoItem& operator=(const CAudioParamUndoItem&) = delete;

    // Deletes the step a holder owns and empties the holder.
    static void deleteOwned(CAudioParamUndoItem*& holder);
    // A deep copy: description, merge flag and id, and every record with its
    // own copy of the data table.
    CAudioParamUndoItem* clone() const;
    // Whether `next`, submitted after this step, may be folded into it: both
    // carry the merge flag and the same merge id and record the same groups
    // of the same parameters with the same layouts and new element counts.
    bool canAbsorb(const CAudioParamUndoItem& next) const;
    // Takes the new values of a step that canAbsorb accepted.
    void absorb(const CAudioParamUndoItem& next);
    // Moves what the step recorded so far into a new step of its
    // description and merge key, which takes the title this one is given at
    // its close (giveTitle). The touched elements stay here: an edit that
    // goes on keeps its host edits open and records afresh, from the values
    // it finds at its next change.
    CAudioParamUndoItem* takeRecords();
    // The title at the step's close: a text replaces the description, and
    // the steps taken off it earlier show it too. True when there were any.
    bool giveTitle(const CString& text);
    // What the history shows.
    const CString& title() const { return m_sharedTitle ? *m_sharedTitle : description; }
    // Notes an element an editor step touched; false when it was noted
    // before.
    bool touchElement(const CString& name, int32_t group, int32_t element, CAudioParam* param);

    // The group's values before the step: the first call per (parameter,
    // group) wins. With `empty` the group counts as absent.
    void recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool empty);
    // The group's values after the step, for a group already recorded whose
    // layout still matches; each call replaces the previous new values.
    void recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool empty);
    // For a change of all groups: the storage's template before (the first
    // call wins) or after the step, under group kAllGroups, so that undo and
    // redo rebuild the storage before they write its groups back.
    void recordTemplate(const CString& name, const CAudioParamStorage& storage, bool after);
    // The touched-element maps of the entries, in name order; valid while the
    // step lives and gains no entry.
    void copyEntries(CArray<CAudioParamTouchedMap*>& maps);

    int32_t recordCount() const;
    // Whether every record's new values are its old ones: reals bit for bit,
    // texts and bytes by content. Undoing or redoing such a step would write
    // back what is there. A rebuild of the whole storage always counts as a
    // change.
    bool changesNothing() const;
    const CStringMap<CAudioParamUndoEntry>& entries() const { return m_entries; }

    CString description;
    bool merge = false;
    int32_t mergeId = -1;

private:
    CStringMap<CAudioParamUndoEntry> m_entries;
    // The title shared with the steps taken off this one, which are in a
    // history before this one closes; changed under the undo lock only.
    std::shared_ptr<CString> m_sharedTitle;
};

} // namespace zyn
