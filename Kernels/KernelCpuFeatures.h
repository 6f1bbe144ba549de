#pragma once

#include "Kernels/CCpuidProbe.h"
#include "Kernels/KernelStatus.h"
#include "Kernels/MemoryKernelCache.h"

#include <atomic>
#include <cstdint>

namespace zyn {

// Bits of the CPU feature mask.
enum : uint64_t
{
    cpuFeatureMmx = 0x1,
    cpuFeatureSse = 0x2,
    cpuFeatureSse2 = 0x4,
    cpuFeatureSse3 = 0x8,
    cpuFeatureSsse3 = 0x10,
    cpuFeatureMovbe = 0x20,
    cpuFeatureSse41 = 0x40,
    cpuFeatureSse42 = 0x80,
    cpuFeatureAvx = 0x100,
    cpuFeatureAvxState = 0x200,
    cpuFeatureAes = 0x400,
    cpuFeaturePclmulqdq = 0x800,
    cpuFeatureFamily11Ext = 0x1000,
};

// Process-wide caches. Each value is stored before the flag or status that
// publishes it, so a reader never sees a published flag with a stale value.
struct KernelFeatureMaskState
{
    std::atomic<uint64_t> mask{0};
    std::atomic<int32_t> computed{0};
};

struct KernelCacheSizeState
{
    std::atomic<int32_t> status{1}; // 1: not yet determined
    std::atomic<int32_t> size{0};
};

struct KernelDispatchChoice
{
    int32_t index = 0;
    KernelStatus status = kernelOk;
};

uint64_t computeCpuFeatureMask(CCpuidProbe& probe);
bool isGenuineIntel(CCpuidProbe& probe);
// The CPU class for a feature mask; the status says how it was found.
KernelDispatchChoice chooseKernelDispatch(uint64_t mask, bool genuineIntel);

KernelStatus queryCpuFeatures(CCpuidProbe& probe, KernelFeatureMaskState& state, uint64_t* mask);
KernelStatus queryLargestCacheSize(CCpuidProbe& probe, KernelCacheSizeState& state, int32_t* size);

// Largest cache for the copy and fill kernels, asked afresh on every call:
// on a "GenuineIntel" processor whose leaf 2 answers in one call, the size of
// the first leaf-2 descriptor of 512 KiB or more in the descriptor table's
// order; 0 when there is none. The second form asks the processor installed
// for the memory kernels (the real one unless a test installed another).
int32_t memoryKernelCacheSize(CCpuidProbe& probe);

// The instruction-set features the members of a CPU class use.
uint64_t kernelClassFeatures(int32_t index);

// The process-wide forms on the real processor.
KernelStatus getCpuFeatures(uint64_t* mask);
KernelStatus getLargestCacheSize(int32_t* size);

} // namespace zyn
