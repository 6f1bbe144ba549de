#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CArray.h"
#include "Core/CIntMap.h"

namespace zyn {

class CAudioProcessLinkDef;

// The element "audio:process-def": a container of child process definitions
// and of the links between them.
class CAudioProcessDef : public CAudioProcessDefBase
{
public:
    CAudioProcessDef() = default;

    ZYN_MUST_CHECK CError* initChilds() override;
    // A container process, its children still to be made.
    CAudioProcessBase* newProcess() const override;

    bool isAutoLinks() const { return m_isAutoLinks; }
    // Child process definitions in document order.
    const CArray<CAudioProcessDefBase*>& childDefs() const { return m_childDefs; }
    // Links by their state id, each list in document order.
    const CIntMap<CArray<CAudioProcessLinkDef*>>& linksByState() const { return m_linksByState; }

private:
    bool m_isAutoLinks = false;
    CArray<CAudioProcessDefBase*> m_childDefs;
    CIntMap<CArray<CAudioProcessLinkDef*>> m_linksByState;
};

} // namespace zyn
