#pragma once

#include "Platform/CLockFreeStack.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamEvent;

// The parameter events of one instance that no queue holds any more, kept
// for the next change. The last reference to an event is often dropped on the
// audio thread: the event then waits here instead of going back to the heap,
// and a new event is taken from here before the heap is asked. Lock-free in
// both directions, so neither the audio thread nor a setter waits for the
// other. The pooled events go with the pool.
class CAudioParamEventPool
{
public:
    CAudioParamEventPool() = default;
    ~CAudioParamEventPool();
    CAudioParamEventPool(const CAudioParamEventPool&) = delete;
    CAudioParamEventPool& operator=(const CAudioParamEventPool&) = delete;

    // An event of the parameter at that time with reference count 1 and no
    // change yet: a pooled one, else a new one; null when memory is short.
    CAudioParamEvent* take(CAudioParam* parameter, double time);
    // The same from the pooled events only: null when none waits.
    CAudioParamEvent* takePooled(CAudioParam* parameter, double time);
    // An event whose last reference went.
    void give(CAudioParamEvent* event);
    // Makes new events until at least `count` wait here: done before
    // processing starts, so that the audio thread's own first changes find
    // one.
    void fill(int32_t count);
    // Events waiting; exact when no other thread uses the pool meanwhile.
    int32_t count() const { return m_count.load(std::memory_order_relaxed); }

private:
    CLockFreeStack m_free;
    std::atomic<int32_t> m_count{0};
};

} // namespace zyn
