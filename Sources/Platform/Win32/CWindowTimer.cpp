/*
 * Starts and stops window timers that run on the system's real time; there is no test clock to
 * advance here.
 */
#include "Platform/CWindowTimer.h"

#include "Platform/CSystemError.h"

#include <windows.h>

namespace zyn {

uintptr_t CWindowTimer::start(void* window, uintptr_t id, uint32_t elapseMs, uint32_t& errorCode)
{
    // With no callback, expiry arrives as WM_TIMER at the window's procedure. Reusing a running
    // timer's id for the same window replaces that timer.
    const UINT_PTR result = SetTimer(static_cast<HWND>(window), id, elapseMs, nullptr);
    if (!result) {
        const DWORD code = GetLastError();
        errorCode = code ? uint32_t(code) : CSystemError::kInvalidWindowHandle;
        return 0;
    }
    errorCode = CSystemError::kSuccess;
    return result;
}

bool CWindowTimer::stop(void* window, uintptr_t id)
{
    return KillTimer(static_cast<HWND>(window), id);
}

bool CWindowTimer::hasTestClock()
{
    return false;
}

void CWindowTimer::advanceTestClock(uint32_t) {}

} // namespace zyn
