#pragma once

#include "Audio/CAudioParamInfo.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

// The element "audio:param": the description of one parameter, read once
// from its attributes when it is initialised. Parameters copy the description
// from here; the element itself never changes afterwards, and its own copy
// stays marked invalid.
class CAudioParamDef : public CObject
{
public:
    CAudioParamDef() = default;

    ZYN_MUST_CHECK CError* init() override;

    const CAudioParamInfo& info() const { return m_info; }

private:
    ZYN_MUST_CHECK CError* readInfo();

    CAudioParamInfo m_info;
};

} // namespace zyn
