#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zyn {

// The element "audio:audio-env": one per plug-in instance, the audio
// configuration and running state as the host gives it. Users read and write
// the fields directly; `lock` guards the active flag, the sample rate and the
// parameter collector's pending events.
class CAudioEnv : public CObject
{
public:
    CAudioEnv() = default;

    ZYN_MUST_CHECK CError* init() override;

    CCriticalSection lock{CCriticalSection::kDefaultSpinCount};
    uint8_t active = 0;
    double sampleRate = 44100.0;
    int32_t blockLength = 512;
    int32_t latency = 0;
    double vizFps = 0.0;
    double time = 0.0;
};

} // namespace zyn
