/*
 * Keeps one shared time in seconds, counted from the first tick that arrives while not held: that
 * tick gives 0.0, and one 250 ms later gives 0.25. The base outlives a hold, so after release the
 * next tick jumps ahead by the time held.
 */
#include "UI/CUIClock.h"

namespace zyn {

namespace {

double g_now = 0.0;
double g_base = 0.0;
bool g_hasBase = false;
bool g_isHeld = false;
double g_heldAt = 0.0;

} // namespace

double CUIClock::now()
{
    return g_now;
}

void CUIClock::advance(uint32_t tickMs)
{
    if (g_isHeld) {
        g_now = g_heldAt;
        return;
    }
    const double seconds = tickMs / 1000.0;
    if (!g_hasBase) {
        g_base = seconds;
        g_hasBase = true;
    }
    g_now = seconds - g_base;
}

void CUIClock::advance64(uint64_t tickMs)
{
    if (g_isHeld) {
        g_now = g_heldAt;
        return;
    }
    const double seconds = double(tickMs) / 1000.0;
    if (!g_hasBase) {
        g_base = seconds;
        g_hasBase = true;
    }
    g_now = seconds - g_base;
}

void CUIClock::set(double seconds)
{
    g_now = seconds;
}

void CUIClock::hold(double seconds)
{
    // The current time changes only at the next advance.
    g_isHeld = true;
    g_heldAt = seconds;
}

void CUIClock::release()
{
    g_isHeld = false;
}

} // namespace zyn
