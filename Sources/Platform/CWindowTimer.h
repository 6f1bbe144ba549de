#pragma once

#include <cstdint>

namespace zyn {

// Timers of a window: each due timer sends CSysWindow::kTimerMessage (wparam
// the timer id) through the owning thread's pump. A timer that fell behind
// sends one message, not one per missed period.
class CWindowTimer
{
public:
    // Starts or restarts the timer id of the window: a non-zero result, or 0
    // with errorCode set.
    static uintptr_t start(void* window, uintptr_t id, uint32_t elapseMs, uint32_t& errorCode);
    static bool stop(void* window, uintptr_t id);

    // The Posix backend runs timers on a clock of its own that only
    // advanceTestClock moves, so that tests decide when a timer is due. The
    // Windows backend uses the system's timers and has no such clock.
    static bool hasTestClock();
    static void advanceTestClock(uint32_t ms);
};

} // namespace zyn
