#pragma once

#include "Platform/CThread.h"

#include <atomic>
#include <cstdint>

namespace zyn {

// Keeps a host's process calls apart from the calls that rebuild what they
// run on (suspend, resume, a precision change), without ever making the
// audio thread wait. Some hosts switch an instance off and on while a
// process call of theirs still runs, or call the process from a second
// thread: the graph, the DSP context and the wrapper's own state are one
// thread's at a time.
//
// The gate is closed only while such a call works. A process call enters
// only an open gate with no other call inside; else it runs nothing and
// gives the host silence. Entering and leaving are one atomic operation
// each, and a note of the thread inside: no lock, no wait, no heap. Closing
// waits on the closing thread until the call inside, if any, has left;
// calls that come later find the gate closed. Whoever closes and opens keeps
// the other closers out (the wrapper's control lock); a closer that closes
// again on its own thread, nested in its own work, leaves the gate closed
// until its outermost close is opened.
//
// The thread inside must never close: it would wait for itself. It asks
// isCallerInside() first.
class CAudioWrapperProcessGate
{
public:
    // Audio thread: true when the call may run; it then calls leave().
    bool tryEnter()
    {
        uint32_t expected = kOpen;
        if (!m_state.compare_exchange_strong(expected, kOpen | kInside, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            return false;
        m_insideThread.store(CThread::currentId(), std::memory_order_relaxed);
        return true;
    }
    void leave()
    {
        m_insideThread.store(0, std::memory_order_relaxed);
        m_state.fetch_and(~kInside, std::memory_order_release);
    }
    // True on the thread of the call inside while it is inside, as when the
    // host calls back into the instance from what the call asked of it.
    // Another thread reads another id or none: never its own.
    bool isCallerInside() const { return m_insideThread.load(std::memory_order_relaxed) == CThread::currentId(); }

    // Closes the gate and returns once no call is inside: what the calls
    // wrote is then visible to the caller.
    void close();
    // What the caller wrote is visible to the calls that enter after it.
    void open();

private:
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kInside = 2;

    // Open from the start: a call before the first resume finds the
    // processing stopped, as after a suspend.
    std::atomic<uint32_t> m_state{kOpen};
    // The system's id of the thread inside, 0 when none.
    std::atomic<uint32_t> m_insideThread{0};
    // Closes not yet opened; the closers' lock guards it.
    int32_t m_closeDepth = 0;
};

} // namespace zyn
