#include "Other/CParamInterfaceBaseConnector.h"

#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "Other/CParamInterfaceEndpoint.h"

namespace zyn {

void CParamInterfaceBaseConnector::setBaseObject(CParamInterfaceEndpoint* base)
{
    CCriticalSectionLock hold(m_lock);
    m_base = base;
}

void CParamInterfaceBaseConnector::resendMissed(int32_t clientId)
{
    CCriticalSectionLock hold(m_lock);
    if (m_base)
        m_base->resendMissed(clientId);
}

CError* CParamInterfaceBaseConnector::processClientData(CMemoryReader& message)
{
    CCriticalSectionLock hold(m_lock);
    if (!m_base)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CParamInterfaceBaseConnector_processClientData_NoBaseObject No base object "
                           "defined.");
    CParamInterfaceEndpoint& base = *m_base;
    CCriticalSectionLock holdBase(base.messageLock());
    // The base's reader lends the request's bytes; nested requests of the
    // same thread re-point it, so a command reads its payload before it
    // sends anything.
    CMemoryReader& reader = base.messageReader();
    reader = message;
    CString name;
    if (CError* error = reader.readString(name))
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = base.endpointObject()->runEvent(name))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
