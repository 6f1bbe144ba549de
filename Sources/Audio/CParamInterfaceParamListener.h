#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CError;
class CInputStream;
struct CAudioParamChange;

// An editor object that follows one parameter through the interface client:
// first the parameter's description, then every change of its values. An
// implementation applies a change only while it holds a valid description
// whose layout (element size, data type, single-group and single-element
// flags, version) the change shares.
class CParamInterfaceParamListener : public CCheckedObject
{
public:
    // Reads the description from the message being handled and keeps it.
    ZYN_MUST_CHECK virtual CError* paramInfo(CInputStream& in) = 0;
    virtual void paramValues(const CAudioParamChange& change) = 0;
};

} // namespace zyn
