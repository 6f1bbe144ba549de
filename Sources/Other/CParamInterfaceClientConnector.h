#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Other/CInterfaceMessagePool.h"
#include "Other/CInterfaceMessageQueue.h"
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
// queue entry made ahead, joins a lock-free queue and signals the standing
// event of the owner thread's event bridge, which the bridge's timer
// delivers on the owner thread. The posting thread neither allocates, nor
// takes a lock, nor posts a window message.
//
// The entries are bounded. A sender that must not allocate is refused once
// every entry waits in the queue (an owner thread that stopped draining);
// it has the base send the client what it missed, whole, once the queue has
// run (wantResend). Any other sender gets an entry made for its message.
class CParamInterfaceClientConnector : public CObject
{
public:
    // Queue entries made when the connector registers, and never more
    // (about 280 KB). Drained every tick of the event bridge (10 ms), they
    // hold 25600 messages a second, seven times what a host sends that sets
    // every host parameter in every block of 512 frames at 48 kHz: only an
    // owner thread that stalls makes senders coalesce.
    static constexpr int32_t kQueueBlocks = 256;

    CParamInterfaceClientConnector() = default;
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
    // owner thread's current request returns, or at the owner thread's next
    // message or event-bridge tick. The block is left empty. When no entry
    // is spare, one is made for the message.
    void postBaseData(CMemoryBlock& message, bool deferred = false);
    // The same with a copy of the bytes (a broadcast to several clients);
    // the block stays as it is.
    void postBaseDataCopy(const CMemoryBlock& message, bool deferred = false);
    // The same, deferred, for a sender that must not allocate: false, and
    // the block unchanged, when no entry is spare (on the owner thread, which
    // may allocate, never).
    bool tryPostBaseData(CMemoryBlock& message);
    // A message for this client found no room: once its queue has run, the
    // drain asks the base to send again what the client missed. From any
    // thread, without allocating.
    void wantResend();
    // The thread that runs the messages.
    uint32_t ownerThread() const { return m_ownerThread; }

    // "process-base-data": runs every queued message, in order of arrival.
    ZYN_MUST_CHECK virtual CError* onProcessBaseData();
    // Runs one request on the base before returning: 1 when it was handled
    // without error, 0 otherwise. The block is unchanged.
    virtual int sendToBase(CMemoryBlock& message) = 0;

    static void registerHandlers(CClassInfo& info);

    // Messages waiting to run.
    int32_t queuedCount() const { return m_pending.count(); }
    // Entries made ahead for the queue.
    const CInterfaceMessagePool& entries() const { return m_entries; }

protected:
    void setClientId(int32_t id) { m_clientId = id; }
    // Spare queue entries, filled when the connector registers.
    CInterfaceMessagePool& entryPool() { return m_entries; }
    // Brackets a request sent on the owner thread: messages for this client
    // posted meanwhile run when the outermost request returns, after the
    // base has left its locks.
    void beginRequest();
    void endRequest();
    // Has the base send again what this client missed; a transport without
    // a base to ask does nothing.
    virtual void requestResend() {}

private:
    // A spare entry, else one made for a single message when the caller may
    // allocate, else null.
    CInterfaceMessagePool::CNode* takeEntry(bool mayAllocate);
    // Moves the message into the entry and queues it.
    void queueMessage(CInterfaceMessagePool::CNode* entry, CMemoryBlock& message, bool deferred);
    void enqueue(CInterfaceMessagePool::CNode* entry, bool deferred);
    // Runs the drain on the owner thread through the connector's own event.
    void raiseDrain();
    // Has the owner thread drain soon, from any thread.
    void signalOwner();
    void releaseEntries(CInterfaceMessagePool::CNode* first);
    // Runs the taken messages in order, each entry given back once its
    // message has run; the first error ends the run and drops the rest.
    ZYN_MUST_CHECK CError* runMessages();

    int32_t m_clientId = -1;
    CCriticalSection m_lock{CCriticalSection::kDefaultSpinCount};
    CParamInterfaceEndpoint* m_client = nullptr;
    CInterfaceMessagePool m_entries{kQueueBlocks};
    CInterfaceMessageQueue m_pending;
    // The taken messages not yet run, oldest first (owner thread only).
    CInterfaceMessagePool::CNode* m_running = nullptr;
    std::atomic<bool> m_resendWanted{false};

    uint32_t m_ownerThread = 0;
    CObjectEventBridge* m_bridge = nullptr;
    int32_t m_standingEvent = -1;
    // Requests in progress on the owner thread.
    int32_t m_requestDepth = 0;
};

} // namespace zyn
