#pragma once

#include "Audio/CAudioProcessDefBase.h"

namespace zyn {

// The element "audio:modMSCoder": a process definition whose process is a CModMSCoder.
class CModMSCoderDef : public CAudioProcessDefBase
{
public:
    CModMSCoderDef() = default;

    // Null when there is no memory for it.
    CAudioProcessBase* newProcess() const override;
};

} // namespace zyn
