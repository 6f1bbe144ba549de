#include "Other/CParamInterfaceClientConnector.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CString.h"
#include "Other/CParamInterfaceEndpoint.h"
#include "Platform/CThread.h"

#include <cstring>
#include <thread>

namespace zyn {

namespace {

const char* const kProxyEvent = "process-base-data-proxy";
const char* const kDrainCommand = "process-base-data";

} // namespace

CParamInterfaceClientConnector::CParamInterfaceClientConnector() : m_pending(new CQueue())
{
    m_pending->reserve(kQueueBlocks);
}

CParamInterfaceClientConnector::~CParamInterfaceClientConnector()
{
    releaseEntries(*m_pending, 0);
    delete m_pending;
    for (CQueue* queue : m_freeQueues)
        delete queue;
}

CError* CParamInterfaceClientConnector::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    listenObject(getFullName(), kProxyEvent, kDrainCommand);
    // The thread bound to the nearest owner ("ui") runs the messages; a tree
    // without one is run by the thread that builds it.
    uint32_t ownerThread = 0;
    CObjectEventBridge* bridge = nullptr;
    if (findThreadOwner(ownerThread, bridge)) {
        m_ownerThread = ownerThread;
        m_bridge = bridge;
    } else {
        m_ownerThread = CThread::currentId();
    }
    if (m_bridge) {
        // What the notify server would post for this listener; made once, so
        // that waking the owner thread later allocates nothing.
        CAttrMap attrs;
        attrs.setText("sender", getFullName());
        attrs.setText("event-name", kProxyEvent);
        attrs.setText("listener", getFullName());
        attrs.setInt("listener-id", getListenerId());
        attrs.setText("listener-proc", kDrainCommand);
        m_standingEvent = m_bridge->addStandingEvent(attrs);
    }
    return nullptr;
}

void CParamInterfaceClientConnector::deinit()
{
    if (m_bridge && m_standingEvent >= 0)
        m_bridge->removeStandingEvent(m_standingEvent);
    m_standingEvent = -1;
    m_bridge = nullptr;
    CObject::deinit();
}

void CParamInterfaceClientConnector::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler(kDrainCommand, ZYN_EVENT_THUNK(CParamInterfaceClientConnector, onProcessBaseData));
}

int32_t CParamInterfaceClientConnector::setClientObject(CParamInterfaceEndpoint* client)
{
    CCriticalSectionLock hold(m_lock);
    m_client = client;
    return m_clientId;
}

int32_t CParamInterfaceClientConnector::queuedCount()
{
    CCriticalSectionLock hold(m_queueLock);
    return m_pending->count();
}

void CParamInterfaceClientConnector::postBaseData(CMemoryBlock& message, bool deferred)
{
    CMemoryBlock* entry = m_entries.take();
    // The message's storage moves into the entry; the caller's block gets
    // the entry's spare storage back, empty.
    entry->swap(message);
    message.resize(0);
    enqueue(entry, deferred);
}

void CParamInterfaceClientConnector::postBaseDataCopy(const CMemoryBlock& message, bool deferred)
{
    CMemoryBlock* entry = m_entries.take();
    entry->resize(message.size());
    if (message.size() > 0)
        std::memcpy(entry->data(), message.data(), size_t(message.size()));
    enqueue(entry, deferred);
}

void CParamInterfaceClientConnector::enqueue(CMemoryBlock* entry, bool deferred)
{
    const bool onOwner = CThread::currentId() == m_ownerThread;
    // On the owner thread inside a request the request's end runs the queue.
    const bool runAtRequestEnd = onOwner && m_requestDepth > 0;
    const bool runNow = onOwner && !runAtRequestEnd && !deferred;
    bool wake = false;
    {
        CCriticalSectionLock hold(m_queueLock);
        m_pending->add(entry);
        if (!runNow && !runAtRequestEnd && !m_drainPosted && m_standingEvent >= 0) {
            m_drainPosted = true;
            wake = true;
        }
    }
    if (runNow) {
        raiseDrain();
    } else if (wake) {
        if (CError* error = m_bridge->postStandingEvent(m_standingEvent)) {
            {
                CCriticalSectionLock hold(m_queueLock);
                m_drainPosted = false;
            }
            CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
        }
    }
}

void CParamInterfaceClientConnector::raiseDrain()
{
    // Without a thread owner the notify server delivers nothing: run the
    // queue here, on the thread that counts as the owner.
    uint32_t ownerThread = 0;
    CObjectEventBridge* bridge = nullptr;
    CError* error = findThreadOwner(ownerThread, bridge) ? sendEvent(kProxyEvent) : onProcessBaseData();
    if (error)
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
}

void CParamInterfaceClientConnector::beginRequest()
{
    if (CThread::currentId() == m_ownerThread)
        ++m_requestDepth;
}

void CParamInterfaceClientConnector::endRequest()
{
    if (CThread::currentId() != m_ownerThread || m_requestDepth == 0)
        return;
    if (--m_requestDepth > 0)
        return;
    bool waiting;
    {
        CCriticalSectionLock hold(m_queueLock);
        waiting = !m_pending->isEmpty();
    }
    if (waiting)
        raiseDrain();
}

void CParamInterfaceClientConnector::waitForSenders()
{
    while (m_senders.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
}

CParamInterfaceClientConnector::CQueue* CParamInterfaceClientConnector::takeFreeQueue()
{
    if (int32_t n = m_freeQueues.count()) {
        CQueue* queue = m_freeQueues[n - 1];
        m_freeQueues.setCount(n - 1);
        return queue;
    }
    auto* queue = new CQueue();
    queue->reserve(kQueueBlocks);
    return queue;
}

void CParamInterfaceClientConnector::releaseEntries(CQueue& queue, int32_t from)
{
    for (int32_t i = from; i < queue.count(); ++i)
        m_entries.give(queue[i]);
    queue.setCount(0);
}

CError* CParamInterfaceClientConnector::onProcessBaseData()
{
    // The drain runs on the owner thread only, so the free queues need no lock.
    CQueue* fresh = takeFreeQueue();
    CQueue* taken;
    {
        CCriticalSectionLock hold(m_queueLock);
        m_drainPosted = false;
        if (m_pending->isEmpty()) {
            taken = nullptr;
        } else {
            taken = m_pending;
            m_pending = fresh;
        }
    }
    if (!taken) {
        m_freeQueues.add(fresh);
        return nullptr;
    }
    CError* error = nullptr;
    int32_t next = 0;
    {
        CCriticalSectionLock hold(m_lock);
        if (!m_client) {
            error = CError::add(nullptr, ZYN_HERE, getFullName(),
                                "@zynstr_CParamInterfaceClientConnector_onProcessBaseData_NoClientObject No client "
                                "object defined.");
        } else {
            CParamInterfaceEndpoint& client = *m_client;
            CCriticalSectionLock holdClient(client.messageLock());
            for (; next < taken->count() && !error; ++next) {
                CMemoryBlock* message = (*taken)[next];
                CMemoryReader& reader = client.messageReader();
                reader = CMemoryReader(message->data(), message->size());
                CString name;
                error = reader.readString(name);
                if (!error)
                    error = client.endpointObject()->runEvent(name);
                if (error)
                    error = CError::add(error, ZYN_HERE, getFullName());
            }
        }
    }
    releaseEntries(*taken, 0);
    m_freeQueues.add(taken);
    return error;
}

} // namespace zyn
