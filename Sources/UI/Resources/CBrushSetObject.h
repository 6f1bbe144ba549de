#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Other/CBrushSet.h"

namespace zyn {

class CAttrValue;
class CClassInfo;

// The element "brushset": loads the brush set named by its attribute "file" (an
// embedded resource name, else a file) and holds it; a new name replaces the
// brush set only when the new one loads.
class CBrushSetObject : public CObject
{
public:
    CBrushSetObject() = default;
    ~CBrushSetObject() override;

    ZYN_MUST_CHECK virtual CError* attrFile(CAttrValue& value);

    // Null until a "file" value has loaded.
    const CBrushSet* brushSet() const { return m_brushSet; }

    static void registerHandlers(CClassInfo& info);

private:
    CBrushSet* m_brushSet = nullptr;
};

} // namespace zyn
