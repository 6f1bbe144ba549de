#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modGain": a process definition whose process is a CModGain.
class CModGainDef : public CAudioProcessDefBase
{
public:
    CModGainDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
