#include "Platform/CFloatControlGuard.h"

#include "Platform/CFloatControl.h"

namespace zyn {

CFloatControlGuard::CFloatControlGuard()
    : m_callerWord(CFloatControl::get()), m_changed((m_callerWord & kMask) != kValue)
{
    if (m_changed)
        CFloatControl::set(kValue, kMask);
}

CFloatControlGuard::~CFloatControlGuard()
{
    if (m_changed)
        CFloatControl::set(m_callerWord, kMask);
}

} // namespace zyn
