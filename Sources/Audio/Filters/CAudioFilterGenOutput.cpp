#include "Audio/Filters/CAudioFilterGenOutput.h"

namespace zyn {

void CAudioFilterGenOutput::addLatency(int32_t samples)
{
    const int64_t sum = int64_t(m_latency) + samples;
    m_latency = sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : int32_t(sum));
}

} // namespace zyn
