#pragma once

#include "Audio/Processes/CAudioProcessTerminal.h"
#include "Audio/Processes/CModFilterFIRModule.h"

namespace zyn {

// The FIR filter process ("audio:modFilterFIR"): per channel a filter designed by the
// definition's generator array from its parameters, run as a partitioned convolution; a new
// design crossfades from the running filter.
class CModFilterFIR : public CAudioProcessTerminal<CModFilterFIRModule>
{
};

} // namespace zyn
