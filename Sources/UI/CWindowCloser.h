#pragma once

#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "UI/CWindowCloseQueue.h"

#include <cstdint>

namespace zyn {

class CClassInfo;

// Element "ui:window-closer": turns the closing of windows into a request
// that each window view confirms or denies ("pre-close-window"), and runs
// "perform-close-window" on the request's target once all have agreed.
// User-interface thread only. Answers may arrive inside processQueue's
// events and erase the queue being walked, so no queue record is held
// across an event.
class CWindowCloser : public CObject
{
public:
    // A new queue whose target is the given full name; ids start at 1.
    int32_t addQueue(const CString& targetName);
    // Appends a view to ask, unanswered; creates the queue when missing.
    void addToQueue(int32_t queueId, const CString& windowName);
    // Asks the queued views in order, then performs the close when all
    // agreed meanwhile.
    ZYN_MUST_CHECK CError* processQueue(int32_t queueId);

    void setAnswer(int32_t queueId, const CString& windowName, bool accepted);
    bool isDenied(int32_t queueId) const;
    ZYN_MUST_CHECK CError* performIfConfirmed(int32_t queueId);

    bool hasQueue(int32_t queueId) const { return m_queues.find(queueId) != nullptr; }
    const CWindowCloseQueue* findQueue(int32_t queueId) const;

    // Commands "confirm-close-window" and "deny-close-window" (data
    // "queue-id", "window").
    ZYN_MUST_CHECK virtual CError* onConfirmCloseWindow(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onDenyCloseWindow(CAttrMap& attrs);

    static void registerHandlers(CClassInfo& info);

private:
    static void readAnswer(CAttrMap& attrs, int32_t& queueId, CString& window);

    int32_t m_nextQueueId = 1;
    CIntMap<CWindowCloseQueue> m_queues;
};

} // namespace zyn
