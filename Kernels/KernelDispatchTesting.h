#pragma once

#include <cstdint>

namespace zyn {

class CCpuidProbe;

// Test seams; the library itself never calls them.

// Pins the CPU class of the dispatched operations. Only classes whose members
// are built are accepted. A spec record fits only the class that built it:
// build records after pinning the class.
bool setKernelDispatchIndexForTesting(int32_t index);

// Whether the members of a CPU class exist in this build.
bool isKernelClassBuilt(int32_t index);
// The class that runs for a class the dispatch rule chose: the chosen one when
// built, else the highest built class below it.
int32_t builtKernelClassFor(int32_t chosen);

// The processor the copy and fill kernels ask for the largest cache (the AVX
// class's ask it afresh instead of the answer kept for the process); null
// restores the real processor.
void setMemoryKernelCpuidProbeForTesting(CCpuidProbe* probe);

// Blocks the kernels have allocated for themselves so far.
int64_t kernelAllocationCountForTesting();

} // namespace zyn
