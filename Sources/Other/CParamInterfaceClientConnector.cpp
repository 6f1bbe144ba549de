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

namespace zyn {

namespace {

const char* const kProxyEvent = "process-base-data-proxy";
const char* const kDrainCommand = "process-base-data";

} // namespace

CParamInterfaceClientConnector::~CParamInterfaceClientConnector()
{
    // Messages that never ran: the entries made for one message go here, the
    // pool's with the pool.
    releaseEntries(m_running);
    releaseEntries(m_pending.takeAll());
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

CInterfaceMessagePool::CNode* CParamInterfaceClientConnector::takeEntry(bool mayAllocate)
{
    CInterfaceMessagePool::CNode* entry = m_entries.takeNode();
    return entry || !mayAllocate ? entry : CInterfaceMessagePool::makeTemporary();
}

void CParamInterfaceClientConnector::queueMessage(CInterfaceMessagePool::CNode* entry, CMemoryBlock& message,
                                                  bool deferred)
{
    // The message's storage moves into the entry; the caller's block gets
    // the entry's spare storage back, empty.
    entry->block.swap(message);
    message.resize(0);
    enqueue(entry, deferred);
}

void CParamInterfaceClientConnector::postBaseData(CMemoryBlock& message, bool deferred)
{
    queueMessage(takeEntry(true), message, deferred);
}

bool CParamInterfaceClientConnector::tryPostBaseData(CMemoryBlock& message)
{
    CInterfaceMessagePool::CNode* entry = takeEntry(CThread::currentId() == m_ownerThread);
    if (!entry)
        return false;
    queueMessage(entry, message, true);
    return true;
}

void CParamInterfaceClientConnector::wantResend()
{
    // Raised before the wake-up, so that the drain it causes sees it.
    m_resendWanted.store(true);
    signalOwner();
}

void CParamInterfaceClientConnector::postBaseDataCopy(const CMemoryBlock& message, bool deferred)
{
    CInterfaceMessagePool::CNode* entry = takeEntry(true);
    entry->block.resize(message.size());
    if (message.size() > 0)
        std::memcpy(entry->block.data(), message.data(), size_t(message.size()));
    enqueue(entry, deferred);
}

void CParamInterfaceClientConnector::enqueue(CInterfaceMessagePool::CNode* entry, bool deferred)
{
    m_pending.push(entry);
    if (CThread::currentId() != m_ownerThread) {
        signalOwner();
        return;
    }
    // On the owner thread inside a request the request's end runs the queue.
    if (m_requestDepth > 0)
        return;
    if (deferred)
        signalOwner();
    else
        raiseDrain();
}

void CParamInterfaceClientConnector::signalOwner()
{
    if (!m_bridge || m_standingEvent < 0)
        return;
    // Fails only for a standing event that is gone, which a living
    // connector never meets.
    if (CError* error = m_bridge->signalStandingEvent(m_standingEvent))
        CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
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
    if (!m_pending.isEmpty())
        raiseDrain();
}

void CParamInterfaceClientConnector::releaseEntries(CInterfaceMessagePool::CNode* first)
{
    while (first) {
        CInterfaceMessagePool::CNode* next = first->next;
        m_entries.giveNode(first);
        first = next;
    }
}

CError* CParamInterfaceClientConnector::onProcessBaseData()
{
    // Runs on the owner thread only. A message may make a request whose end
    // drains again, nested in this run: the nested run first takes the rest
    // of this run's messages, which are older than anything queued since,
    // so the client hears every message in the order it was queued.
    const bool nested = m_running != nullptr;
    if (!nested)
        m_running = m_pending.takeAll();
    CError* error = m_running ? runMessages() : nullptr;
    // Nested: what the request's answer joined comes after that rest.
    if (nested && !error) {
        m_running = m_pending.takeAll();
        error = m_running ? runMessages() : nullptr;
    }
    // What found no room is sent again now that the entries are back; it
    // runs at the next run, after whatever was queued before it.
    if (m_resendWanted.exchange(false))
        requestResend();
    return error;
}

CError* CParamInterfaceClientConnector::runMessages()
{
    CCriticalSectionLock hold(m_lock);
    if (!m_client) {
        releaseEntries(m_running);
        m_running = nullptr;
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CParamInterfaceClientConnector_onProcessBaseData_NoClientObject No client object "
                           "defined.");
    }
    CParamInterfaceEndpoint& client = *m_client;
    CCriticalSectionLock holdClient(client.messageLock());
    CError* error = nullptr;
    while (!error && m_running) {
        CInterfaceMessagePool::CNode* node = m_running;
        // Off the list before it runs: a nested run goes on after it.
        m_running = node->next;
        node->next = nullptr;
        const CMemoryBlock& message = node->block;
        CMemoryReader& reader = client.messageReader();
        reader = CMemoryReader(message.data(), message.size());
        CString name;
        error = reader.readString(name);
        if (!error)
            error = client.endpointObject()->runEvent(name);
        releaseEntries(node);
    }
    if (error) {
        // The first failure ends the run: what was taken with it goes unrun.
        releaseEntries(m_running);
        m_running = nullptr;
        error = CError::add(error, ZYN_HERE, getFullName());
    }
    return error;
}

} // namespace zyn
