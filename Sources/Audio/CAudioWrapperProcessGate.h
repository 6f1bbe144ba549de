#pragma once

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
// gives the host silence. Entering and leaving are one
// atomic operation each: no lock, no system call, no heap. Closing waits on
// the closing thread until the call inside, if any, has left; calls that
// come later find the gate closed. Whoever closes and opens keeps the other
// closers out (the wrapper's control lock).
class CAudioWrapperProcessGate
{
public:
    // Audio thread: true when the call may run; it then calls leave().
    bool tryEnter()
    {
        uint32_t expected = kOpen;
        return m_state.compare_exchange_strong(expected, kOpen | kInside, std::memory_order_acquire,
                                               std::memory_order_relaxed);
    }
    void leave() { m_state.fetch_and(~kInside, std::memory_order_release); }

    // Closes the gate and returns once no call is inside: what the calls
    // wrote is then visible to the caller.
    void close();
    // What the caller wrote is visible to the calls that enter after it.
    void open() { m_state.fetch_or(kOpen, std::memory_order_release); }

private:
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kInside = 2;

    // Open from the start: a call before the first resume finds the
    // processing stopped, as after a suspend.
    std::atomic<uint32_t> m_state{kOpen};
};

} // namespace zyn
