#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modNode": a process definition whose process is a CModNode.
class CModNodeDef : public CAudioProcessDefBase
{
public:
    CModNodeDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
