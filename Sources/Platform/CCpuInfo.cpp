#include "Platform/CCpuInfo.h"

#include <cpuid.h>

namespace zyn {

bool CCpuInfo::hasSse2()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & bit_SSE2) != 0; // leaf 1, EDX bit 26
}

} // namespace zyn
