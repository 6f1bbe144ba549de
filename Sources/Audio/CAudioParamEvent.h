#pragma once

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamEventPool;

// A parameter change on its way to the audio processes, with its own copy of
// the values and items. Shared by reference count between the queues that
// hold it; the count is a plain integer because every holder is confined to
// one thread or works under the environment's lock. An event of a parameter
// that belongs to a collector comes from the collector's pool and goes back
// to it, keeping the room of its values.
class alignas(16) CAudioParamEvent
{
public:
    static constexpr int32_t kInlineValues = 16;

    CAudioParamEvent(CAudioParam* parameter, double time) : m_time(time), m_parameter(parameter) {}
    CAudioParamEvent(const CAudioParamEvent&) = delete;
    CAudioParamEvent& operator=(const CAudioParamEvent&) = delete;

    // A new event with reference count 1 and no change yet: from the pool of
    // the parameter's collector when it has one; null when memory is short.
    static CAudioParamEvent* create(CAudioParam* parameter, double time);

    // Takes the change's range, values and items (typed values get new ids in
    // this event's table). False, with nothing taken, for a change a storage
    // could not hold.
    bool assign(const CAudioParamChange& change);
    // Folds a later change of the same parameter and group into this event
    // when the ranges touch or overlap and the layouts agree.
    bool merge(const CAudioParamChange& change);
    // Whether merge would take the change.
    bool canMerge(const CAudioParamChange& change) const;

    // Drops one holder's reference; the last one gives the event back to its
    // pool, or destroys it when it has none.
    static void release(CAudioParamEvent* event);
    void addRef() { ++m_refCount; }

    double time() const { return m_time; }
    void setTime(double time) { m_time = time; }
    CAudioParam* parameter() const { return m_parameter; }
    const CAudioParamChange& change() const { return m_change; }
    const CAudioParamData& items() const { return m_items; }
    int32_t refCount() const { return m_refCount; }
    // Whether the values still sit in the event itself.
    bool valuesInline() const
    {
        return m_values == m_inline;
    }

private:
    friend class CAudioParamEventPool;

    ~CAudioParamEvent();
    // A pooled event made new for another change: no change, one reference;
    // the room of its values stays, and so do the items of an earlier text
    // change until assign takes a text change in.
    void reuse(CAudioParam* parameter, double time);

    // Values and item ids of elements [from, to), relative to the event start.
    void releaseItems(int32_t from, int32_t to);
    // Writes n elements of the change at element `at`, copying typed items.
    void copyIn(const CAudioParamChange& change, int32_t at);
    // Keeps the values of the elements both sizes hold.
    void resizeElements(int32_t count);
    void syncChange();

    // The pool's link while the event waits there: the first bytes of the
    // object, as the lock-free stack wants them.
    [[maybe_unused]] void* m_poolLink = nullptr;
    double m_time;
    CAudioParam* m_parameter;
    CAudioParamEventPool* m_pool = nullptr;
    CAudioParamChange m_change;
    double m_inline[kInlineValues] = {};
    double* m_values = m_inline;
    int32_t m_valueCapacity = kInlineValues;
    CAudioParamData m_items;
    int32_t m_refCount = 1;
};

} // namespace zyn
