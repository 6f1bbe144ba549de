#pragma once

#include "Core/CString.h"

namespace zyn {

// One eased change of a view attribute ("opacity", "width" or "height")
// from a value towards another between two user-interface clock times.
// Percentages ease as numbers and are applied as text with a trailing '%'.
// A target that is no number at all ("compact") cannot ease: it is applied
// as written.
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
    bool isTextTarget = false;
    CString targetText;
};

} // namespace zyn
