/*
 * Keeps a window's timers in its record, with due times measured on a clock that advanceTestClock
 * moves by hand.
 */
#include "Platform/CWindowTimer.h"

#include "Platform/CSystemError.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <algorithm>

namespace zyn {

namespace {

// The shortest period the system's timers run at.
constexpr uint32_t kMinimumElapseMs = 10;

} // namespace

uintptr_t CWindowTimer::start(void* window, uintptr_t id, uint32_t elapseMs, uint32_t& errorCode)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::find(window);
    if (!record) {
        errorCode = CSystemError::kInvalidWindowHandle;
        return 0;
    }
    const uint32_t elapse = std::max(elapseMs, kMinimumElapseMs);
    // Starting an id again replaces its timer and restarts the period. At clock 100, a request for
    // 3 ms is raised to 10 and falls due at 110.
    record->timers[id] = CHeadlessTimer{elapse, CHeadlessWindows::clock() + elapse};
    errorCode = CSystemError::kSuccess;
    // A window timer's result is non-zero even for id 0.
    return id ? id : 1;
}

// Timers are stored under the id given to start, so one started with 0 is stopped with 0, not with
// the 1 that start returned.
bool CWindowTimer::stop(void* window, uintptr_t id)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::find(window);
    return record && record->timers.erase(id) == 1;
}

bool CWindowTimer::hasTestClock()
{
    return true;
}

void CWindowTimer::advanceTestClock(uint32_t ms)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    // Only the time moves; no timer is fired here.
    CHeadlessWindows::clock() += ms;
}

} // namespace zyn
