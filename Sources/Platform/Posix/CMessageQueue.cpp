#include "Platform/CMessageQueue.h"

#include "Platform/CSystemError.h"

#include <cstddef>
#include <deque>

namespace zyn {

namespace {

// The system's limit of waiting posted messages per thread: a thread that
// stops pumping cannot make its queue grow without bound.
constexpr size_t kQueueLimit = 10000;

// Headless windows do not exist yet, so only the thread itself posts here.
thread_local std::deque<CPostedMessage> t_queue;

} // namespace

uint32_t CMessageQueue::post(void* window, uint32_t message, int32_t lparam)
{
    if (window)
        return CSystemError::kInvalidWindowHandle;
    if (t_queue.size() >= kQueueLimit)
        return CSystemError::kNotEnoughQuota;
    t_queue.push_back(CPostedMessage{nullptr, message, 0, int64_t(lparam)});
    return CSystemError::kSuccess;
}

bool CMessageQueue::takeThreadMessage(CPostedMessage& message)
{
    if (t_queue.empty())
        return false;
    message = t_queue.front();
    t_queue.pop_front();
    return true;
}

} // namespace zyn
