/*
 * Makes gain processes, giving null instead of throwing when memory runs out.
 */
#include "Audio/Processes/CModGainDef.h"

#include "Audio/Processes/CModGain.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModGainDef::newProcess() const
{
    return new (std::nothrow) CModGain();
}

} // namespace zyn
