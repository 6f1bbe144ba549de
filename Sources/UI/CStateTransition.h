#pragma once

#include "Core/CString.h"

namespace zyn {

// One eased change of a view attribute ("opacity", "width" or "height")
// from a value towards another between two user-interface clock times.
// Percentages ease as numbers and are applied as text with a trailing '%'.
struct CStateTransition
{
    CString attrName;
    double currentValue = 0.0;
    bool isFinished = true;
    bool isPercent = false;
    double fromValue = 0.0;
    double toValue = 0.0;
    double startTime = 0.0;
    double endTime = 0.0;
};

} // namespace zyn
