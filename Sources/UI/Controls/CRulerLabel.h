#pragma once

#include "Core/CString.h"

namespace zyn {

// One label of a ruler: where it sits along the axis (pixels, in the
// coordinates of the scale's start and end) and what it reads.
struct CRulerLabel
{
    double position = 0.0;
    CString text;
};

} // namespace zyn
