/*
 * Creates the bypass process with non-throwing new, so exhausted memory yields null.
 */
#include "Audio/Processes/CModBypassDef.h"

#include "Audio/Processes/CModBypass.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModBypassDef::newProcess() const
{
    return new (std::nothrow) CModBypass();
}

} // namespace zyn
