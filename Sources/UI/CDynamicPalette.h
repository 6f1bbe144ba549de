#pragma once

#include "Core/CObject.h"
#include "Core/CStringMap.h"
#include "Other/CColor.h"

namespace zyn {

class CDynamicColor;

// The editor's palette object "ui.palette": names of dynamic colours whose
// values may change while the editor runs. It raises
// "dynamic-palette-updated" after a change; root views without a "palette"
// bind to it. Two maps name the colours: plain entries, and series entries,
// which honour a colour's fixed colour. Each entry holds the path of a
// dynamic colour, found anew at every lookup, so an entry never outlives
// its colour; the palette's own dynamic colour children enter themselves
// under their names when its children are built (as series entries when
// their "is-series" is true).
class CDynamicPalette : public CObject
{
public:
    ZYN_MUST_CHECK CError* initChilds() override;

    // The colour of the name at the position, else the fallback colour
    // (traced); never null.
    const CColor* findColor(const CString& name, double position) const;
    const CColor& defaultColor() const { return m_fallback; }
    void setDefaultColor(const CColor& color) { m_fallback = color; }
    // Path from the palette to a dynamic colour.
    void setColorEntry(const CString& name, const CString& path);
    void setSeriesEntry(const CString& name, const CString& path);
    // Tells the listeners that the colours changed.
    ZYN_MUST_CHECK CError* notifyUpdated();

private:
    CDynamicColor* findEntry(const CStringMap<CString>& map, const CString& name) const;

    CStringMap<CString> m_colors;
    CStringMap<CString> m_series;
    CColor m_fallback;
};

} // namespace zyn
