#pragma once

#include "Platform/CFloatUnits.h"

#include <cstdint>

namespace zyn {

// Holds both floating-point units at all exceptions masked and
// round-to-nearest for its scope, and gives the caller both its registers
// back afterwards, bit for bit (but for the exception flags the work
// raised). Every entry from the host and every window procedure runs under
// one. When the caller's modes are already right, neither register is
// written on entry nor on exit.
class CFloatControlGuard
{
public:
    // The guarded modes in the runtime's encoding (CFloatControl).
    static constexpr uint32_t kValue = 0x0008001F;
    static constexpr uint32_t kMask = 0x0008031F;

    // Inline: every host entry, a process call among them, pays it.
    CFloatControlGuard() : m_caller(CFloatUnits::current()), m_changed(false)
    {
        // Both units, whatever the runtime's word shows: a caller may have
        // changed either one alone.
        const CFloatUnits guarded = m_caller.guarded();
        m_changed = !guarded.sameModes(m_caller);
        if (m_changed)
            guarded.load();
    }
    ~CFloatControlGuard()
    {
        if (m_changed)
            m_caller.load();
    }
    CFloatControlGuard(const CFloatControlGuard&) = delete;
    CFloatControlGuard& operator=(const CFloatControlGuard&) = delete;

private:
    CFloatUnits m_caller;
    bool m_changed;
};

} // namespace zyn
