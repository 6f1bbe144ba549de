/*
 * Ties the multiband definition element to the filter class it creates.
 */
#include "Audio/CAudioParamFilterMBDef.h"

#include "Audio/CAudioParamFilterMB.h"

namespace zyn {

CAudioParamLinkedFilter* CAudioParamFilterMBDef::newFilter() const
{
    return new CAudioParamFilterMB();
}

} // namespace zyn
