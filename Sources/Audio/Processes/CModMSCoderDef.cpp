/*
 * Makes mid/side coder processes, giving null instead of throwing when memory runs out.
 */
#include "Audio/Processes/CModMSCoderDef.h"

#include "Audio/Processes/CModMSCoder.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModMSCoderDef::newProcess() const
{
    return new (std::nothrow) CModMSCoder();
}

} // namespace zyn
