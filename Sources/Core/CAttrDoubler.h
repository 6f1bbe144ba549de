#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CClassInfo;

// Element "core:attr-doubler": copies its own attribute "value" into the
// attribute named by "attr" of each object of its "target" list (paths
// separated by blanks), every time "value" is set. The targets are resolved
// once, in init; the definitions name only ancestors, which outlive the
// doubler.
class CAttrDoubler : public CObject
{
public:
    ZYN_MUST_CHECK CError* init() override;
    // Handler of "value".
    ZYN_MUST_CHECK virtual CError* attrValue(CAttrValue& value);

    static void registerHandlers(CClassInfo& info);

    int32_t targetCount() const { return m_targets.count(); }
    CObject* target(int32_t index) const { return m_targets[index]; }
    const CString& targetAttrName() const { return m_targetAttrName; }

private:
    CArray<CObject*> m_targets;
    CString m_targetAttrName;
};

} // namespace zyn
