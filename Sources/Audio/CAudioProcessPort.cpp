/*
 * Looks up, adds and removes a port's inputs and forwards by linear search over small tables, and
 * returns its mixed buffers to the context.
 */
#include "Audio/CAudioProcessPort.h"

#include "Audio/COrvikContext.h"

namespace zyn {

CAudioProcessPort::CAudioProcessPort(COrvikContext* context, int32_t index) : index(index), context(context)
{
}

CAudioProcessPort::~CAudioProcessPort()
{
    // The sums go back to the context, so it must outlive the port.
    releaseSums();
}

int32_t CAudioProcessPort::indexOfInput(const CAudioProcessInput* input) const
{
    for (int32_t i = 0; i < inputs.count(); ++i)
        if (inputs[i] == input)
            return i;
    return -1;
}

void CAudioProcessPort::deleteInput(int32_t index)
{
    if (index < 0 || index >= inputs.count())
        return;
    inputs.removeAt(index);
}

int32_t CAudioProcessPort::indexOfForward(const CAudioProcessBase* consumer, int32_t consumerPort) const
{
    for (int32_t i = 0; i < forwardCount; ++i)
        if (forwards[i].consumer == consumer && forwards[i].consumerPort == consumerPort)
            return i;
    return -1;
}

bool CAudioProcessPort::addForward(CAudioProcessBase* consumer, int32_t consumerPort, CAudioProcessInput* input)
{
    if (forwardCount >= kMaxForwards)
        return false;
    forwards[forwardCount++] = SForward{consumer, consumerPort, input, nullptr};
    return true;
}

void CAudioProcessPort::removeForward(int32_t index)
{
    if (index < 0 || index >= forwardCount)
        return;
    // Later forwards move down one place, which keeps their order but makes indexes found earlier
    // past this one stale.
    for (int32_t i = index + 1; i < forwardCount; ++i)
        forwards[i - 1] = forwards[i];
    --forwardCount;
}

void CAudioProcessPort::releaseSums()
{
    for (int32_t k = 0; k < channelCount; ++k) {
        SChannel& channel = channels[k];
        // With a single source the port holds no sum of its own, so that buffer is left alone.
        // Clearing the handle keeps a second call from releasing twice.
        if (channel.sources > 1 && channel.buffer != kOrvikNoBuffer) {
            context->release(channel.buffer);
            channel.buffer = kOrvikNoBuffer;
        }
    }
}

} // namespace zyn
