#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CAttrMap;
class CError;

// The receiving end of an event bridge: gets each carried event on the
// thread that owns the bridge.
class CObjectEventBridgeHandler : public CObject
{
public:
    ZYN_MUST_CHECK virtual CError* deliver(CAttrMap& attrs) = 0;
};

} // namespace zyn
