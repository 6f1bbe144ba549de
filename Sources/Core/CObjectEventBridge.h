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

    // A standing event: its copy is made once, here, on the owner thread,
    // and a signal of its number has it delivered again, so that a
    // real-time thread can wake the owner thread without allocating. -1 when
    // the bridge has no such events.
    virtual int32_t addStandingEvent(const CAttrMap& attrs);
    // Signals not yet delivered for the number are then ignored.
    virtual void removeStandingEvent(int32_t number);
    // May run on any thread. The event is delivered once after the signal;
    // signals that come before that delivery are delivered with it. Fails
    // when the number is not a standing event.
    ZYN_MUST_CHECK virtual CError* signalStandingEvent(int32_t number);
};

} // namespace zyn
