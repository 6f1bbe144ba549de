#pragma once

#include <cstdint>

namespace zyn {

// The procedure of the event bridges' window class: hands each bridge
// message to the bridge kept in the window's user data.
int64_t bridgeWindowProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

} // namespace zyn
