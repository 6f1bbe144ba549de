#pragma once

#include "Audio/CAudioParamEvent.h"

#include <cstdint>
#include <memory>

namespace zyn {

// An ordered list of references to parameter events. Nodes come from a pool
// of chunks that double in size and stay until the queue is destroyed, so
// steady traffic allocates nothing but the events themselves.
class CAudioParamEventQueue
{
public:
    static constexpr int32_t kMaxChunks = 24;

    CAudioParamEventQueue() = default;
    ~CAudioParamEventQueue();
    CAudioParamEventQueue(const CAudioParamEventQueue&) = delete;
    CAudioParamEventQueue& operator=(const CAudioParamEventQueue&) = delete;

    // A new event (reference count 1) at the tail. Null, with nothing
    // queued, when the change is malformed, memory runs out or the pool is
    // full.
    CAudioParamEvent* append(CAudioParam* parameter, const CAudioParamChange& change, double time);
    // Takes a later change of the parameter in among what the queue lists
    // of it, so that applying the queue in order ends as applying the
    // change after it would: listed events of the same time that the change
    // makes void go, and the change joins the last event it may not pass
    // over when the two can be one. True when it joined; otherwise the
    // caller lists it as an event of its own. However many changes come,
    // the queue holds a bounded number of events per parameter and time.
    bool findAndMerge(CAudioParam* parameter, const CAudioParamChange& change, double time);
    // Lists one more reference to an event held elsewhere; false (the count
    // untouched) when the pool is full.
    bool appendRef(CAudioParamEvent* event);
    // The same, after dropping the listed events of its parameter and time
    // that it makes void: a queue that is not drained between the events
    // of one time keeps what they end as, not every step.
    bool appendRefVoiding(CAudioParamEvent* event);
    // Whether listing the change (at `time`) drops a listed event, so that
    // it takes no spare node.
    bool voidsAnEvent(CAudioParam* parameter, const CAudioParamChange& change, double time) const;
    // Lists an event with the caller's reference, which the queue takes
    // over; false (the reference still the caller's) when the pool is full.
    bool adopt(CAudioParamEvent* event);
    // Makes room for at least `nodes` listed events at once, so that the
    // thread that fills the queue later takes its nodes without allocating.
    void reserve(int32_t nodes);
    // Sets aside one of the nodes the queue already has for an entry listed
    // soon: false, allocating nothing, when every spare node is set aside.
    // A caller that lists one event in several queues asks each first, so
    // that the event goes to all of them or to none; dropHolds ends it.
    // Asked again for the same event, as for a second binding of one queue,
    // it sets nothing more aside: the event is listed there once.
    bool holdNode(const void* event = nullptr);
    void dropHolds()
    {
        m_held = 0;
        m_heldFor = nullptr;
    }
    // A node is free and not set aside: one more entry lists without
    // allocating.
    bool hasSpareNode() const { return m_spare > m_held; }

    // Hands every event due before `dueLimit` (strictly) to `apply` in queue
    // order, then releases it; later events keep their order.
    template <class F>
    void takeDue(double dueLimit, F&& apply)
    {
        Node* prev = nullptr;
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            if (node->event->time() < dueLimit) {
                apply(*node->event);
                unlink(prev, node);
            } else {
                prev = node;
            }
            node = next;
        }
    }
    // Hands events from the head to `take` in queue order while it accepts
    // them (returns true), releasing each one taken; the first it refuses
    // stays at the head with every later one behind it.
    template <class F>
    void takeWhile(F&& take)
    {
        while (m_head && take(*m_head->event))
            unlink(nullptr, m_head);
    }
    template <class F>
    void forEach(F&& visit) const
    {
        for (Node* node = m_head; node; node = node->next)
            visit(*node->event);
    }
    // Releases every listed event.
    void clear();

    bool isEmpty() const { return m_head == nullptr; }
    // False when empty; else the earliest time of the listed events.
    bool earliestTime(double& time) const;
    // A block that starts at `processTime` ends on the next event (moved by
    // `timeShift`): its length in frames, at least 1 and at most `runnable`.
    int32_t cutBlock(int32_t runnable, double processTime, double sampleRate, double timeShift) const;

    int32_t chunkCount() const { return m_chunkCount; }
    int32_t nodeCapacity() const { return m_capacity; }

private:
    struct Node
    {
        CAudioParamEvent* event;
        Node* next;
    };

    // One more chunk, twice the size of the last; false at the limit or
    // when memory is short.
    bool addChunk();
    // The last listed event of the parameter that the change may not pass
    // over; null when it may pass over or void every one.
    Node* findStop(CAudioParam* parameter, const CAudioParamChange& change, double time) const;
    // Drops the events of the parameter after `from` (after none: from the
    // head) that the change makes void, but `keep`.
    void dropVoided(Node* from, CAudioParam* parameter, const CAudioParamChange& change, double time, const Node* keep);
    Node* takeNode();
    void giveNode(Node* node);
    void link(Node* node, CAudioParamEvent* event);
    void unlink(Node* prev, Node* node);

    int32_t m_capacity = 0;
    int32_t m_chunkCount = 0;
    // Nodes on the free list, and how many of them holdNode set aside.
    int32_t m_spare = 0;
    int32_t m_held = 0;
    // The event the last node was set aside for.
    const void* m_heldFor = nullptr;
    std::unique_ptr<Node[]> m_chunks[kMaxChunks];
    Node* m_free = nullptr;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};

} // namespace zyn
