#pragma once

#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamLayout.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

// One group of one parameter in an undo step: its values before the step's
// first change of the group and after its last. Typed values are ids in the
// record's own table, so the texts survive whatever the parameter does later.
class CAudioParamUndoRecord
{
public:
    int32_t group = 0;
    CAudioParamLayout layout;
    int32_t oldCount = 0;
    int32_t newCount = 0;
    CArray<double, 16 * sizeof(double)> oldValues;
    CArray<double, 16 * sizeof(double)> newValues;
    CAudioParamData data;
};

} // namespace zyn
