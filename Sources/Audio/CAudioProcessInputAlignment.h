#pragma once

#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

class CAudioInputDelay;
struct CAudioBufferNode;
class CAudioProcessPort;
class COrvikContext;

// Lines up what the inputs of a process deliver. An input whose source runs
// later than the process gets a lead-in ahead of its queued buffers, so
// that it starts with the others; a channel that arrives with less latency
// than the process's input latency gets a delay (kept on its input) for the
// difference. The format update brings both up to date; every block
// preparation runs the delays over the runnable length, in port, input and
// channel order.
class CAudioProcessInputAlignment
{
public:
    // Longest lead-in a late input is given (the reach of a buffer handle).
    static constexpr int32_t kMaxLeadInFrames = 65536;

    // Out of line: the delays it owns are only declared here.
    CAudioProcessInputAlignment();
    ~CAudioProcessInputAlignment();
    CAudioProcessInputAlignment(const CAudioProcessInputAlignment&) = delete;
    CAudioProcessInputAlignment& operator=(const CAudioProcessInputAlignment&) = delete;

    void setContext(COrvikContext* context) { m_context = context; }

    // Puts a lead-in ahead of every input with a time difference and cuts
    // the runnable length at what the input then holds.
    void addLeadIns(const CPtrArray<CAudioProcessPort>& ports, int32_t& runnableLength);
    // Creates, sets and destroys the delays for the input latency; a rate
    // change makes every kept delay forget its history.
    void updateDelays(const CPtrArray<CAudioProcessPort>& ports, int32_t inputLatency, bool rateChanged);
    // Off the audio thread: delays waiting in the pool, each with its first
    // ring block, for up to `channels` channels of every input, and room in
    // the list of live ones, so that a new format takes no heap for them.
    void prepareDelays(const CPtrArray<CAudioProcessPort>& ports, int32_t channels);
    void applyDelays(int32_t runnableLength)
    {
        for (CAudioInputDelay* delay : m_delays)
            applyDelay(delay, runnableLength);
    }
    // Delays forget their history; a change in progress completes at once.
    void reset();

    int32_t delayCount() const { return m_delays.count(); }
    int32_t spareDelayCount() const { return m_spareDelays.count(); }
    // Lead-ins that could not be queued because a ring was full.
    int32_t refusedBuffers() const { return m_refusedBuffers; }

private:
    // Runs a channel's delay over n frames.
    void applyDelay(CAudioInputDelay* entry, int32_t n);
    // A pooled delay started anew, else a new one; null when none can be had.
    CAudioInputDelay* takeDelay(CAudioBufferNode** headSlot);
    void retireDelay(CAudioInputDelay* delay);

    COrvikContext* m_context = nullptr;
    // Every live delay, in port, input and channel order; owned by the inputs.
    CArray<CAudioInputDelay*> m_delays;
    CPtrArray<CAudioInputDelay> m_spareDelays;
    int32_t m_refusedBuffers = 0;
};

} // namespace zyn
