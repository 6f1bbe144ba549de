#pragma once

#include <cstdint>

namespace zyn {

struct CpuidRegs
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Source of processor identification. The kernels read the real processor
// through hardware(); tests hand in processors of their own making.
class CCpuidProbe
{
public:
    virtual ~CCpuidProbe() = default;
    virtual CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) = 0;
    // Extended control register 0; only asked when the OS reports OSXSAVE.
    virtual uint64_t xgetbv0() = 0;

    static CCpuidProbe& hardware();
};

} // namespace zyn
