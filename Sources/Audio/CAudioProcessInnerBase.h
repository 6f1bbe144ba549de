#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessDefBase.h"

#include <cstdint>
#include <memory>

namespace zyn {

class CError;

// The common part of the containers that repeat a definition's process
// inside themselves (per band, per group and layer). They make no buffers of
// their own: their outgoing links go to the inner processes that produce
// their output, and while they have none their input port 0 passes through.
class CAudioProcessInnerBase : public CAudioProcessBase
{
public:
    CAudioProcessInnerBase() { setLeaf(false); }

protected:
    // A new inner process of `definition`: a copy (never a stacked
    // container, whatever `flags` say), named `name`, with this container's
    // creation context, time and group, element index = elementBase + the
    // definition's "stack-index-shift". Null when it cannot be made (the
    // error is traced and dropped).
    std::unique_ptr<CAudioProcessBase> createInner(const CAudioProcessDefBase* definition, const CString& name,
                                                   int32_t group, int32_t elementBase,
                                                   CAudioProcessDefBase::SCreateFlags flags);
    // Detaches every binding made with bindNamedParam; a subclass runs it
    // first in its destructor, before the members holding the bound copies
    // go.
    void detachBindings() { params().detachBindings(); }
    // The first element of group `group` of a bound copy, else its first
    // template value, else `fallback` (also when the copy holds nothing).
    static double firstValue(const CAudioProcessParam& param, int32_t group, double fallback);
    // Port 0 of `from` into port `toPort` of `to`, for inner processes that
    // may be missing (their creation failed): then nothing happens.
    static void linkInner(CAudioProcessBase* from, CAudioProcessBase* to, int32_t toPort);
    static void unlinkInner(CAudioProcessBase* from, CAudioProcessBase* to, int32_t toPort);
};

} // namespace zyn
