/*
 * Allocates a bare container process on the heap for each call; the caller owns it.
 */
#include "Audio/CAudioProcessContainerFactory.h"

#include "Audio/CAudioProcessMB.h"
#include "Audio/CAudioProcessStack.h"

namespace zyn {

CAudioProcessBase* newMultibandProcess()
{
    return new CAudioProcessMB;
}

CAudioProcessBase* newStackedProcess()
{
    return new CAudioProcessStack;
}

} // namespace zyn
