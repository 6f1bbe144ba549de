#pragma once

#include "Audio/CAudioProcessBase.h"

#include <cstdint>

namespace zyn {

// The end of an instance's audio graph, "audio:modOutput". The host wrapper
// makes it from the shared definition outside the graph, links the graph's
// output to it and runs its block preparation itself, taking the finished
// channels from its input. Its own work is to report the graph's latency:
// each input format change writes the input latency into the instance's
// environment, which the wrapper compares around every host block.
class CModOutput : public CAudioProcessBase
{
public:
    CModOutput() = default;

    void update() override;
    // Nothing: the wrapper reads the input.
    void process() override {}
    // The wrapper's end of a run it prepared (prepareRun) and read: the
    // process time moves on by the run and the run is consumed from the
    // input. True when nothing more is queued.
    bool finishRun();

    // What the wrapper writes and reads: the sample type of the host's
    // buffers, whether they are interleaved (never) and how many output
    // channels it fills.
    bool isDoublePrecision() const { return m_doublePrecision; }
    void setDoublePrecision(bool on) { m_doublePrecision = on; }
    bool isInterleaved() const { return m_interleaved; }
    int32_t outputChannelCount() const { return m_outputChannelCount; }
    void setOutputChannelCount(int32_t count) { m_outputChannelCount = count; }

private:
    bool m_doublePrecision = false;
    bool m_interleaved = false;
    int32_t m_outputChannelCount = 0;
};

} // namespace zyn
