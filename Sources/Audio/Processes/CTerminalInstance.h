#pragma once

#include "Audio/OrvikBufferHolder.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>
#include <memory>

namespace zyn {

// One module instance of a terminal process: the module whose output is (or
// becomes) the instance's output and, while a crossfade runs, the module
// being faded out, with the fade's progress and one fade state (three
// doubles in a context buffer) per output channel.
class CTerminalInstance
{
public:
    CTerminalInstance() = default;
    CTerminalInstance(const CTerminalInstance&) = delete;
    CTerminalInstance& operator=(const CTerminalInstance&) = delete;

    void releaseFadeStates()
    {
        for (int32_t i = 0; i < fadeStateCount; ++i)
            fadeStates[i].reset();
        fadeStateCount = 0;
    }

    // Back to the state of a new instance, its modules and fade states
    // already given back: a pooled instance starts like a fresh one.
    void clearFade()
    {
        crossfading = 0;
        fadeDone = 0;
        changedDuringFade = 0;
        delayRemaining = 0;
        fadeRemaining = 0;
    }

    std::unique_ptr<CAudioModule> current;
    std::unique_ptr<CAudioModule> previous;
    uint8_t crossfading = 0;
    // Set through the process's wake-up list when the fade's end is reached.
    uint8_t fadeDone = 0;
    uint8_t changedDuringFade = 0;
    // Samples of the previous module's output still to play alone.
    int32_t delayRemaining = 0;
    int32_t fadeRemaining = 0;
    OrvikBufferHolder fadeStates[CAudioModule::kMaxChannels];
    int32_t fadeStateCount = 0;
};

} // namespace zyn
