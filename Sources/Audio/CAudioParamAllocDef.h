#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioParamDef;

// The element "audio:param-alloc": a parameter that the owning process's
// module binds under a numeric id. The name is relative to the process.
class CAudioParamAllocDef : public CObject
{
public:
    CAudioParamAllocDef() = default;

    ZYN_MUST_CHECK CError* init() override;

    const CString& paramName() const { return m_paramName; }
    int32_t index() const { return m_index; }
    bool useAllGroups() const { return m_useAllGroups; }
    bool useAllElements() const { return m_useAllElements; }

    // The "audio:param" sibling of the same name, set by the process
    // definition when it gathers its children; null when there is none.
    CAudioParamDef* paramDef() const { return m_paramDef; }
    void setParamDef(CAudioParamDef* def) { m_paramDef = def; }

private:
    CString m_paramName;
    int32_t m_index = 0;
    bool m_useAllGroups = false;
    bool m_useAllElements = false;
    CAudioParamDef* m_paramDef = nullptr;
};

} // namespace zyn
