#pragma once

#include "Audio/CAudioProcessBase.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// The host's end of an instance's audio graph: a source with no inputs whose
// output channels 0 to n - 1 carry the host's input channels at the current
// sample rate. The wrapper hands it one context buffer per channel and piece.
class CAudioWrapperInput : public CAudioProcessBase
{
public:
    explicit CAudioWrapperInput(COrvikContext* context);

    // A new input format: rate and channel count. Audio published before
    // stays queued in order downstream.
    void configure(double sampleRate, int32_t channels);
    // Passes a filled context buffer of `frames` frames on as channel c.
    void publish(int32_t channel, OrvikBufferRef buffer, int32_t frames) { publishBuffer(channel, buffer, frames); }
    // The same, the caller's use of the buffer going with it.
    void publishTaking(int32_t channel, OrvikBufferRef buffer, int32_t frames)
    {
        publishTakingBuffer(channel, buffer, frames);
    }
    // The channels (bit c for channel c) some process the input feeds reads
    // now or at its next block. The others need not be published: every
    // process drains its inputs within the piece it is fed, so a channel
    // that was skipped joins the next piece it is read in step with the
    // rest. Channel 0, which paces each link's reader, must always be.
    uint64_t readChannels() const;
    // After every channel of a piece: the input's time moves on.
    void finishPiece(int32_t frames) { advanceTime(frames / m_rate); }

    int32_t channels() const { return m_channels; }
    double rate() const { return m_rate; }

private:
    int32_t m_channels = 0;
    double m_rate = 44100.0;
};

} // namespace zyn
