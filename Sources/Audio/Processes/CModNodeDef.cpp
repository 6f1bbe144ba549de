/*
 * Makes junction processes, giving null instead of throwing when memory runs out.
 */
#include "Audio/Processes/CModNodeDef.h"

#include "Audio/Processes/CModNode.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModNodeDef::newProcess() const
{
    return new (std::nothrow) CModNode();
}

} // namespace zyn
