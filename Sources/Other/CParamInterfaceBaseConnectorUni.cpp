/*
 * Carries messages from an instance's audio side to the queues of its in-process client connectors
 * through a fixed table of slots. Registration and leaving edit the table under
 * m_registrationLock, while the sending methods find a slot by id and reach its client inside
 * withClient, without that lock. In each slot the client pointer tells whether it is taken, the id
 * tells for whom, and the sender count holds back a client that leaves.
 */
#include "Other/CParamInterfaceBaseConnectorUni.h"

#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CString.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "Other/CParamInterfaceIds.h"
#include "Platform/CThread.h"

#include <thread>

namespace zyn {

CError* CParamInterfaceBaseConnectorUni::registerClient(CParamInterfaceClientConnectorUni* client, int32_t& clientId)
{
    {
        CCriticalSectionLock hold(m_registrationLock);
        if (m_lastClientId >= CParamInterfaceIds::kMaxClientId)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CParamInterfaceBaseConnectorUni_registerClient_NoClientId No client id left "
                               "(last %1).",
                               CString::fromInt(m_lastClientId));
        CSlot* free = nullptr;
        for (CSlot& slot : m_slots) {
            if (!slot.client.load()) {
                free = &slot;
                break;
            }
        }
        if (!free)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CParamInterfaceBaseConnectorUni_registerClient_NoSlot Too many editors of "
                               "this instance are open (%1).",
                               CString::fromInt(kMaxClients));
        clientId = ++m_lastClientId;
        free->id.store(clientId);
        free->thread.store(client->ownerThread());
        // Stored last: a sender that sees the client also sees its id and thread, and until then
        // it takes the slot for empty.
        free->client.store(client);
    }
    messagePool().grow(kPoolBlocksPerClient);
    return nullptr;
}

void CParamInterfaceBaseConnectorUni::unregisterClient(int32_t clientId)
{
    CCriticalSectionLock hold(m_registrationLock);
    for (CSlot& slot : m_slots) {
        if (slot.id.load() != clientId || !slot.client.load())
            continue;
        // Cleared before the wait, so late senders read null and the count can fall to zero. The
        // lock stays held until the id is -1, which keeps a new client out of the slot meanwhile.
        slot.client.store(nullptr);
        // A sender that found the client before it left finishes its post;
        // one that comes later finds the slot empty.
        while (slot.senders.load() > 0)
            std::this_thread::yield();
        slot.id.store(-1);
        return;
    }
}

int32_t CParamInterfaceBaseConnectorUni::clientCount() const
{
    int32_t count = 0;
    for (const CSlot& slot : m_slots)
        count += slot.client.load() ? 1 : 0;
    return count;
}

CParamInterfaceBaseConnectorUni::CSlot* CParamInterfaceBaseConnectorUni::findSlot(int32_t clientId)
{
    // Free slots hold -1.
    if (clientId < 0)
        return nullptr;
    for (CSlot& slot : m_slots)
        if (slot.id.load() == clientId)
            return &slot;
    return nullptr;
}

template <typename Use>
void CParamInterfaceBaseConnectorUni::withClient(CSlot& slot, int32_t clientId, Use use)
{
    // Counted before the client is read, so that a client leaving meanwhile
    // either is not seen or waits for this use (both sequentially
    // consistent).
    slot.senders.fetch_add(1);
    CParamInterfaceClientConnectorUni* client = slot.client.load();
    // The slot may have changed hands since the lookup: if it was found for id 3 and client 4 has
    // since moved in, the ids differ and nothing is posted.
    if (client && slot.id.load() == clientId)
        use(*client);
    slot.senders.fetch_sub(1);
}

bool CParamInterfaceBaseConnectorUni::trySendToClient(int32_t clientId, CMemoryBlock& message)
{
    // Stays true when the client is missing or has just left, so the caller does not ask for a
    // resend to nobody; false comes only from a client without a spare entry.
    bool posted = true;
    if (CSlot* slot = findSlot(clientId))
        withClient(*slot, clientId,
                   [&](CParamInterfaceClientConnectorUni& client) { posted = client.tryPostBaseData(message); });
    return posted;
}

void CParamInterfaceBaseConnectorUni::resendLater(int32_t clientId)
{
    if (CSlot* slot = findSlot(clientId))
        withClient(*slot, clientId, [](CParamInterfaceClientConnectorUni& client) { client.wantResend(); });
}

bool CParamInterfaceBaseConnectorUni::runsOnClientThread(int32_t clientId) const
{
    // The sign test keeps -1 from matching a free slot, which may still hold the thread of its
    // last client.
    for (const CSlot& slot : m_slots)
        if (clientId >= 0 && slot.id.load() == clientId)
            return slot.thread.load() == CThread::currentId();
    return false;
}

void CParamInterfaceBaseConnectorUni::sendToClient(int32_t clientId, CMemoryBlock& message, bool deferred)
{
    if (clientId != -1) {
        if (CSlot* slot = findSlot(clientId))
            withClient(*slot, clientId,
                       [&](CParamInterfaceClientConnectorUni& client) { client.postBaseData(message, deferred); });
        return;
    }
    // Every client, in ascending id order: the slots are taken in any order
    // as editors open and close.
    int32_t ids[kMaxClients];
    CSlot* slots[kMaxClients];
    int32_t n = 0;
    for (CSlot& slot : m_slots) {
        const int32_t id = slot.id.load();
        if (id < 0 || !slot.client.load())
            continue;
        int32_t at = n++;
        // Insertion sort: slots with ids 5, 2, 4 give 5, then 2 5, then 2 4 5.
        for (; at > 0 && ids[at - 1] > id; --at) {
            ids[at] = ids[at - 1];
            slots[at] = slots[at - 1];
        }
        ids[at] = id;
        slots[at] = &slot;
    }
    for (int32_t i = 0; i < n; ++i) {
        // postBaseData empties the block, so it must come last: for ids 2, 4, 5 the first two get
        // copies and 5 the original.
        const bool copy = i + 1 < n;
        withClient(*slots[i], ids[i], [&](CParamInterfaceClientConnectorUni& client) {
            if (copy)
                client.postBaseDataCopy(message, deferred);
            else
                client.postBaseData(message, deferred);
        });
    }
}

} // namespace zyn
