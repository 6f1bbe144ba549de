#pragma once

#include "Core/CIntMap.h"
#include "Core/MustCheck.h"
#include "Other/CParamInterfaceBaseConnector.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CParamInterfaceClientConnectorUni;

// The element "other:param-interface-base-connector-uni": the base connector
// of the in-process pair. Numbers the client connectors that register 0, 1,
// 2 ... (never reused while it lives) and posts messages into their queues.
class CParamInterfaceBaseConnectorUni : public CParamInterfaceBaseConnector
{
public:
    CParamInterfaceBaseConnectorUni() = default;
    ~CParamInterfaceBaseConnectorUni() override = default;

    // Gives the connector the next client id; refused once the ids are used
    // up (an id above CParamInterfaceIds::kMaxClientId would not survive in
    // the ids the client forms).
    ZYN_MUST_CHECK CError* registerClient(CParamInterfaceClientConnectorUni* client, int32_t& clientId);
    void unregisterClient(int32_t clientId);

    // The targets are taken under the client-map lock and posted to after it
    // is left, so a client command that runs meanwhile and takes other locks
    // never waits on a thread that waits for the map. -1: every client in
    // ascending id order, copies for all but the last, which receives the
    // caller's message itself.
    void sendToClient(int32_t clientId, CMemoryBlock& message, bool deferred = false) override;

    int32_t clientCount();

private:
    CCriticalSection m_clientLock{CCriticalSection::kDefaultSpinCount};
    int32_t m_lastClientId = -1;
    CIntMap<CParamInterfaceClientConnectorUni*> m_clients;
};

} // namespace zyn
