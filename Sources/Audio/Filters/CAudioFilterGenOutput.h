#pragma once

#include "Audio/Filters/CAudioFilterRecord.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

// What generators write into; the caller owns it. Each generator appends its
// records and adds its latency in samples.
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

private:
    int32_t m_latency = 0;
    CPtrArray<CAudioFilterRecord> m_records;
};

} // namespace zyn
