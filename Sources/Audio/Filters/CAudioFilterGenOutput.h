#pragma once

#include "Audio/Filters/CAudioFilterRecord.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

// What generators write into; the caller owns it. Each generator appends its
// records and adds its latency in samples. A caller that designs again and
// again keeps one output and clears it: the records it held wait for the
// generators' next designs with the room of their lists, so that designing
// anew takes no memory.
class CAudioFilterGenOutput
{
public:
    CAudioFilterGenOutput() = default;
    CAudioFilterGenOutput(const CAudioFilterGenOutput&) = delete;
    CAudioFilterGenOutput& operator=(const CAudioFilterGenOutput&) = delete;

    int32_t latency() const { return m_latency; }
    // Saturates rather than wraps.
    void addLatency(int32_t samples);

    CPtrArray<CAudioFilterRecord>& records() { return m_records; }
    const CPtrArray<CAudioFilterRecord>& records() const { return m_records; }

    // A record for a generator to fill and append: one the output cleared
    // before, else a new one; null without memory.
    CAudioFilterRecord* takeRecord();
    // A record taken and not appended comes back here.
    void giveBack(CAudioFilterRecord* record) noexcept;
    // No records and no latency; the records wait for reuse, each holding
    // no buffer and no plan.
    void clear() noexcept;

private:
    int32_t m_latency = 0;
    CPtrArray<CAudioFilterRecord> m_records;
    CPtrArray<CAudioFilterRecord> m_spare;
};

} // namespace zyn
