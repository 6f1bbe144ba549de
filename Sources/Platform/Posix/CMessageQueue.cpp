#include "Platform/CMessageQueue.h"

#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"
#include "Platform/CThread.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <cstddef>
#include <set>

namespace zyn {

namespace {

// The system's limit of waiting posted messages per thread: a thread that
// stops pumping cannot make its queue grow without bound.
constexpr size_t kHeadlessQueueLimit = 10000;

// The next message for the calling thread's pump, under the lock: a posted
// one first, then a paint of a window with an update region, then a due
// timer. Between two other messages a window is painted at most once, so
// that a procedure that never validates cannot keep the pump busy. False when
// nothing is waiting.
bool takeNextHeadless(CPostedMessage& message, CWindowProc& proc, std::set<void*>& painted)
{
    auto& queue = CHeadlessWindows::ownQueue();
    while (!queue.empty()) {
        message = queue.front();
        queue.pop_front();
        if (!message.window)
            continue;
        if (CHeadlessWindow* window = CHeadlessWindows::find(message.window)) {
            proc = window->proc;
            painted.clear();
            return true;
        }
    }
    const uint32_t self = CThread::currentId();
    for (auto& [handle, window] : CHeadlessWindows::windows()) {
        if (window.ownerThread != self || !window.hasUpdate || painted.count(handle) ||
            !CHeadlessWindows::isShown(handle))
            continue;
        painted.insert(handle);
        message = CPostedMessage{handle, CWindowMessageId::kPaint, 0, 0};
        proc = window.proc;
        return true;
    }
    const uint64_t now = CHeadlessWindows::clock();
    for (auto& [handle, window] : CHeadlessWindows::windows()) {
        if (window.ownerThread != self)
            continue;
        for (auto& [id, timer] : window.timers) {
            if (timer.due > now)
                continue;
            timer.due = now + timer.elapseMs;
            message = CPostedMessage{handle, CSysWindow::kTimerMessage, uint64_t(id), 0};
            proc = window.proc;
            painted.clear();
            return true;
        }
    }
    return false;
}

} // namespace

uint32_t CMessageQueue::post(void* window, uint32_t message, int32_t lparam)
{
    return postMessage(window, message, 0, int64_t(lparam));
}

uint32_t CMessageQueue::postMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == CWindowMessageId::kQuit)
        return CSystemError::kInvalidParameter;
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    std::deque<CPostedMessage>* queue = nullptr;
    if (window) {
        CHeadlessWindow* record = CHeadlessWindows::find(window);
        if (!record)
            return CSystemError::kInvalidWindowHandle;
        queue = &CHeadlessWindows::queueOf(record->ownerThread);
    } else {
        queue = &CHeadlessWindows::ownQueue();
    }
    ++CHeadlessWindows::postCounts()[CThread::currentId()];
    if (queue->size() >= kHeadlessQueueLimit)
        return CSystemError::kNotEnoughQuota;
    queue->push_back(CPostedMessage{window, message, wparam, lparam});
    return CSystemError::kSuccess;
}

void CMessageQueue::postQuit(int32_t exitCode)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::ownQueue().push_back(
        CPostedMessage{nullptr, CWindowMessageId::kQuit, uint64_t(int64_t(exitCode)), 0});
}

bool CMessageQueue::takeThreadMessage(CPostedMessage& message)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    auto& queue = CHeadlessWindows::ownQueue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!it->window) {
            message = *it;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

int32_t CMessageQueue::pump()
{
    int32_t count = 0;
    std::set<void*> painted;
    for (;;) {
        CPostedMessage message;
        CWindowProc proc = nullptr;
        {
            std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
            if (!takeNextHeadless(message, proc, painted))
                return count;
        }
        // The procedure runs without the lock: it may post, create or
        // destroy windows.
        if (proc)
            proc(message.window, message.message, message.wparam, message.lparam);
        ++count;
    }
}

} // namespace zyn
