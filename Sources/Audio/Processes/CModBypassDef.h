#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modBypass": a process definition whose process is a CModBypass.
class CModBypassDef : public CAudioProcessDefBase
{
public:
    CModBypassDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
