#include "Kernels/CCpuidProbe.h"

#include <cpuid.h>

namespace zyn {

namespace {

class CHardwareCpuidProbe final : public CCpuidProbe
{
public:
    CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) override
    {
        CpuidRegs r;
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    }

    uint64_t xgetbv0() override
    {
        // Spelled out so that no source needs the XSAVE instruction-set flag.
        uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        return (uint64_t(hi) << 32) | lo;
    }
};

} // namespace

CCpuidProbe& CCpuidProbe::hardware()
{
    static CHardwareCpuidProbe probe;
    return probe;
}

} // namespace zyn
