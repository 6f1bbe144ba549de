#pragma once

#include <cstdint>

namespace zyn {

// A window procedure: window, message, the two message parameters; the
// message result. On x64 Windows this is the system's own procedure type.
using CWindowProc = int64_t (*)(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

} // namespace zyn
