/*
 * Holds a private copy of a parameter change and folds later changes into it. assign sets the
 * range and copies the values in; merge works out how the two ranges lie, makes room with
 * resizeElements and lets copyIn write the newer values over the older. Both end with syncChange,
 * which points the change at the event's own storage. Typed values are ids into the event's item
 * table, so replacing a value also means removing its item.
 */
#include "Audio/CAudioParamEvent.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEventPool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zyn {

CAudioParamEvent* CAudioParamEvent::create(CAudioParam* parameter, double time)
{
    if (CAudioParamCollector* collector = parameter ? parameter->collector() : nullptr)
        return collector->eventPool().take(parameter, time);
    return new (std::nothrow) CAudioParamEvent(parameter, time);
}

void CAudioParamEvent::release(CAudioParamEvent* event)
{
    if (!event)
        return;
    // The last reference is not counted down: a pooled event waits with count 1, and reuse sets it
    // again.
    if (event->m_refCount > 1)
        --event->m_refCount;
    else if (event->m_pool)
        event->m_pool->give(event);
    else
        delete event;
}

void CAudioParamEvent::reuse(CAudioParam* parameter, double time)
{
    m_time = time;
    m_parameter = parameter;
    m_change = CAudioParamChange();
    // The items of an earlier text change stay until the next one: freeing
    // them here would free on the audio thread, whose own changes (the
    // host's state) take events from the pool too and carry no items.
    m_refCount = 1;
}

CAudioParamEvent::~CAudioParamEvent()
{
    if (m_values != m_inline)
        delete[] m_values;
}

void CAudioParamEvent::syncChange()
{
    // Growing moves m_values to another array, so the pointer is renewed after the last resize.
    m_change.values = m_change.elementCount > 0 ? m_values : nullptr;
    m_change.items = &m_items;
}

void CAudioParamEvent::resizeElements(int32_t count)
{
    // Counts are bounded by CAudioParamChange::isWellFormed.
    const int32_t needed = count * m_change.layout.elementSize;
    if (needed > m_valueCapacity) {
        int32_t capacity = m_valueCapacity;
        // Doubling from 16, a need of 40 values gives room for 64.
        while (capacity < needed)
            capacity *= 2;
        double* grown = new double[capacity]();
        // Copies by the old element count, which is why the new one is stored only at the end.
        std::memcpy(grown, m_values, size_t(m_change.elementCount) * m_change.layout.elementSize * sizeof(double));
        if (m_values != m_inline)
            delete[] m_values;
        m_values = grown;
        m_valueCapacity = capacity;
    }
    // Kept room can still hold values of an earlier, longer change.
    for (int32_t i = m_change.elementCount * m_change.layout.elementSize; i < needed; ++i)
        m_values[i] = 0.0;
    m_change.elementCount = count;
}

void CAudioParamEvent::releaseItems(int32_t from, int32_t to)
{
    if (!m_change.layout.isTyped())
        return;
    for (int32_t i = from; i < to; ++i)
        m_items.removeItem(CAudioParamData::idOf(m_values[i]));
}

void CAudioParamEvent::copyIn(const CAudioParamChange& change, int32_t at)
{
    const int32_t s = change.layout.elementSize;
    if (change.elementCount <= 0 || !change.values)
        return;
    if (!change.layout.isTyped()) {
        std::memcpy(m_values + int64_t(at) * s, change.values, size_t(change.elementCount) * s * sizeof(double));
        return;
    }
    // An id counts only in its own table, so the item is copied and the new id stored.
    for (int32_t i = 0; i < change.elementCount; ++i) {
        const int32_t id = CAudioParamData::idOf(change.values[i]);
        m_values[at + i] = change.items ? double(m_items.copyItem(id, *change.items)) : 0.0;
    }
}

bool CAudioParamEvent::assign(const CAudioParamChange& change)
{
    if (!change.isWellFormed() || (change.elementCount > 0 && !change.values))
        return false;
    // Item ids start again at 1, as in a new event.
    if (change.layout.isTyped() && m_items.lastId() > 0)
        m_items = CAudioParamData();
    m_change = change;
    // The caller's array is not kept. With the count at 0, resizeElements carries nothing over
    // from an earlier change, and it already works with the new layout.
    m_change.values = nullptr;
    m_change.elementCount = 0;
    resizeElements(change.elementCount);
    copyIn(change, 0);
    syncChange();
    return true;
}

bool CAudioParamEvent::canMerge(const CAudioParamChange& change) const
{
    if (!(change.layout == m_change.layout) || !change.isWellFormed() || (change.elementCount > 0 && !change.values))
        return false;
    const int64_t F = m_change.firstElement;
    // For an event of elements 4 to 6, a change at 7 still touches it (7 - 4 = 3), while one at 8
    // leaves a gap.
    const int64_t f = change.firstElement;
    // A gap between the two ranges has no values to fill it with.
    if (f > F)
        return f - F <= m_change.elementCount;
    // A change that truncates from at or before the event's start replaces all of it, so a gap
    // does not matter.
    return change.truncate || f + change.elementCount >= F;
}

bool CAudioParamEvent::merge(const CAudioParamChange& change)
{
    if (!canMerge(change))
        return false;
    const int32_t F = m_change.firstElement;
    const int32_t N = m_change.elementCount;
    const int32_t f = change.firstElement;
    const int32_t n = change.elementCount;
    const int32_t s = m_change.layout.elementSize;

    if (f > F) {
        const int32_t at = f - F;
        if (at > N)
            return false;
        // Only the overlapped elements lose their items, and before copyIn overwrites the ids that
        // name them.
        releaseItems(at, std::min(N, at + n));
        if (at + n > N)
            resizeElements(at + n);
        copyIn(change, at);
        // Elements past the change's end go. Without truncate in the change, the event keeps the
        // flag it had.
        if (change.truncate) {
            resizeElements(at + n);
            m_change.truncate = true;
        }
    } else if (change.truncate) {
        releaseItems(0, N);
        m_change.firstElement = f;
        resizeElements(n);
        copyIn(change, 0);
        m_change.truncate = true;
    } else {
        if (f + n < F)
            return false;
        // Example: event 4 to 6, change 2 to 4. The overlap is 1 and the tail 2, so the count
        // becomes 5, the values of 5 and 6 move from index 1 to 3, and the change fills indexes 0
        // to 2.
        if (F + N > f + n) {
            // The change's values, then the event's from element f + n on.
            const int32_t overlap = f + n - F;
            const int32_t tail = N - overlap;
            releaseItems(0, overlap);
            resizeElements(n + tail);
            std::memmove(m_values + int64_t(n) * s, m_values + int64_t(overlap) * s,
                         size_t(tail) * s * sizeof(double));
        } else {
            releaseItems(0, N);
            resizeElements(n);
        }
        copyIn(change, 0);
        m_change.firstElement = f;
    }
    syncChange();
    return true;
}

} // namespace zyn
