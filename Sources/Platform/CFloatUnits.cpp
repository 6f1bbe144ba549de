/*
 * Reads the SSE and x87 control registers with inline assembly, and writes back only a register
 * whose modes differ from the stored ones.
 */
#include "Platform/CFloatUnits.h"

namespace zyn {

namespace {

uint32_t storeMxcsr()
{
    uint32_t v;
    __asm__ volatile("stmxcsr %0" : "=m"(v));
    return v;
}

uint16_t storeX87Control()
{
    uint16_t v;
    __asm__ volatile("fnstcw %0" : "=m"(v));
    return v;
}

} // namespace

CFloatUnits CFloatUnits::current()
{
    return CFloatUnits(storeMxcsr(), storeX87Control());
}

void CFloatUnits::load() const
{
    const CFloatUnits now = current();
    if (((now.m_mxcsr ^ m_mxcsr) & ~kMxcsrFlags) != 0) {
        // With 0x1F80 stored and 0x3FA0 current, 0x1FA0 is written: the stored rounding with the
        // current inexact flag.
        const uint32_t mxcsr = (m_mxcsr & ~kMxcsrFlags) | (now.m_mxcsr & kMxcsrFlags);
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    }
    if (now.m_x87 != m_x87)
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(m_x87));
}

} // namespace zyn
