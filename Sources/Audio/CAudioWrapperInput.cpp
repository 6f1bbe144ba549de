/*
 * Presents the host's input channels as a source in the graph: configure() rebuilds the output
 * channels and then opens their queues, and readChannels() asks the linked processes which
 * channels they read.
 */
#include "Audio/CAudioWrapperInput.h"

#include "Audio/COrvikContext.h"

namespace zyn {

CAudioWrapperInput::CAudioWrapperInput(COrvikContext* context)
{
    setContext(nullptr, context, nullptr);
}

void CAudioWrapperInput::configure(double sampleRate, int32_t channels)
{
    setOutputSampleRate(sampleRate);
    clearOutputChannels();
    for (int32_t c = 0; c < channels; ++c)
        addOutputChannel(c, 0, 0);
    openOutputQueues();
    m_channels = channels;
    m_rate = sampleRate;
}

uint64_t CAudioWrapperInput::readChannels() const
{
    uint64_t channels = 0;
    const CAudioProcessOutputLinks& links = outputLinks();
    for (int32_t i = 0; i < links.count(); ++i) {
        const CAudioProcessLink& link = links.link(i);
        // Masks are merged by OR: one reader of channel 0 and another of channel 2 give 5.
        if (link.sourcePort == 0 && link.destination)
            channels |= link.destination->readInputChannels(link.destinationPort);
    }
    return channels;
}

} // namespace zyn
