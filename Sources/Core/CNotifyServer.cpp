/*
 * Registers listeners by event name, sender name and listener, and delivers events to them.
 * sendEvent walks the sender's listeners once: those to be bridged are posted on the way, the rest
 * are queued in a DeliveryList and run afterwards. That list hangs on the event entry, so
 * removeListener can strike out deliveries while a send is running. The event's lock is held
 * through the handlers, so a handler that sends the same event or removes a listener of it enters
 * that lock again on the same thread. A process-wide map from id to server serves sendEventById.
 */
#include "Core/CNotifyServer.h"

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CPtrArray.h"
#include "Core/CTreeMap.h"
#include "Platform/CThread.h"

namespace zyn {

namespace {

struct ListenerEntry
{
    CEventHandler handler;
    CString handlerName;
};

struct SenderEntry
{
    CString name;
    CTreeMap<CObject*, ListenerEntry> listeners;
};

struct DeliveryItem
{
    CObject* listener;
    CEventHandler handler;
};

// One send of the event in progress: what is still to be delivered from the
// cursor on.
struct DeliveryList
{
    CArray<DeliveryItem> items;
    int32_t cursor = 0;
};

bool sameHandler(const CEventHandler& a, const CEventHandler& b)
{
    // Only the pointer selected by takesData is compared; handlers of different kinds are never
    // equal.
    if (a.takesData != b.takesData)
        return false;
    return a.takesData ? a.dataHandler == b.dataHandler : a.handler == b.handler;
}

// The servers by id, so that code holding only an id never reaches a server
// that is gone.
CCriticalSection& serverLock()
{
    static CCriticalSection lock;
    return lock;
}

CIntMap<CNotifyServer*>& servers()
{
    static CIntMap<CNotifyServer*> map;
    return map;
}

// Changed only under serverLock. The first server gets 1, so 0 can stand for no server, as in
// CObject::getNotifyServerId.
int32_t g_lastServerId = 0;

} // namespace

struct CNotifyServer::CEventEntry
{
    CString name;
    CCriticalSection lock;
    CStringMap<SenderEntry> senders;
    CPtrArray<DeliveryList> deliveries;
};

CNotifyServer::CNotifyServer()
{
    CCriticalSectionLock hold(serverLock());
    m_id = ++g_lastServerId;
    servers().findOrInsert(m_id)->value = this;
}

CNotifyServer::~CNotifyServer()
{
    // Waits for a sendEventById running on another thread, which holds the same lock until its
    // send is over.
    CCriticalSectionLock hold(serverLock());
    servers().erase(m_id);
}

int32_t CNotifyServer::takeListenerId()
{
    CCriticalSectionLock hold(m_sequenceLock);
    return m_nextSequence++;
}

CNotifyServer::CEventEntry* CNotifyServer::findEvent(const CString& eventName)
{
    CCriticalSectionLock hold(m_registryLock);
    auto* node = m_events.find(eventName);
    return node ? node->value.get() : nullptr;
}

void CNotifyServer::addListener(CObject* listener, const CEventHandler& handler, const CString& handlerName,
                                const CString& senderName, const CString& eventName)
{
    CEventEntry* event;
    {
        // An event entry lives as long as the server, so it stays valid
        // once the registry lock is left.
        CCriticalSectionLock hold(m_registryLock);
        bool inserted = false;
        auto* node = m_events.findOrInsert(eventName, &inserted);
        if (inserted) {
            node->value.reset(new CEventEntry());
            node->value->name = eventName;
        }
        event = node->value.get();
    }
    CCriticalSectionLock hold(event->lock);
    bool inserted = false;
    auto* sender = event->senders.findOrInsert(senderName, &inserted);
    if (inserted)
        sender->value.name = senderName;
    ListenerEntry& entry = sender->value.listeners.findOrInsert(listener)->value;
    entry.handler = handler;
    entry.handlerName = handlerName;
}

void CNotifyServer::removeListener(CObject* listener, const CString& senderName, const CString& eventName)
{
    CEventEntry* event = findEvent(eventName);
    if (!event)
        return;
    CCriticalSectionLock hold(event->lock);
    auto* sender = event->senders.find(senderName);
    if (!sender)
        return;
    auto* entry = sender->value.listeners.find(listener);
    if (!entry)
        return;
    // Compacts what is pending in each send of this event; items before the cursor were already
    // started and stay. With items A, B, C, the cursor at 1 and B withdrawn, C moves to index 1
    // and the count becomes 2. An item with another handler of the same listener is kept.
    for (DeliveryList* list : event->deliveries) {
        int32_t kept = list->cursor;
        for (int32_t i = list->cursor; i < list->items.count(); ++i) {
            const DeliveryItem& item = list->items[i];
            if (item.listener == listener && sameHandler(item.handler, entry->value.handler))
                continue;
            list->items[kept++] = item;
        }
        list->items.setCount(kept);
    }
    // Erased only now, since the loop above compares with the handler stored in this entry.
    sender->value.listeners.erase(entry);
    if (sender->value.listeners.isEmpty())
        event->senders.erase(sender);
}

CError* CNotifyServer::sendEvent(const CString& senderName, const CString& eventName, CAttrMap& attrs,
                                 bool alwaysBridged)
{
    // An event nobody has ever listened to has no entry; the send then succeeds and attrs stays
    // unwritten.
    CEventEntry* event = findEvent(eventName);
    if (!event)
        return nullptr;
    attrs.setText("sender", senderName);
    attrs.setText("event-name", eventName);

    CCriticalSectionLock hold(event->lock);
    auto* sender = event->senders.find(senderName);
    if (!sender)
        return nullptr;
    const uint32_t self = CThread::currentId();
    auto* list = new DeliveryList();
    event->deliveries.add(list);
    // Taken off the stack on every way out; nested sends push and pop
    // above it, so it is always the top.
    struct CPop
    {
        // pop is declared after hold, so the list is removed while the event lock is still held.
        CEventEntry* event;
        ~CPop()
        {
            event->deliveries.removeAt(event->deliveries.count() - 1);
        }
    } pop{event};

    auto& listeners = sender->value.listeners;
    for (auto* node = listeners.begin(); node; node = listeners.next(node)) {
        CObject* listener = node->key;
        uint32_t ownerThread = 0;
        CObjectEventBridge* bridge = nullptr;
        // A listener with no thread owner in its parent chain gets nothing, and neither does one
        // to be bridged whose owner has no bridge.
        if (!listener->findThreadOwner(ownerThread, bridge))
            continue;
        if (alwaysBridged || ownerThread != self) {
            attrs.setText("listener", listener->getFullName());
            attrs.setInt("listener-id", listener->getListenerId());
            attrs.setText("listener-proc", node->value.handlerName);
            if (!bridge)
                continue;
            // Posting happens before the first direct handler runs, so an error here leaves the
            // queued handlers uncalled as well.
            if (CError* error = bridge->post(attrs))
                return CError::add(error, ZYN_HERE);
        } else {
            list->items.add(DeliveryItem{listener, node->value.handler});
        }
    }

    while (list->cursor < list->items.count()) {
        // Copied, and the cursor moved on, before the call: the handler may call removeListener,
        // which rewrites the items from the cursor on. Listeners added by a handler are not in
        // this list and wait for the next send.
        const DeliveryItem item = list->items[list->cursor++];
        if (item.handler.takesData) {
            if (CError* error = item.handler.dataHandler(item.listener, attrs))
                return CError::add(error, ZYN_HERE);
        } else {
            if (CError* error = item.handler.handler(item.listener))
                return CError::add(error, ZYN_HERE);
        }
    }
    return nullptr;
}

CError* CNotifyServer::sendEventById(int32_t serverId, const CString& senderName, const CString& eventName,
                                     CAttrMap& attrs)
{
    // Held for the whole send, so the server found cannot finish its destructor on another thread
    // meanwhile.
    CCriticalSectionLock hold(serverLock());
    auto* node = servers().find(serverId);
    if (!node)
        return nullptr;
    if (CError* error = node->value->sendEvent(senderName, eventName, attrs, true))
        return CError::add(error, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
