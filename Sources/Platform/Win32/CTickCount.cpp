/*
 * Reads the milliseconds since system start; the 32-bit count wraps after about 49.7 days.
 */
#include "Platform/CTickCount.h"

#include <windows.h>

namespace zyn {

uint32_t CTickCount::now()
{
    return uint32_t(GetTickCount());
}

uint64_t CTickCount::now64()
{
    return uint64_t(GetTickCount64());
}

} // namespace zyn
