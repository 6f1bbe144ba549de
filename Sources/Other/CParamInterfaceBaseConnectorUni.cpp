#include "Other/CParamInterfaceBaseConnectorUni.h"

#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CString.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "Other/CParamInterfaceIds.h"

namespace zyn {

CError* CParamInterfaceBaseConnectorUni::registerClient(CParamInterfaceClientConnectorUni* client, int32_t& clientId)
{
    {
        CCriticalSectionLock hold(m_clientLock);
        if (m_lastClientId >= CParamInterfaceIds::kMaxClientId)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CParamInterfaceBaseConnectorUni_registerClient_NoClientId No client id left "
                               "(last %1).",
                               CString::fromInt(m_lastClientId));
        clientId = ++m_lastClientId;
        m_clients.findOrInsert(clientId)->value = client;
    }
    messagePool().grow(kPoolBlocksPerClient);
    return nullptr;
}

void CParamInterfaceBaseConnectorUni::unregisterClient(int32_t clientId)
{
    CCriticalSectionLock hold(m_clientLock);
    m_clients.erase(clientId);
}

int32_t CParamInterfaceBaseConnectorUni::clientCount()
{
    CCriticalSectionLock hold(m_clientLock);
    return m_clients.count();
}

void CParamInterfaceBaseConnectorUni::sendToClient(int32_t clientId, CMemoryBlock& message, bool deferred)
{
    // Up to eight editors without touching the heap.
    CArray<CParamInterfaceClientConnectorUni*, 8 * sizeof(void*)> targets;
    {
        CCriticalSectionLock hold(m_clientLock);
        if (clientId == -1) {
            for (auto* node = m_clients.begin(); node; node = m_clients.next(node))
                targets.add(node->value);
        } else if (auto* node = m_clients.find(clientId)) {
            targets.add(node->value);
        }
        // A connector that leaves meanwhile waits for these posts to end.
        for (CParamInterfaceClientConnectorUni* target : targets)
            target->addSender();
    }
    const int32_t n = targets.count();
    for (int32_t i = 0; i < n; ++i) {
        if (i + 1 < n)
            targets[i]->postBaseDataCopy(message, deferred);
        else
            targets[i]->postBaseData(message, deferred);
        targets[i]->removeSender();
    }
}

} // namespace zyn
