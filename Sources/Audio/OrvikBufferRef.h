#pragma once

#include <cstdint>

namespace zyn {

// Handle of a DSP context buffer: the slot index in bits 0-11 and a signed
// byte offset into the slot's block above them. -1 names no buffer.
using OrvikBufferRef = int32_t;

constexpr OrvikBufferRef kOrvikNoBuffer = -1;
constexpr int32_t kOrvikSlotBits = 12;
constexpr int32_t kOrvikSlotMask = 0xFFF;
// Byte offsets that the handle can carry: a signed 20-bit field.
constexpr int32_t kOrvikMaxByteOffset = (1 << 19) - 1;
constexpr int32_t kOrvikMinByteOffset = -(1 << 19);

inline int32_t orvikSlotOf(OrvikBufferRef ref)
{
    return ref & kOrvikSlotMask;
}

inline int32_t orvikByteOffsetOf(OrvikBufferRef ref)
{
    return ref >> kOrvikSlotBits; // arithmetic: the offset is signed
}

// The handle of the buffer that starts `doubles` further on (ref + n x 32768),
// or -1 when ref is -1 or the offset would leave the handle's range.
inline OrvikBufferRef orvikAdvance(OrvikBufferRef ref, int64_t doubles)
{
    if (ref == kOrvikNoBuffer || doubles > kOrvikMaxByteOffset || doubles < kOrvikMinByteOffset)
        return kOrvikNoBuffer;
    const int64_t offset = int64_t(orvikByteOffsetOf(ref)) + doubles * 8;
    if (offset > kOrvikMaxByteOffset || offset < kOrvikMinByteOffset)
        return kOrvikNoBuffer;
    return OrvikBufferRef(uint32_t(offset) << kOrvikSlotBits | uint32_t(orvikSlotOf(ref)));
}

} // namespace zyn
