#pragma once

#include "Audio/CAudioParamData.h"
#include "Core/CArray.h"

namespace zyn {

// Owns what a change record read from a stream points to.
class CAudioParamChangeBuffer
{
public:
    CAudioParamData items;
    CArray<double, 16 * sizeof(double)> values;
};

} // namespace zyn
