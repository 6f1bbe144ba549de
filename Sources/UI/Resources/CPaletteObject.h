#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Other/CPalette.h"

namespace zyn {

class CAttrValue;
class CClassInfo;

// The element "palette": loads the palette named by its attribute "file" (an
// embedded resource name, else a file) and holds it; a new name replaces the
// palette only when the new one loads.
class CPaletteObject : public CObject
{
public:
    CPaletteObject() = default;
    ~CPaletteObject() override;

    ZYN_MUST_CHECK virtual CError* attrFile(CAttrValue& value);

    // Null until a "file" value has loaded.
    const CPalette* palette() const { return m_palette; }

    static void registerHandlers(CClassInfo& info);

private:
    CPalette* m_palette = nullptr;
};

} // namespace zyn
