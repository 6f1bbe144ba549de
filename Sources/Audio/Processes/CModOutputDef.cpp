/*
 * Makes output processes, giving null instead of throwing when memory runs out.
 */
#include "Audio/Processes/CModOutputDef.h"

#include "Audio/Processes/CModOutput.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModOutputDef::newProcess() const
{
    return new (std::nothrow) CModOutput();
}

} // namespace zyn
