#pragma once

#include "Audio/Processes/CAudioProcessTerminal.h"
#include "Audio/Processes/CModGainModule.h"

namespace zyn {

// The gain process ("audio:modGain"): per channel a gain, polarity and mute, each change
// applied by a crossfade.
class CModGain : public CAudioProcessTerminal<CModGainModule>
{
};

} // namespace zyn
