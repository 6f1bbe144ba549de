#pragma once

#include "Core/MustCheck.h"
#include "Other/CParamInterfaceBaseConnector.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CParamInterfaceClientConnectorUni;

// The element "other:param-interface-base-connector-uni": the base connector
// of the in-process pair. Numbers the client connectors that register 0, 1,
// 2 ... (never reused while it lives) and posts messages into their queues.
//
// Real time: a sender finds its clients in a fixed table of slots without a
// lock; a client that leaves empties its slot and waits until no sender
// still posts to it.
class CParamInterfaceBaseConnectorUni : public CParamInterfaceBaseConnector
{
public:
    // Clients registered at once (editors of one instance open together).
    static constexpr int32_t kMaxClients = 16;

    CParamInterfaceBaseConnectorUni() = default;
    ~CParamInterfaceBaseConnectorUni() override = default;

    // Gives the connector the next client id; refused once the ids are used
    // up (an id above CParamInterfaceIds::kMaxClientId would not survive in
    // the ids the client forms) or every slot is taken.
    ZYN_MUST_CHECK CError* registerClient(CParamInterfaceClientConnectorUni* client, int32_t& clientId);
    // Returns once no thread posts to that client any more.
    void unregisterClient(int32_t clientId);

    // -1: every client in ascending id order, copies for all but the last,
    // which receives the caller's message itself. A client command that
    // runs meanwhile may open or close editors: each client is held only
    // while its own message is posted.
    void sendToClient(int32_t clientId, CMemoryBlock& message, bool deferred = false) override;
    // No client of that id: nothing to miss, true.
    bool trySendToClient(int32_t clientId, CMemoryBlock& message) override;
    void resendLater(int32_t clientId) override;
    bool runsOnClientThread(int32_t clientId) const override;

    int32_t clientCount() const;

private:
    struct CSlot
    {
        std::atomic<CParamInterfaceClientConnectorUni*> client{nullptr};
        std::atomic<int32_t> id{-1};
        // The thread that runs the client's messages.
        std::atomic<uint32_t> thread{0};
        // Senders that may be posting to the client right now.
        std::atomic<int32_t> senders{0};
    };

    // The slot of a registered id, or null.
    CSlot* findSlot(int32_t clientId);
    // Runs use on the slot's client while it is still the one of that id.
    template <typename Use>
    void withClient(CSlot& slot, int32_t clientId, Use use);

    // Held by registration and leaving only, never by a sender.
    CCriticalSection m_registrationLock{CCriticalSection::kDefaultSpinCount};
    int32_t m_lastClientId = -1;
    CSlot m_slots[kMaxClients];
};

} // namespace zyn
