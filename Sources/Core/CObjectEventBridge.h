#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAttrMap;
class CError;

// Carries an event, as its attribute map, to the thread that owns the
// listener. The map is only read; the bridge keeps its own copy.
class CObjectEventBridge : public CCheckedObject
{
public:
    ZYN_MUST_CHECK virtual CError* post(const CAttrMap& attrs) = 0;

    // A standing event: its copy is made once, here, and each post of its
    // number delivers it again without allocating on the posting thread, so
    // a real-time thread can wake the owner thread. -1 when the bridge has
    // no such events.
    virtual int32_t addStandingEvent(const CAttrMap& attrs);
    // Posts already on their way for the number are then ignored.
    virtual void removeStandingEvent(int32_t number);
    // Fails when the number is not a standing event or the post fails.
    ZYN_MUST_CHECK virtual CError* postStandingEvent(int32_t number);
};

} // namespace zyn
