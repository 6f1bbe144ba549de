/*
 * Builds the router process on request; a failed allocation yields null, not an exception.
 */
#include "Audio/Processes/CModRouterDef.h"

#include "Audio/Processes/CModRouter.h"

#include <new>

namespace zyn {

CAudioProcessBase* CModRouterDef::newProcess() const
{
    return new (std::nothrow) CModRouter();
}

} // namespace zyn
