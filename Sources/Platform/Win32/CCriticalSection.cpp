#include "Platform/CCriticalSection.h"

#include <windows.h>

namespace zyn {

static_assert(sizeof(CRITICAL_SECTION) <= 64);

static CRITICAL_SECTION* sectionOf(unsigned char* storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

CCriticalSection::CCriticalSection(uint32_t spinCount) : m_spinCount(spinCount)
{
    // Without the debug record the system would otherwise take from the
    // process heap: locks in static storage are never deleted (they must
    // outlive the module's static clean-up), and their records would stay
    // behind at every unload of the module.
    InitializeCriticalSectionEx(sectionOf(m_storage), spinCount, CRITICAL_SECTION_NO_DEBUG_INFO);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(sectionOf(m_storage));
}

void CCriticalSection::enter()
{
    EnterCriticalSection(sectionOf(m_storage));
}

bool CCriticalSection::tryEnter()
{
    return TryEnterCriticalSection(sectionOf(m_storage)) != FALSE;
}

void CCriticalSection::leave()
{
    LeaveCriticalSection(sectionOf(m_storage));
}

} // namespace zyn
