/*
 * Sorts a container definition's children once, at load time, into child process definitions and
 * links grouped by state id, so later readers need no type tests.
 */
#include "Audio/CAudioProcessDef.h"

#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Core/CError.h"

namespace zyn {

CError* CAudioProcessDef::initChilds()
{
    if (CError* error = CAudioProcessDefBase::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_isAutoLinks = getAttrBool("is-auto-links");
    for (int32_t i = 0; i < getChildCount(); ++i) {
        CObject* child = getChild(i);
        // The lists keep bare pointers to the children; a child of neither type is passed over
        // here.
        if (auto* def = dynamic_cast<CAudioProcessDefBase*>(child))
            m_childDefs.add(def);
        else if (auto* link = dynamic_cast<CAudioProcessLinkDef*>(child))
            m_linksByState.findOrInsert(link->stateId())->value.add(link);
    }
    return nullptr;
}

CAudioProcessBase* CAudioProcessDef::newProcess() const
{
    return new CAudioProcess;
}

} // namespace zyn
