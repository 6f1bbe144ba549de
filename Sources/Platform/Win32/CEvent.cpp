/*
 * Wraps an auto-reset event that starts unset: a successful wait() consumes the signal, while a
 * timeout or a missing handle gives false.
 */
#include "Platform/CEvent.h"

#include <windows.h>

namespace zyn {

CEvent::CEvent() : m_handle(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CEvent::~CEvent()
{
    if (m_handle)
        CloseHandle(m_handle);
}

bool CEvent::set()
{
    return m_handle && SetEvent(m_handle);
}

bool CEvent::wait(uint32_t timeoutMs)
{
    return m_handle && WaitForSingleObject(m_handle, timeoutMs) == WAIT_OBJECT_0;
}

} // namespace zyn
