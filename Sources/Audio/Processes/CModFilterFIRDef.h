#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modFilterFIR": a process definition whose process is a CModFilterFIR.
class CModFilterFIRDef : public CAudioProcessDefBase
{
public:
    CModFilterFIRDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
