#pragma once

#include "Audio/Processes/CAudioProcessTerminal.h"
#include "Audio/Processes/CModBypassModule.h"

namespace zyn {

// The bypass process ("audio:modBypass"): per channel the processed signal of port 0, the dry
// signal of port 1, or noise while its group is silenced by a solo; changes crossfade.
class CModBypass : public CAudioProcessTerminal<CModBypassModule>
{
};

} // namespace zyn
