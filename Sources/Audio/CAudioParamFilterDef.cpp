/*
 * Reads the two comma-separated name lists of a filter definition once the base object has
 * initialised, and fails when either is empty, so a definition that passed has at least one source
 * and one destination.
 */
#include "Audio/CAudioParamFilterDef.h"

#include "Core/CError.h"

namespace zyn {

CError* CAudioParamFilterDef::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    getAttrString("src").split(m_sourceNames, u',', true);
    if (m_sourceNames.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamFilterDef_init_NoSrcParams No source parameters defined.");
    getAttrString("dst").split(m_destinationNames, u',', true);
    if (m_destinationNames.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamFilterDef_init_NoDstParams No destination parameters defined.");
    return nullptr;
}

} // namespace zyn
