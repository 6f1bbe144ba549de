#pragma once

#include "Audio/CAudioParamUndoRecord.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"

namespace zyn {

class CAudioParam;

// What one undo step holds of one parameter: a record per touched group,
// and the elements an editor step touched, keyed (element << 8) | group.
class CAudioParamUndoEntry
{
public:
    CPtrArray<CAudioParamUndoRecord> records;
    CIntMap<CAudioParam*> touched;

    CAudioParamUndoRecord* findRecord(int32_t group) const
    {
        for (CAudioParamUndoRecord* r : records) {
            if (r->group == group)
                return r;
        }
        return nullptr;
    }
};

} // namespace zyn
