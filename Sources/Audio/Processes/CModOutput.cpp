/*
 * Reports the input latency to the environment on a format change and consumes runs already read.
 */
#include "Audio/Processes/CModOutput.h"

#include "Audio/CAudioEnv.h"

namespace zyn {

void CModOutput::update()
{
    if (formatChanged() && env())
        env()->latency = inputLatency();
}

bool CModOutput::finishRun()
{
    advanceTime(runnableLength() / sampleRate());
    return publishOutputs();
}

} // namespace zyn
