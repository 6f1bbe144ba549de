#pragma once

#include <cstdint>

namespace zyn {

struct OrvikOp;

// The constant description of one vector primitive. The function returns
// false, and computes nothing, when the record's buffers are too small for
// what the count and scalar ask of them.
struct OrvikPrimitiveDesc
{
    bool (*function)(const OrvikOp& op);
    uint32_t bufferCount; // 1 to 5
    uint32_t writtenMask; // bit i set: buffer i is written
    const char* name;
};

} // namespace zyn
