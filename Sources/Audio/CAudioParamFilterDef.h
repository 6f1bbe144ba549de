#pragma once

#include "Core/CObject.h"

namespace zyn {

// The base of the parameter filter definitions. A process definition
// gathers its children of this class; the process it creates turns each into
// a filter of its own.
class CAudioParamFilterDef : public CObject
{
public:
    CAudioParamFilterDef() = default;
};

} // namespace zyn
