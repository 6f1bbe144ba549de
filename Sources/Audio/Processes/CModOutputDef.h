#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modOutput": a process definition whose process is a CModOutput.
class CModOutputDef : public CAudioProcessDefBase
{
public:
    CModOutputDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
