#pragma once

#include "Audio/Filters/CFirDesignPlanRef.h"
#include "Audio/OrvikBufferHolder.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

// One filter a generator produced. A FIR is a record whose leading value is 0
// and whose second coefficient list is empty: its taps are the first list.
// The user of the record (the FIR filter module) puts the taps into a context
// buffer, which the record then holds and returns when destroyed.
//
// A record also tells its own delay in samples (the generators add it to
// their output's latency as well) and holds the design plan it came from: a
// user that keeps the plan (moves it out) keeps it listed, so that its next
// design of the same length, rate and range allocates nothing.
class CAudioFilterRecord
{
public:
    CAudioFilterRecord() = default;
    CAudioFilterRecord(const CAudioFilterRecord&) = delete;
    CAudioFilterRecord& operator=(const CAudioFilterRecord&) = delete;

    double leadValue() const { return m_leadValue; }
    void setLeadValue(double value) { m_leadValue = value; }
    bool isFir() const { return m_leadValue == 0.0 && m_coefs2.isEmpty(); }

    CArray<double>& coefs() { return m_coefs; }
    const CArray<double>& coefs() const { return m_coefs; }
    CArray<double>& coefs2() { return m_coefs2; }
    const CArray<double>& coefs2() const { return m_coefs2; }

    OrvikBufferHolder& buffer() { return m_buffer; }
    int32_t length() const { return m_length; }
    void setLength(int32_t length) { m_length = length; }

    // As a new record, keeping the room of its lists: no buffer, no plan.
    void reset()
    {
        m_leadValue = 0.0;
        m_coefs.clear();
        m_coefs2.clear();
        m_buffer.reset();
        m_length = 0;
        m_latency = 0;
        m_designPlan.reset();
    }

    int32_t latency() const { return m_latency; }
    void setLatency(int32_t samples) { m_latency = samples; }
    CFirDesignPlanRef& designPlan() { return m_designPlan; }

private:
    double m_leadValue = 0.0;
    CArray<double> m_coefs;
    CArray<double> m_coefs2;
    OrvikBufferHolder m_buffer;
    int32_t m_length = 0;
    int32_t m_latency = 0;
    CFirDesignPlanRef m_designPlan;
};

} // namespace zyn
