#pragma once

#include "Audio/CAudioParamLayout.h"

#include <cstdint>

namespace zyn {

class CAudioParamData;

// One write into a parameter's values: elements [firstElement,
// firstElement + elementCount) of one group, or with kAllGroups a reset of
// the whole storage. The record owns neither values nor items.
struct CAudioParamChange
{
    static constexpr int32_t kAllGroups = 9999;
    // Upper bounds on what one record may make a storage hold: groups, and
    // doubles in one group. Records beyond them are refused (read from a
    // stream) or ignored (applied).
    static constexpr int32_t kMaxGroups = 4096;
    static constexpr int32_t kMaxGroupValues = 1 << 20;

    int32_t group = 0;
    int32_t firstElement = 0;
    int32_t elementCount = 0;
    bool truncate = false;
    const void* source = nullptr;
    CAudioParamLayout layout;
    // elementCount x elementSize doubles; item ids for typed layouts.
    const double* values = nullptr;
    const CAudioParamData* items = nullptr;

    // Indexes, counts and layout within the bounds a storage can take.
    bool isWellFormed() const
    {
        if (group < 0 || (group >= kMaxGroups && group != kAllGroups) || firstElement < 0 || elementCount < 0)
            return false;
        if (layout.elementSize < 1 || layout.dataType > CAudioParamLayout::kRaw)
            return false;
        if (layout.isTyped() && layout.elementSize != 1)
            return false;
        return (int64_t(firstElement) + elementCount) * layout.elementSize <= kMaxGroupValues;
    }
};

} // namespace zyn
