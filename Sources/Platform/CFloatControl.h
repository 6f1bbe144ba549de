#pragma once

#include <cstdint>

namespace zyn {

// The floating-point control word in the C runtime's control-word encoding
// (the one of _controlfp), on every system. A set exception-mask bit masks
// that exception.
class CFloatControl
{
public:
    static constexpr uint32_t kEmInexact = 0x00000001;
    static constexpr uint32_t kEmUnderflow = 0x00000002;
    static constexpr uint32_t kEmOverflow = 0x00000004;
    static constexpr uint32_t kEmZeroDivide = 0x00000008;
    static constexpr uint32_t kEmInvalid = 0x00000010;
    static constexpr uint32_t kEmDenormal = 0x00080000;
    static constexpr uint32_t kMaskEm = 0x0008001F;

    static constexpr uint32_t kRcNear = 0x00000000;
    static constexpr uint32_t kRcDown = 0x00000100;
    static constexpr uint32_t kRcUp = 0x00000200;
    static constexpr uint32_t kRcChop = 0x00000300;
    static constexpr uint32_t kMaskRc = 0x00000300;

    // x87 only; the Windows x64 runtime ignores these.
    static constexpr uint32_t kPc64 = 0x00000000;
    static constexpr uint32_t kPc53 = 0x00010000;
    static constexpr uint32_t kPc24 = 0x00020000;
    static constexpr uint32_t kMaskPc = 0x00030000;
    static constexpr uint32_t kIcAffine = 0x00040000;
    static constexpr uint32_t kMaskIc = 0x00040000;

    static constexpr uint32_t kDnSave = 0x00000000;
    static constexpr uint32_t kDnFlush = 0x01000000; // operands and results
    static constexpr uint32_t kDnFlushOperandsSaveResults = 0x02000000;
    static constexpr uint32_t kDnSaveOperandsFlushResults = 0x03000000;
    static constexpr uint32_t kMaskDn = 0x03000000;

    static uint32_t get();
    // Replaces the bits under mask by those of value; returns the old word.
    static uint32_t set(uint32_t value, uint32_t mask);
};

} // namespace zyn
