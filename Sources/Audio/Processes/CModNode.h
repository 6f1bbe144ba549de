#pragma once

#include "Audio/CAudioProcessBase.h"

#include <cstdint>

namespace zyn {

// The junction "audio:modNode": its output carries exactly the channels of
// its main input, the same buffers passed on by reference to every outgoing
// link. What it adds are the graph's input services (links summed into one
// input, inputs aligned in latency and time) and fan-out at no sample cost.
class CModNode : public CAudioProcessBase
{
public:
    CModNode() = default;

    // After an input format change: announces the input's channels.
    void update() override;
    void process() override;

    int32_t channelCount() const { return m_channelCount; }

private:
    // The main port's slot table and channel keys as of the last format.
    CAudioChannelDesc* const* m_slots = nullptr;
    int32_t m_keys[CAudioProcessPort::kMaxChannels] = {};
    int32_t m_channelCount = 0;
};

} // namespace zyn
