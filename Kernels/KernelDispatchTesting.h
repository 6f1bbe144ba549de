#pragma once

#include <cstdint>

namespace zyn {

// Test seam: pins the CPU class of the dispatched operations. Only classes
// whose members are built are accepted; the library itself never calls it.
bool setKernelDispatchIndexForTesting(int32_t index);

// Highest CPU class whose members exist in this build.
constexpr int32_t kHighestBuiltKernelClass = 1;

} // namespace zyn
