#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CAttrMap;
class CError;

// Carries an event, as its attribute map, to the thread that owns the
// listener. The map is only read; the bridge keeps its own copy.
class CObjectEventBridge : public CCheckedObject
{
public:
    ZYN_MUST_CHECK virtual CError* post(const CAttrMap& attrs) = 0;
};

} // namespace zyn
