#pragma once

#include "Audio/CAudioParamUndoRecord.h"
#include "Core/CPtrArray.h"
#include "Core/CTreeMap.h"

#include <cstdint>

namespace zyn {

class CAudioParam;

// The elements an editor step touched, keyed by element, then group, so
// that every (group, element) keeps a key of its own, all groups included.
using CAudioParamTouchedMap = CTreeMap<int64_t, CAudioParam*>;

// What one undo step holds of one parameter: a record per touched group,
// and the elements an editor step touched.
class CAudioParamUndoEntry
{
public:
    static int64_t touchKey(int32_t group, int32_t element) { return int64_t(element) << 32 | uint32_t(group); }
    static int32_t keyGroup(int64_t key) { return int32_t(uint32_t(uint64_t(key))); }
    static int32_t keyElement(int64_t key) { return int32_t(key >> 32); }

    CPtrArray<CAudioParamUndoRecord> records;
    CAudioParamTouchedMap touched;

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
