/*
 * Frees a list of undo steps and deep-copies it step by step in the same order, so that position
 * means the same in the copy.
 */
#include "Audio/CAudioParamUndoHistory.h"

#include "Audio/CAudioParamUndoItem.h"

namespace zyn {

CAudioParamUndoHistory::~CAudioParamUndoHistory()
{
    steps.clear();
}

CAudioParamUndoHistory* CAudioParamUndoHistory::clone() const
{
    auto* copy = new CAudioParamUndoHistory();
    copy->steps.reserve(steps.count());
    for (const CAudioParamUndoItem* step : steps)
        copy->steps.add(step->clone());
    copy->position = position;
    return copy;
}

} // namespace zyn
