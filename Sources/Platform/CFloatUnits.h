#pragma once

#include <cstdint>

namespace zyn {

// The control registers of both floating-point units of x86-64 as the
// processor holds them: the SSE unit's MXCSR and the x87 control word. The
// runtime's encoding (CFloatControl) reads the exception masks of MXCSR
// alone, so a word read there and written back can change the x87 unit;
// these are what a caller had, bit for bit, to be given back exactly.
class CFloatUnits
{
public:
    // MXCSR: the sticky exception flags, the exception masks, rounding.
    static constexpr uint32_t kMxcsrFlags = 0x003F;
    static constexpr uint32_t kMxcsrMasks = 0x1F80;
    static constexpr uint32_t kMxcsrRounding = 0x6000;
    // The x87 control word: the exception masks, rounding.
    static constexpr uint16_t kX87Masks = 0x003F;
    static constexpr uint16_t kX87Rounding = 0x0C00;

    constexpr CFloatUnits(uint32_t mxcsr, uint16_t x87) : m_mxcsr(mxcsr), m_x87(x87) {}

    // What the processor holds now.
    static CFloatUnits current();

    uint32_t mxcsr() const { return m_mxcsr; }
    uint16_t x87() const { return m_x87; }

    // Every exception masked and rounding to nearest in both units; the
    // other modes (flush-to-zero, denormals-are-zero, the x87 precision and
    // infinity bits) as they are here.
    constexpr CFloatUnits guarded() const
    {
        return CFloatUnits((m_mxcsr | kMxcsrMasks) & ~kMxcsrRounding, uint16_t((m_x87 | kX87Masks) & ~kX87Rounding));
    }
    // Equal but for MXCSR's exception flags, which record what the work
    // raised rather than a mode.
    constexpr bool sameModes(const CFloatUnits& other) const
    {
        return ((m_mxcsr ^ other.m_mxcsr) & ~kMxcsrFlags) == 0 && m_x87 == other.m_x87;
    }

    // Writes the modes into each register that holds others; MXCSR's
    // exception flags stay as the processor has them, and the x87 unit's
    // pending flags are cleared before it takes a word (one that unmasks a
    // pending exception would fault on its next instruction).
    void load() const;

private:
    uint32_t m_mxcsr;
    uint16_t m_x87;
};

} // namespace zyn
