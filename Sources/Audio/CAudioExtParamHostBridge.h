#pragma once

#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zyn {

// What the host wrapper offers the parameters: reporting an edit of a
// host-visible parameter to the host as automation. Called only after the
// lock of the changed parameter has been left.
class CAudioExtParamHostBridge : public CCheckedObject
{
public:
    virtual void automateParam(int32_t hostIndex, double normalised) = 0;
};

} // namespace zyn
