#include "Audio/CAudioParamEventQueue.h"

#include "Audio/CAudioRound.h"

#include <cmath>
#include <new>

namespace zyn {

// The chunks go after, with the members.
CAudioParamEventQueue::~CAudioParamEventQueue()
{
    clear();
}

void CAudioParamEventQueue::clear()
{
    while (m_head)
        unlink(nullptr, m_head);
}

bool CAudioParamEventQueue::addChunk()
{
    if (m_chunkCount >= kMaxChunks)
        return false;
    const int32_t size = int32_t(1) << m_chunkCount;
    Node* chunk = new (std::nothrow) Node[size];
    if (!chunk)
        return false;
    m_chunks[m_chunkCount++].reset(chunk);
    m_capacity = (int32_t(1) << m_chunkCount) - 1;
    m_spare += size;
    for (int32_t i = size - 1; i >= 0; --i) {
        chunk[i].next = m_free;
        m_free = &chunk[i];
    }
    return true;
}

CAudioParamEventQueue::Node* CAudioParamEventQueue::takeNode()
{
    if (!m_free && !addChunk())
        return nullptr;
    Node* node = m_free;
    m_free = node->next;
    --m_spare;
    return node;
}

void CAudioParamEventQueue::giveNode(Node* node)
{
    node->event = nullptr;
    node->next = m_free;
    m_free = node;
    ++m_spare;
}

bool CAudioParamEventQueue::holdNode()
{
    if (m_held >= m_spare)
        return false;
    ++m_held;
    return true;
}

void CAudioParamEventQueue::reserve(int32_t nodes)
{
    while (m_capacity < nodes && addChunk()) {
    }
}

void CAudioParamEventQueue::link(Node* node, CAudioParamEvent* event)
{
    node->event = event;
    node->next = nullptr;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
}

void CAudioParamEventQueue::unlink(Node* prev, Node* node)
{
    if (prev)
        prev->next = node->next;
    else
        m_head = node->next;
    if (m_tail == node)
        m_tail = prev;
    CAudioParamEvent::release(node->event);
    giveNode(node);
}

CAudioParamEvent* CAudioParamEventQueue::append(CAudioParam* parameter, const CAudioParamChange& change, double time)
{
    Node* node = takeNode();
    if (!node)
        return nullptr;
    CAudioParamEvent* event = CAudioParamEvent::create(parameter, time);
    if (!event || !event->assign(change)) {
        CAudioParamEvent::release(event);
        giveNode(node);
        return nullptr;
    }
    link(node, event);
    return event;
}

bool CAudioParamEventQueue::adopt(CAudioParamEvent* event)
{
    if (!event)
        return false;
    Node* node = takeNode();
    if (!node)
        return false;
    link(node, event);
    return true;
}

bool CAudioParamEventQueue::appendRef(CAudioParamEvent* event)
{
    if (!event)
        return false;
    Node* node = takeNode();
    if (!node)
        return false;
    event->addRef();
    link(node, event);
    return true;
}

bool CAudioParamEventQueue::findAndMerge(CAudioParam* parameter, const CAudioParamChange& change, double time)
{
    if (change.group == CAudioParamChange::kAllGroups)
        return false;
    // Same-time changes compare within one unit of the last place at 1.0.
    constexpr double kSameTime = 2.220446049250313e-16;
    CAudioParamEvent* candidate = nullptr;
    for (Node* node = m_head; node; node = node->next) {
        CAudioParamEvent* event = node->event;
        if (event->parameter() != parameter)
            continue;
        const int32_t group = event->change().group;
        if (group == CAudioParamChange::kAllGroups) {
            // A later reset of all groups must not be overtaken.
            if (candidate && candidate->time() <= event->time())
                candidate = nullptr;
        } else if (group == change.group && std::fabs(event->time() - time) <= kSameTime) {
            candidate = event;
        }
    }
    return candidate && candidate->merge(change);
}

bool CAudioParamEventQueue::earliestTime(double& time) const
{
    if (!m_head)
        return false;
    time = m_head->event->time();
    for (Node* node = m_head->next; node; node = node->next)
        time = std::fmin(time, node->event->time());
    return true;
}

int32_t CAudioParamEventQueue::cutBlock(int32_t runnable, double processTime, double sampleRate, double timeShift) const
{
    double next = 0.0;
    if (!earliestTime(next))
        return runnable;
    const int32_t frames = CAudioRound::toInt32((next + timeShift - processTime) * sampleRate);
    if (frames < 2)
        return 1;
    return frames < runnable ? frames : runnable;
}

} // namespace zyn
