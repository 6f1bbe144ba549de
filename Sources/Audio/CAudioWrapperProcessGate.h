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
// gives the host silence. A call costs a few atomic operations and a note
// of the thread inside: no lock, no wait, no heap, no system call. Closing
// waits on the closing thread until the call inside, if any, has left;
// calls that come later find the gate closed. Whoever closes and opens
// keeps the other closers out (the wrapper's control lock); a closer that
// closes again on its own thread, nested in its own work, leaves the gate
// closed until its outermost close is opened.
//
// The thread inside must never close: it would wait for itself. It asks
// isCallerInside() first.
//
// The instance's end shuts the gate for good and waits for more than the
// call inside: a process call goes on after it has left the gate (it
// carries out what its host asked from inside, and reports the latency),
// so every call counts itself from its start to its end.
class CAudioWrapperProcessGate
{
public:
    // Audio thread, first and last thing of every process call, whether it
    // enters or not. Ordered with every other step of the gate: a call that
    // begins before the end is waited for, one that begins after finds the
    // gate shut.
    void beginCall() { m_calls.fetch_add(1); }
    void endCall() { m_calls.fetch_sub(1, std::memory_order_release); }

    // Audio thread: true when the call may run; it then calls leave().
    bool tryEnter()
    {
        uint32_t expected = kOpen;
        if (!m_state.compare_exchange_strong(expected, kOpen | kInside))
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
    // A gate shut for good stays shut.
    void open();

    // The instance's end: no call enters from now on, and this returns once
    // every call begun before has ended. Never on a process call's thread
    // (it would wait for itself), and without the closers' lock, which a
    // call that has left the gate may be waiting for.
    void shutForGood();
    // True once shutForGood() has begun: what a call has yet to do for its
    // host can be dropped, the instance is going.
    bool isShut() const { return (m_state.load() & kShut) != 0; }

private:
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kInside = 2;
    static constexpr uint32_t kShut = 4;

    // Waits, giving the processor away, until the state and the count
    // allow.
    template <typename Done>
    static void waitUntil(Done done);

    // Open from the start: a call before the first resume finds the
    // processing stopped, as after a suspend.
    std::atomic<uint32_t> m_state{kOpen};
    // Process calls between their beginCall() and endCall().
    std::atomic<int32_t> m_calls{0};
    // The system's id of the thread inside, 0 when none.
    std::atomic<uint32_t> m_insideThread{0};
    // Closes not yet opened; the closers' lock guards it.
    int32_t m_closeDepth = 0;
};

} // namespace zyn
