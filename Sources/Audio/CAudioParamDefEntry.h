#pragma once

#include "Core/CString.h"

namespace zyn {

class CAudioParamDef;

// A parameter definition of a process definition with its name relative to
// the process: ".gains", or ".io-params.in-routing" inside a group.
struct CAudioParamDefEntry
{
    CAudioParamDef* def = nullptr;
    CString relativeName;
};

} // namespace zyn
