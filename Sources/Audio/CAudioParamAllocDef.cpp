/*
 * Reads the binding's name, id and scope flags from the element's attributes, and fails with the
 * element's full name when the parameter name is empty.
 */
#include "Audio/CAudioParamAllocDef.h"

#include "Core/CError.h"

namespace zyn {

CError* CAudioParamAllocDef::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_paramName = getAttrString("param-name");
    if (m_paramName.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioParamAllocDef_init_InvalidParamName Invalid parameter name specified.");
    m_index = getAttrInt("index");
    m_useAllGroups = getAttrBool("use-all-groups");
    m_useAllElements = getAttrBool("use-all-elements");
    // Initialising drops the link to the sibling definition, so setParamDef has to be called after
    // init.
    m_paramDef = nullptr;
    return nullptr;
}

} // namespace zyn
