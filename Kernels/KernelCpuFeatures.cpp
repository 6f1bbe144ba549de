/*
 * Turns CPUID answers into a feature mask, a kernel class index and the size of the largest cache.
 * The answers come through a CCpuidProbe passed by the caller, so the same logic runs on the real
 * processor or on a substitute. The process-wide queries compute on first use and then serve the
 * result from atomics, while the memory-kernel queries can be redirected to an installed probe.
 * Cache sizes come from leaf 2 descriptors or from leaf 4 geometry, depending on the highest leaf
 * the processor reports.
 */
#include "Kernels/KernelCpuFeatures.h"

#include "Kernels/KernelDispatchTesting.h"

namespace zyn {

namespace {

inline bool bit(uint32_t value, int n)
{
    return (value >> n) & 1u;
}

// Leaf-2 cache descriptors, largest size first, so that the first one present
// is the largest listed cache.
struct CacheDescriptor
{
    uint8_t descriptor;
    int32_t size;
};

constexpr int32_t kKiB = 1024;
constexpr int32_t kMiB = 1024 * 1024;

constexpr CacheDescriptor kLeaf2Descriptors[] = {
    {0xEC, 24 * kMiB}, {0xEB, 18 * kMiB}, {0x4D, 16 * kMiB}, {0xEA, 12 * kMiB}, {0x4C, 12 * kMiB},
    {0xE4, 8 * kMiB}, {0xDE, 8 * kMiB}, {0x4B, 8 * kMiB}, {0x47, 8 * kMiB},
    {0x4E, 6 * kMiB}, {0x4A, 6 * kMiB},
    {0xE3, 4 * kMiB}, {0xDD, 4 * kMiB}, {0xD8, 4 * kMiB}, {0x49, 4 * kMiB}, {0x29, 4 * kMiB}, {0x46, 4 * kMiB},
    {0x48, 3 * kMiB},
    {0xE2, 2 * kMiB}, {0xDC, 2 * kMiB}, {0xD7, 2 * kMiB}, {0xD2, 2 * kMiB}, {0x25, 2 * kMiB}, {0x7D, 2 * kMiB},
    {0x85, 2 * kMiB}, {0x45, 2 * kMiB},
    {0xD6, 1 * kMiB}, {0xD1, 1 * kMiB}, {0x23, 1 * kMiB}, {0x87, 1 * kMiB}, {0x7C, 1 * kMiB}, {0x78, 1 * kMiB},
    {0x84, 1 * kMiB}, {0x44, 1 * kMiB},
    {0xD0, 512 * kKiB}, {0x22, 512 * kKiB}, {0x7B, 512 * kKiB}, {0x80, 512 * kKiB}, {0x86, 512 * kKiB},
    {0x3E, 512 * kKiB}, {0x7F, 512 * kKiB}, {0x83, 512 * kKiB}, {0x43, 512 * kKiB},
    {0x3D, 384 * kKiB},
    {0x21, 256 * kKiB}, {0x7A, 256 * kKiB}, {0x82, 256 * kKiB}, {0x3C, 256 * kKiB}, {0x3F, 256 * kKiB},
    {0x42, 256 * kKiB},
    {0x3A, 192 * kKiB},
    {0x79, 128 * kKiB}, {0x39, 128 * kKiB}, {0x3B, 128 * kKiB}, {0x41, 128 * kKiB},
    {0, 0},
};
// 55 descriptors and the closing entry.
static_assert(sizeof(kLeaf2Descriptors) / sizeof(kLeaf2Descriptors[0]) == 56);

// The smallest cache the copy and fill kernels look for.
constexpr int32_t kMemoryKernelSmallestCache = 512 * kKiB;

int32_t leaf2CacheSize(CCpuidProbe& probe, int32_t smallest = 0)
{
    const CpuidRegs r = probe.cpuid(2, 0);
    // The low byte of eax is the number of CPUID calls needed for the full answer; only the
    // single-call form is handled, and another count yields 0.
    if ((r.eax & 0xFF) != 1)
        return 0;
    // At most 15 bytes are collected: three from eax, whose low byte is the call count, and four
    // from each of the other registers.
    uint8_t bytes[16];
    int count = 0;
    const uint32_t regs[4] = {r.eax, r.ebx, r.ecx, r.edx};
    for (int k = 0; k < 4; ++k) {
        // A set top bit marks a register that holds no valid descriptors.
        if (bit(regs[k], 31))
            continue;
        for (int b = (k == 0 ? 1 : 0); b < 4; ++b)
            bytes[count++] = uint8_t(regs[k] >> (8 * b));
    }
    // The table is the outer loop, so the result depends on its order of sizes and not on where a
    // descriptor sits in the registers. Looping over the bytes first would return the first match
    // instead of the largest.
    for (const CacheDescriptor& d : kLeaf2Descriptors) {
        // With smallest = 0 the closing entry passes the first test, so the second one ends the
        // search there.
        if (d.size < smallest || d.size == 0)
            break;
        for (int i = 0; i < count; ++i)
            if (bytes[i] == d.descriptor)
                return d.size;
    }
    return 0;
}

int32_t leaf4CacheSize(CCpuidProbe& probe)
{
    uint64_t largest = 0;
    // Type 0 marks the end of the list; the bound of 32 ends the loop even for a probe that never
    // reports it.
    for (uint32_t sub = 0; sub < 32; ++sub) {
        const CpuidRegs r = probe.cpuid(4, sub);
        const uint32_t type = r.eax & 0x1F;
        if (type == 0)
            break;
        // Type 2 is an instruction cache, which does not count towards the size.
        if (type == 2)
            continue;
        // Each field is up to 10 or 12 bits plus one and the set count a full
        // register: the product needs 64 bits, and a size beyond the 32-bit
        // count is kept at its largest value.
        const uint64_t ways = (r.ebx >> 22) + 1;
        const uint64_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const uint64_t lineSize = (r.ebx & 0xFFF) + 1;
        // The fields hold the value minus one. Fields of 15 ways, 0 partitions, line size 63 and
        // 8191 sets give 16 * 1 * 64 * 8192 bytes, or 8 MiB.
        const uint64_t size = ways * partitions * lineSize * (uint64_t(r.ecx) + 1);
        if (size > largest)
            largest = size;
    }
    return largest > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(largest);
}

KernelStatus computeLargestCacheSize(CCpuidProbe& probe, int32_t& size)
{
    size = 0;
    const uint32_t highest = probe.cpuid(0, 0).eax;
    if (highest < 2 || !isGenuineIntel(probe))
        return kernelWarnCpuUnsupported;
    // Leaf 4 may be asked only if the highest leaf is at least 4, so 2 and 3 fall back to the
    // descriptors. A size of 0 from either way is reported as a warning.
    size = highest <= 3 ? leaf2CacheSize(probe) : leaf4CacheSize(probe);
    if (size == 0)
        return kernelWarnNoCacheSize;
    return kernelOk;
}

KernelFeatureMaskState g_featureMask;
KernelCacheSizeState g_cacheSize;
std::atomic<CCpuidProbe*> g_memoryKernelProbe{nullptr};

} // namespace

uint64_t computeCpuFeatureMask(CCpuidProbe& probe)
{
    const CpuidRegs r = probe.cpuid(1, 0);
    uint64_t mask = 0;
    struct
    {
        uint32_t reg;
        int bit;
        uint64_t feature;
    } const sources[] = {
        {r.edx, 23, cpuFeatureMmx},    {r.edx, 25, cpuFeatureSse},         {r.edx, 26, cpuFeatureSse2},
        {r.ecx, 0, cpuFeatureSse3},    {r.ecx, 9, cpuFeatureSsse3},        {r.ecx, 22, cpuFeatureMovbe},
        {r.ecx, 19, cpuFeatureSse41},  {r.ecx, 20, cpuFeatureSse42},       {r.ecx, 28, cpuFeatureAvx},
        {r.ecx, 25, cpuFeatureAes},    {r.ecx, 1, cpuFeaturePclmulqdq},
    };
    for (const auto& s : sources)
        if (bit(s.reg, s.bit))
            mask |= s.feature;
    // Bit 27 says that the operating system has enabled XGETBV; executing it without that would
    // fault, so the bit is tested before the probe is asked. Bits 1 and 2 of XCR0 must both be
    // set, since AVX code needs the XMM and the YMM state saved.
    if (bit(r.ecx, 27) && bit(r.ecx, 28)) {
        const uint64_t xcr0 = probe.xgetbv0();
        if ((xcr0 & 0x6) == 0x6)
            mask |= cpuFeatureAvxState;
    }
    // The extended leaf is asked only when the family field of leaf 1 is 11.
    if (((r.eax >> 8) & 0xF) == 11) {
        if (bit(probe.cpuid(0x20000001, 0).edx, 1))
            mask |= cpuFeatureFamily11Ext;
    }
    return mask;
}

bool isGenuineIntel(CCpuidProbe& probe)
{
    const CpuidRegs r = probe.cpuid(0, 0);
    // "Genu" "ineI" "ntel" as little-endian words.
    return r.ebx == 0x756E6547u && r.edx == 0x49656E69u && r.ecx == 0x6C65746Eu;
}

// The tests run from the highest class down, so the first match wins: AVX without its saved state
// falls to 4 if SSE4.1 is present, and MOVBE matters only without SSE4.1. A foreign vendor
// replaces the status, even an unsupported one, but leaves the index as chosen.
KernelDispatchChoice chooseKernelDispatch(uint64_t mask, bool genuineIntel)
{
    KernelDispatchChoice choice;
    if ((mask & cpuFeatureAvx) && (mask & cpuFeatureAvxState))
        choice.index = 5;
    else if (mask & cpuFeatureSse41)
        choice.index = 4;
    else if ((mask & cpuFeatureMovbe) && (mask & cpuFeatureSsse3))
        choice.index = 3;
    else if (mask & cpuFeatureSsse3)
        choice.index = 2;
    else if (mask & cpuFeatureSse3)
        choice.index = 1;
    else
        choice.status = kernelWarnCpuUnsupported;
    if (!genuineIntel)
        choice.status = kernelWarnNotGenuineIntel;
    return choice;
}

KernelStatus queryCpuFeatures(CCpuidProbe& probe, KernelFeatureMaskState& state, uint64_t* mask)
{
    if (!mask)
        return kernelErrNullPointer;
    // Threads arriving together may each run the probe; each stores its mask before raising the
    // flag. The acquire load pairs with that release store, which is why the mask itself can be
    // read relaxed.
    if (!state.computed.load(std::memory_order_acquire)) {
        state.mask.store(computeCpuFeatureMask(probe), std::memory_order_relaxed);
        state.computed.store(1, std::memory_order_release);
    }
    *mask = state.mask.load(std::memory_order_relaxed);
    return kernelOk;
}

KernelStatus queryLargestCacheSize(CCpuidProbe& probe, KernelCacheSizeState& state, int32_t* size)
{
    if (!size)
        return kernelErrNullPointer;
    KernelStatus status = state.status.load(std::memory_order_acquire);
    // The value 1 is reserved for the undetermined state: an outcome equal to it would be computed
    // again on each call. Warnings are remembered like successes, together with their size of 0.
    if (status == 1) {
        int32_t found = 0;
        status = computeLargestCacheSize(probe, found);
        state.size.store(found, std::memory_order_relaxed);
        state.status.store(status, std::memory_order_release);
    }
    *size = state.size.load(std::memory_order_relaxed);
    return status;
}

int32_t memoryKernelCacheSize(CCpuidProbe& probe)
{
    if (probe.cpuid(0, 0).eax < 2 || !isGenuineIntel(probe))
        return 0;
    // Leaf 2 is used here even where leaf 4 exists, so this result can differ from that of
    // computeLargestCacheSize.
    return leaf2CacheSize(probe, kMemoryKernelSmallestCache);
}

int32_t memoryKernelCacheSize()
{
    CCpuidProbe* probe = g_memoryKernelProbe.load(std::memory_order_acquire);
    return memoryKernelCacheSize(probe ? *probe : CCpuidProbe::hardware());
}

KernelStatus memoryKernelLargestCache(int32_t* size)
{
    CCpuidProbe* probe = g_memoryKernelProbe.load(std::memory_order_acquire);
    if (!probe)
        return getLargestCacheSize(size);
    // An installed probe bypasses g_cacheSize, so its answers do not stay behind in the
    // process-wide cache.
    int32_t found = 0;
    const KernelStatus status = computeLargestCacheSize(*probe, found);
    *size = found;
    return status;
}

// Only the pointer is kept, so the probe must outlive its installation; passing null returns the
// memory kernels to the hardware.
void setMemoryKernelCpuidProbeForTesting(CCpuidProbe* probe)
{
    g_memoryKernelProbe.store(probe, std::memory_order_release);
}

uint64_t kernelClassFeatures(int32_t index)
{
    const uint64_t base = cpuFeatureSse | cpuFeatureSse2;
    switch (index) {
    case 0:
    case 1: // index 1 runs the baseline members
        return base;
    case 2:
        return base | cpuFeatureSse3 | cpuFeatureSsse3;
    case 3:
        return base | cpuFeatureSse3 | cpuFeatureSsse3 | cpuFeatureMovbe;
    case 4:
        return base | cpuFeatureSse3 | cpuFeatureSsse3 | cpuFeatureSse41;
    // Besides 5, an index outside the listed cases also lands here and gets the AVX requirements.
    default:
        return base | cpuFeatureAvx | cpuFeatureAvxState;
    }
}

KernelStatus getCpuFeatures(uint64_t* mask)
{
    return queryCpuFeatures(CCpuidProbe::hardware(), g_featureMask, mask);
}

KernelStatus getLargestCacheSize(int32_t* size)
{
    return queryLargestCacheSize(CCpuidProbe::hardware(), g_cacheSize, size);
}

} // namespace zyn
