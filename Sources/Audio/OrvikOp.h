#pragma once

#include <cstdint>

namespace zyn {

struct OrvikPrimitiveDesc;

// One submitted operation, filled by COrvikContext::submit (or by its user,
// for submitPrepared) and handed to the primitive's function. bytes[i] is what remains of buffer i's block from its
// data address on, so that a primitive never reaches past a block.
struct OrvikOp
{
    static constexpr int32_t kMaxBuffers = 5;

    const OrvikPrimitiveDesc* descriptor = nullptr;
    int32_t count = 0;
    double scalar = 0.0;
    int32_t slot[kMaxBuffers] = {};
    double* data[kMaxBuffers] = {};
    int64_t bytes[kMaxBuffers] = {};
    OrvikOp* next = nullptr;

    // For records prepared by their user (COrvikContext::submitPrepared):
    // buffer i at a resolved address, with the bytes that remain of its block
    // from there.
    void setBuffer(int32_t i, double* address, int64_t remaining)
    {
        data[i] = address;
        bytes[i] = remaining;
    }

    // Buffer i holds at least n doubles from its data address on.
    bool holds(int32_t i, int64_t n) const { return n <= 0 || (n <= (int64_t(1) << 40) && bytes[i] >= n * 8); }
};

} // namespace zyn
