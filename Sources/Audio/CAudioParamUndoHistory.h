#pragma once

#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

class CAudioParamUndoItem;

// An owning list of undo steps and the position between the done steps
// (below it) and the redoable ones. Guarded by the undo object's lock, or
// private to the registry slot that keeps it.
class CAudioParamUndoHistory
{
public:
    CAudioParamUndoHistory() = default;
    // Deletes the steps from the last to the first.
    ~CAudioParamUndoHistory();
    CAudioParamUndoHistory(const CAudioParamUndoHistory&) = delete;
    CAudioParamUndoHistory& operator=(const CAudioParamUndoHistory&) = delete;

    // Every step copied, the position kept.
    CAudioParamUndoHistory* clone() const;

    CPtrArray<CAudioParamUndoItem> steps;
    int32_t position = 0;
};

} // namespace zyn
