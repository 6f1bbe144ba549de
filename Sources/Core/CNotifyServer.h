#pragma once

#include "Core/CEventHandler.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CAttrMap;
class CError;
class CObject;

// The event server of one object tree, owned by the tree's root: keeps who
// listens to which event of which sender (by the sender's full name) and
// delivers each event, directly on the listener's owner thread or through
// the owner's event bridge. Also the sequence of listener ids.
class CNotifyServer
{
public:
    CNotifyServer();
    ~CNotifyServer();
    CNotifyServer(const CNotifyServer&) = delete;
    CNotifyServer& operator=(const CNotifyServer&) = delete;

    int32_t id() const { return m_id; }

    // The next sequence number, taken under the sequence lock so that
    // objects joining from different threads never share one.
    int32_t takeListenerId();

    // Listening again to the same sender and event replaces the handler.
    void addListener(CObject* listener, const CEventHandler& handler, const CString& handlerName,
                     const CString& senderName, const CString& eventName);
    // Also withdraws the listener's deliveries still pending in sends of
    // the event that are in progress.
    void removeListener(CObject* listener, const CString& senderName, const CString& eventName);

    // Writes "sender" and "event-name" into attrs, posts to the bridges of
    // listeners owned by other threads (all of them when alwaysBridged),
    // then runs the handlers of the others in listener order. The first
    // error ends the send.
    ZYN_MUST_CHECK CError* sendEvent(const CString& senderName, const CString& eventName, CAttrMap& attrs,
                                     bool alwaysBridged);
    // The same, always bridged, on the server of that id if it still lives.
    ZYN_MUST_CHECK static CError* sendEventById(int32_t serverId, const CString& senderName, const CString& eventName,
                                                CAttrMap& attrs);

    struct CEventEntry;

private:
    CEventEntry* findEvent(const CString& eventName);

    int32_t m_id;
    CCriticalSection m_sequenceLock;
    int32_t m_nextSequence = 0;
    CCriticalSection m_registryLock;
    CStringMap<COwnedPtr<CEventEntry>> m_events;
};

} // namespace zyn
