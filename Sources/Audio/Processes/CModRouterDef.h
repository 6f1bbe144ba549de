#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modRouter": a process definition whose process is a CModRouter.
class CModRouterDef : public CAudioProcessDefBase
{
public:
    CModRouterDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
