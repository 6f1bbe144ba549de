#pragma once

#include <cassert>

// Preconditions of the unchecked kernels (sizes, alignment, table ends),
// checked at their entries in debug builds only: release builds pay nothing.
#define ZYN_KERNEL_ASSERT(condition) assert(condition)
