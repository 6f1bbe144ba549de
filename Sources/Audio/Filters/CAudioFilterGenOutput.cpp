/*
 * Sums latency and moves filter records between two lists, those in use and the spares. clear
 * sends each record through giveBack, which resets it for the spare list, and takeRecord draws on
 * that list before it allocates.
 */
#include "Audio/Filters/CAudioFilterGenOutput.h"

#include <new>

namespace zyn {

void CAudioFilterGenOutput::addLatency(int32_t samples)
{
    // Added in 64 bits, where two 32-bit values cannot overflow.
    const int64_t sum = int64_t(m_latency) + samples;
    m_latency = sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : int32_t(sum));
}

CAudioFilterRecord* CAudioFilterGenOutput::takeRecord()
{
    if (const int32_t n = m_spare.count()) {
        CAudioFilterRecord* record = m_spare[n - 1];
        m_spare.setCount(n - 1);
        return record;
    }
    return new (std::nothrow) CAudioFilterRecord();
}

void CAudioFilterGenOutput::giveBack(CAudioFilterRecord* record) noexcept
{
    if (!record)
        return;
    record->reset();
    try {
        // Adding can throw, which must not leave a noexcept function.
        m_spare.add(record);
    } catch (const std::bad_alloc&) {
        delete record;
    }
}

void CAudioFilterGenOutput::clear() noexcept
{
    m_latency = 0;
    const int32_t n = m_records.count();
    // Taken out first, so that no record is in both lists.
    for (int32_t i = n - 1; i >= 0; --i) {
        CAudioFilterRecord* record = m_records[i];
        m_records.setCount(i);
        giveBack(record);
    }
}

} // namespace zyn
