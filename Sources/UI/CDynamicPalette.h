#pragma once

#include "Core/CObject.h"
#include "Core/CStringMap.h"
#include "Other/CColor.h"

namespace zyn {

// The editor's palette object "ui.palette": colours by name that may change
// while the editor runs. It raises "dynamic-palette-updated" after a change;
// root views without a "palette" bind to it.
//
// Dynamic colours (reference chains, colour lists, fixed series colours) are
// still to come; until then each name holds one plain colour.
class CDynamicPalette : public CObject
{
public:
    // The colour of the name, else the fallback colour (traced); never null.
    const CColor* findColor(const CString& name, double position) const;
    const CColor& defaultColor() const { return m_fallback; }
    void setDefaultColor(const CColor& color) { m_fallback = color; }
    void setColor(const CString& name, const CColor& color);
    // Tells the listeners that the colours changed.
    ZYN_MUST_CHECK CError* notifyUpdated();

private:
    CStringMap<CColor> m_colors;
    CColor m_fallback;
};

} // namespace zyn
