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

bool CAudioParamEventQueue::holdNode(const void* event)
{
    if (event && event == m_heldFor)
        return true;
    if (m_held >= m_spare)
        return false;
    ++m_held;
    m_heldFor = event;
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

namespace {

// Same-time changes compare within one unit of the last place at 1.0.
constexpr double kSameTime = 2.220446049250313e-16;

enum class Order {
    // The later change leaves nothing of the earlier one: it may go.
    Voids,
    // Either order ends the same: the later change may pass over it.
    Passes,
    // The earlier one must stay ahead.
    Stops,
};

// How a later change of a parameter stands to an event of it listed
// earlier. Elements a change creates past a group's end take the template's
// values whichever change creates them, so two changes of one group that
// write apart commute unless one truncates the group where the other writes.
Order relate(const CAudioParamChange& later, double laterTime, const CAudioParamEvent& earlier)
{
    const CAudioParamChange& e = earlier.change();
    const bool sameTime = std::fabs(earlier.time() - laterTime) <= kSameTime;
    if (later.group == CAudioParamChange::kAllGroups)
        return sameTime ? Order::Voids : Order::Stops;
    if (e.group == CAudioParamChange::kAllGroups)
        return Order::Stops;
    if (later.group != e.group)
        return Order::Passes;
    if (!(later.layout == e.layout))
        return Order::Stops;
    const int64_t f = later.firstElement;
    const int64_t l = f + later.elementCount;
    const int64_t F = e.firstElement;
    const int64_t L = F + e.elementCount;
    if (sameTime && f <= F && (later.truncate || (!e.truncate && l >= L)))
        return Order::Voids;
    const bool apart = l <= F || L <= f;
    if (apart && !(e.truncate && f >= L) && !(later.truncate && F >= l))
        return Order::Passes;
    return Order::Stops;
}

} // namespace

CAudioParamEventQueue::Node* CAudioParamEventQueue::findStop(CAudioParam* parameter, const CAudioParamChange& change,
                                                             double time) const
{
    Node* stop = nullptr;
    for (Node* node = m_head; node; node = node->next)
        if (node->event->parameter() == parameter && relate(change, time, *node->event) == Order::Stops)
            stop = node;
    return stop;
}

void CAudioParamEventQueue::dropVoided(Node* from, CAudioParam* parameter, const CAudioParamChange& change, double time,
                                       const Node* keep)
{
    Node* prev = from;
    for (Node* node = from ? from->next : m_head; node;) {
        Node* next = node->next;
        if (node != keep && node->event->parameter() == parameter &&
            relate(change, time, *node->event) == Order::Voids) {
            unlink(prev, node);
        } else {
            prev = node;
        }
        node = next;
    }
}

bool CAudioParamEventQueue::findAndMerge(CAudioParam* parameter, const CAudioParamChange& change, double time)
{
    if (!change.isWellFormed() || (change.elementCount > 0 && !change.values))
        return false;
    Node* stop = findStop(parameter, change, time);
    // Everything after the stop commutes with the change or is made void by
    // it, so the change may join the stop's event or any of the same group
    // and time after it: the newest that makes one with it.
    Node* joined = nullptr;
    if (change.group != CAudioParamChange::kAllGroups) {
        for (Node* node = stop ? stop : m_head; node; node = node->next) {
            const CAudioParamEvent& event = *node->event;
            if (event.parameter() == parameter && event.change().group == change.group &&
                std::fabs(event.time() - time) <= kSameTime && event.canMerge(change))
                joined = node;
        }
        if (joined && !joined->event->merge(change))
            joined = nullptr;
    }
    dropVoided(stop, parameter, change, time, joined);
    return joined != nullptr;
}

bool CAudioParamEventQueue::appendRefVoiding(CAudioParamEvent* event)
{
    if (!event)
        return false;
    Node* stop = findStop(event->parameter(), event->change(), event->time());
    // The event may be listed here already, for another binding of the
    // parameter: it voids itself, and one reference serves both.
    event->addRef();
    dropVoided(stop, event->parameter(), event->change(), event->time(), nullptr);
    const bool listed = appendRef(event);
    CAudioParamEvent::release(event);
    return listed;
}

bool CAudioParamEventQueue::voidsAnEvent(CAudioParam* parameter, const CAudioParamChange& change, double time) const
{
    Node* stop = findStop(parameter, change, time);
    for (Node* node = stop ? stop->next : m_head; node; node = node->next)
        if (node->event->parameter() == parameter && relate(change, time, *node->event) == Order::Voids)
            return true;
    return false;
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
