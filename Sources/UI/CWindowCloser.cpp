/*
 * Asks a list of views whether a window may close and has the target close it once all agree. A
 * caller makes a queue with addQueue, fills it with addToQueue and starts it with processQueue.
 * Answers come back as confirm or deny events, possibly while processQueue is still asking, and
 * are recorded by setAnswer. The queue is erased on a denial, on a failing view or just before the
 * close, and later calls with its id then do nothing.
 */
#include "UI/CWindowCloser.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CView.h"

namespace zyn {

int32_t CWindowCloser::addQueue(const CString& targetName)
{
    const int32_t id = m_nextQueueId++;
    m_queues.findOrInsert(id)->value.target = targetName;
    return id;
}

void CWindowCloser::addToQueue(int32_t queueId, const CString& windowName)
{
    // Only a queue that addQueue made: an unknown id must not make one.
    auto* node = m_queues.find(queueId);
    if (!node)
        return;
    CWindowCloseQueue& queue = node->value;
    // The three arrays grow together: index i means the same window in each, and 0 in answered
    // means no answer yet.
    queue.windows.add(new CString(windowName));
    queue.answered.add(0);
    queue.accepted.add(0);
}

const CWindowCloseQueue* CWindowCloser::findQueue(int32_t queueId) const
{
    auto* node = m_queues.find(queueId);
    return node ? &node->value : nullptr;
}

CError* CWindowCloser::processQueue(int32_t queueId)
{
    if (!m_queues.find(queueId))
        return nullptr;
    for (int32_t i = 0;; ++i) {
        // Looked up again on each turn, because a view may answer inside runEvent and a denial or
        // the last consent erases the queue. The name is copied for the same reason.
        auto* node = m_queues.find(queueId);
        if (!node || i >= node->value.windows.count())
            break;
        const CString name = *node->value.windows[i];
        CView* view = nullptr;
        if (CError* error = findObjectChecked(view, name))
            return CError::add(error, ZYN_HERE, getFullName());

        CAttrMap attrs;
        attrs.setInt("queue-id", queueId);
        attrs.findOrInsert(CString("window-closer"))->value = CAttrValue::fromVerbatimString(getFullName());
        if (CError* error = view->runEvent(CString("pre-close-window"), attrs)) {
            // A failing window cancels the request; nobody else is asked,
            // and the failure goes to the log.
            CError::logAndDelete(CError::add(error, ZYN_HERE, getFullName()));
            m_queues.erase(queueId);
            return nullptr;
        }
    }
    // Covers a queue with no windows, which closes at once because nobody can object. If the last
    // answer already led to the close, the id is gone and this does nothing.
    if (CError* error = performIfConfirmed(queueId))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CWindowCloser::setAnswer(int32_t queueId, const CString& windowName, bool accepted)
{
    auto* node = m_queues.find(queueId);
    if (!node)
        return;
    CWindowCloseQueue& queue = node->value;
    // The first entry with this name takes the answer, and a later answer overwrites an earlier
    // one. An unknown name changes nothing.
    for (int32_t i = 0; i < queue.windows.count(); ++i) {
        if (*queue.windows[i] == windowName) {
            queue.answered[i] = 1;
            queue.accepted[i] = accepted ? 1 : 0;
            return;
        }
    }
}

bool CWindowCloser::isDenied(int32_t queueId) const
{
    const CWindowCloseQueue* queue = findQueue(queueId);
    if (!queue)
        return false;
    // Goes in asking order and stops at the first window without an answer: yes, no gives true,
    // while yes, unanswered gives false.
    for (int32_t i = 0; i < queue->windows.count(); ++i) {
        if (!queue->answered[i])
            return false;
        if (!queue->accepted[i])
            return true;
    }
    return false;
}

CError* CWindowCloser::performIfConfirmed(int32_t queueId)
{
    const CWindowCloseQueue* queue = findQueue(queueId);
    if (!queue)
        return nullptr;
    for (int32_t i = 0; i < queue->windows.count(); ++i) {
        if (!queue->answered[i] || !queue->accepted[i])
            return nullptr;
    }
    CObject* target = nullptr;
    if (CError* error = findObjectChecked(target, queue->target))
        return CError::add(error, ZYN_HERE, getFullName());
    // Erased before the event, so an answer that arrives while the target is closing cannot start
    // the close twice. The target is looked up first because its name goes with the queue.
    m_queues.erase(queueId);
    if (CError* error = target->runEvent(CString("perform-close-window")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CWindowCloser::readAnswer(CAttrMap& attrs, int32_t& queueId, CString& window)
{
    auto* id = attrs.find(CString("queue-id"));
    auto* name = attrs.find(CString("window"));
    queueId = id ? id->value.toInt() : 0;
    window = name ? name->value.toText() : CString();
}

CError* CWindowCloser::onConfirmCloseWindow(CAttrMap& attrs)
{
    int32_t queueId = 0;
    CString window;
    readAnswer(attrs, queueId, window);
    setAnswer(queueId, window, true);
    if (CError* error = performIfConfirmed(queueId))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CWindowCloser::onDenyCloseWindow(CAttrMap& attrs)
{
    int32_t queueId = 0;
    CString window;
    readAnswer(attrs, queueId, window);
    setAnswer(queueId, window, false);
    if (isDenied(queueId)) {
        // Also ends a processQueue loop in progress: its next lookup fails, and the remaining
        // views are not asked.
        m_queues.erase(queueId);
        return nullptr;
    }
    if (CError* error = performIfConfirmed(queueId))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CWindowCloser::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("confirm-close-window", ZYN_EVENT_DATA_THUNK(CWindowCloser, onConfirmCloseWindow));
    info.setEventHandler("deny-close-window", ZYN_EVENT_DATA_THUNK(CWindowCloser, onDenyCloseWindow));
}

} // namespace zyn
