#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Other/CInterfaceMessagePool.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zyn {

class CMemoryBlock;
class CObjectEventBridge;
class CParamInterfaceEndpoint;

// The editor side's end of the channel: sends requests to the base and
// queues the base's messages, which it runs on the client object on the
// thread that owns the editor tree (the thread bound to "ui").
//
// Real time: a message from another thread (the audio thread) moves into a
// queue entry prepared when the connector registered and wakes the owner
// thread through a standing event of its event bridge, posted at most once
// per drain; neither allocates nor waits on a lock that a drain holds.
class CParamInterfaceClientConnector : public CObject
{
public:
    // Queue entries prepared at registration.
    static constexpr int32_t kQueueBlocks = 128;

    CParamInterfaceClientConnector();
    ~CParamInterfaceClientConnector() override;

    // Listens to its own "process-base-data-proxy" with "process-base-data"
    // and prepares the wake-up of its owner thread.
    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // The client object whose commands run the base's messages (null
    // clears); the result is the client id.
    int32_t setClientObject(CParamInterfaceEndpoint* client);
    int32_t clientId() const { return m_clientId; }

    // Queues a message of the base and has it run on the owner thread: at
    // once when posted there outside a request and not deferred, when the
    // owner thread's current request returns, or from the event queue of
    // the owner thread. The block is left empty.
    void postBaseData(CMemoryBlock& message, bool deferred = false);
    // The same with a copy of the bytes (a broadcast to several clients);
    // the block stays as it is.
    void postBaseDataCopy(const CMemoryBlock& message, bool deferred = false);

    // "process-base-data": runs every queued message, in order of arrival.
    ZYN_MUST_CHECK virtual CError* onProcessBaseData();
    // Runs one request on the base before returning: 1 when it was handled
    // without error, 0 otherwise. The block is unchanged.
    virtual int sendToBase(CMemoryBlock& message) = 0;

    static void registerHandlers(CClassInfo& info);

    // Messages waiting to run.
    int32_t queuedCount();

    // Threads posting right now; the base connector counts them while it
    // posts outside its client-map lock, and leaving waits for them.
    void addSender() { m_senders.fetch_add(1, std::memory_order_acq_rel); }
    void removeSender() { m_senders.fetch_sub(1, std::memory_order_acq_rel); }

protected:
    void setClientId(int32_t id) { m_clientId = id; }
    // Spare queue entries, filled when the connector registers.
    CInterfaceMessagePool& entryPool() { return m_entries; }
    // Brackets a request sent on the owner thread: messages for this client
    // posted meanwhile run when the outermost request returns, after the
    // base has left its locks.
    void beginRequest();
    void endRequest();
    // Until no other thread is posting to this connector.
    void waitForSenders();

private:
    using CQueue = CArray<CMemoryBlock*>;

    void enqueue(CMemoryBlock* entry, bool deferred);
    // Runs the drain on the owner thread through the connector's own event.
    void raiseDrain();
    void releaseEntries(CQueue& queue, int32_t from);
    CQueue* takeFreeQueue();

    int32_t m_clientId = -1;
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CParamInterfaceEndpoint* m_client = nullptr;
    CCriticalSection m_queueLock{CCriticalSection::kDefaultSpinCount};
    CQueue* m_pending;
    bool m_drainPosted = false;
    // Queues of finished drains, kept for the next ones (owner thread only).
    CArray<CQueue*> m_freeQueues;
    CInterfaceMessagePool m_entries{kQueueBlocks};

    uint32_t m_ownerThread = 0;
    CObjectEventBridge* m_bridge = nullptr;
    int32_t m_standingEvent = -1;
    // Requests in progress on the owner thread.
    int32_t m_requestDepth = 0;
    std::atomic<int32_t> m_senders{0};
};

} // namespace zyn
