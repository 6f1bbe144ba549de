#pragma once

#include <cstdint>

namespace zyn {

// Result of every transform-kernel operation. Negative values are errors (the
// operation wrote nothing); positive values are warnings on a valid result.
using KernelStatus = int32_t;

enum : KernelStatus
{
    kernelOk = 0,
    kernelErrLength = -6,
    kernelErrNullPointer = -8,
    kernelErrNoMemory = -9,
    kernelErrOrder = -15,
    kernelErrFlag = -16,
    kernelErrSpec = -17,
    kernelWarnNotGenuineIntel = 20,
    kernelWarnCpuUnsupported = 36,
    kernelWarnNoCacheSize = 37,
};

} // namespace zyn
