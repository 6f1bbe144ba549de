#include "Platform/CTickCount.h"

#include <windows.h>

namespace zyn {

uint32_t CTickCount::now()
{
    return uint32_t(GetTickCount());
}

} // namespace zyn
