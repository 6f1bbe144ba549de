#include "Platform/CFloatControlGuard.h"

namespace zyn {

CFloatControlGuard::CFloatControlGuard() : m_caller(CFloatUnits::current()), m_changed(false)
{
    // Both units, whatever the runtime's word shows: a caller may have
    // changed either one alone.
    const CFloatUnits guarded = m_caller.guarded();
    m_changed = !guarded.sameModes(m_caller);
    if (m_changed)
        guarded.load();
}

CFloatControlGuard::~CFloatControlGuard()
{
    if (m_changed)
        m_caller.load();
}

} // namespace zyn
