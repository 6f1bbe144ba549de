#pragma once

#include "Core/CArray.h"

namespace zyn {

// The default values of one group: elements x element size doubles.
class CAudioParamDefGroup
{
public:
    CArray<double, 16 * sizeof(double)> values;
};

} // namespace zyn
