#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

namespace zyn {

class CAudioParamLinkedFilter;

// The base of the parameter filter definitions, children of a process
// definition: the names of the filter's source and destination parameters,
// as written (the process resolves them). Each kind of filter has its own
// definition element.
class CAudioParamFilterDef : public CObject
{
public:
    CAudioParamFilterDef() = default;

    ZYN_MUST_CHECK CError* init() override;

    // A new filter of the definition's kind, owned by the caller; none for
    // the base, which is of no kind.
    virtual CAudioParamLinkedFilter* newFilter() const { return nullptr; }

    const CPtrArray<CString>& sourceNames() const { return m_sourceNames; }
    const CPtrArray<CString>& destinationNames() const { return m_destinationNames; }

private:
    CPtrArray<CString> m_sourceNames;
    CPtrArray<CString> m_destinationNames;
};

} // namespace zyn
