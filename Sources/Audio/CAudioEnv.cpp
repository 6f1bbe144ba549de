/*
 * Runs the base initialisation first, then takes the viz-fps attribute into a member once.
 */
#include "Audio/CAudioEnv.h"

#include "Core/CError.h"

namespace zyn {

CError* CAudioEnv::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    vizFps = getAttrDouble("viz-fps");
    return nullptr;
}

} // namespace zyn
