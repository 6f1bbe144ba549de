/*
 * Gives the monotonic clock in milliseconds, which setting the wall clock does not disturb.
 */
#include "Platform/CTickCount.h"

#include <ctime>

namespace zyn {

uint32_t CTickCount::now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast wraps to 0 after about 49.7 days; unsigned differences stay right across one wrap.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

uint64_t CTickCount::now64()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

} // namespace zyn
