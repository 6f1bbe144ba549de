/*
 * Recycles parameter events through a lock-free stack. take prefers a waiting event and otherwise
 * makes one marked with this pool, so that its last release brings it back through give.
 */
#include "Audio/CAudioParamEventPool.h"

#include "Audio/CAudioParamEvent.h"

#include <new>

namespace zyn {

CAudioParamEventPool::~CAudioParamEventPool()
{
    while (void* pooled = m_free.pop())
        delete static_cast<CAudioParamEvent*>(pooled);
}

CAudioParamEvent* CAudioParamEventPool::takePooled(CAudioParam* parameter, double time)
{
    void* pooled = m_free.pop();
    if (!pooled)
        return nullptr;
    // The count follows the stack in a separate step, so another thread may briefly see it differ.
    m_count.fetch_sub(1, std::memory_order_relaxed);
    auto* event = static_cast<CAudioParamEvent*>(pooled);
    event->reuse(parameter, time);
    return event;
}

CAudioParamEvent* CAudioParamEventPool::take(CAudioParam* parameter, double time)
{
    if (CAudioParamEvent* event = takePooled(parameter, time))
        return event;
    auto* event = new (std::nothrow) CAudioParamEvent(parameter, time);
    if (event)
        event->m_pool = this;
    return event;
}

void CAudioParamEventPool::give(CAudioParamEvent* event)
{
    m_free.push(event);
    m_count.fetch_add(1, std::memory_order_relaxed);
}

void CAudioParamEventPool::fill(int32_t count)
{
    while (m_count.load(std::memory_order_relaxed) < count) {
        // No parameter and time 0 will do here, as reuse sets both when the event is taken.
        auto* event = new (std::nothrow) CAudioParamEvent(nullptr, 0.0);
        if (!event)
            return;
        event->m_pool = this;
        give(event);
    }
}

} // namespace zyn
