#pragma once

#include <cstdint>

// Bytes taken from the heap through operator new since the program started.
uint64_t heapBytesTaken();
