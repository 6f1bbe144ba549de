#pragma once

#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

class CObject;

// The event server of one object tree, owned by the tree's root. Holds the
// sequence from which every object joining the tree takes its listener id.
// Subscriptions and event delivery are added with the event system.
class CNotifyServer
{
public:
    CNotifyServer();
    CNotifyServer(const CNotifyServer&) = delete;
    CNotifyServer& operator=(const CNotifyServer&) = delete;

    int32_t id() const { return m_id; }

    // The next sequence number, taken under the sequence lock so that
    // objects joining from different threads never share one.
    int32_t takeListenerId();

    // Withdraws one subscription of a listener. No subscriptions are held
    // yet, so there is nothing to withdraw.
    void removeListener(CObject* listener, const CString& senderName, const CString& eventName);

private:
    int32_t m_id;
    CCriticalSection m_sequenceLock;
    int32_t m_nextSequence = 0;
};

} // namespace zyn
