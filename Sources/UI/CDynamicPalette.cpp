#include "UI/CDynamicPalette.h"

#include "Core/CTrace.h"
#include "UI/CDynamicColor.h"

namespace zyn {

CError* CDynamicPalette::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    for (int32_t i = 0; i < getChildCount(); ++i) {
        auto* color = dynamic_cast<CDynamicColor*>(getChild(i));
        if (!color)
            continue;
        // Its name is the last part of its full name, which is also a path.
        const CString& path = color->getFullName();
        int32_t start = path.length();
        while (start > 0 && path.at(start - 1) != '.')
            --start;
        const CString name = path.mid(start);
        if (color->getAttrBool("is-series"))
            setSeriesEntry(name, path);
        else
            setColorEntry(name, path);
    }
    return nullptr;
}

void CDynamicPalette::setColorEntry(const CString& name, const CString& path)
{
    m_colors.findOrInsert(name)->value = path;
}

void CDynamicPalette::setSeriesEntry(const CString& name, const CString& path)
{
    m_series.findOrInsert(name)->value = path;
}

CDynamicColor* CDynamicPalette::findEntry(const CStringMap<CString>& map, const CString& name) const
{
    const auto* entry = map.find(name);
    return entry ? dynamic_cast<CDynamicColor*>(findObject(entry->value)) : nullptr;
}

const CColor* CDynamicPalette::findColor(const CString& name, double position) const
{
    // An entry whose colour is gone counts as no entry. A colour with an
    // empty list answers with the fallback, untraced: the name is known.
    if (CDynamicColor* entry = findEntry(m_colors, name)) {
        const CColor* color = entry->pickColor(position);
        return color ? color : &m_fallback;
    }
    if (CDynamicColor* series = findEntry(m_series, name)) {
        const CColor* color = series->pickSeriesColor(position);
        return color ? color : &m_fallback;
    }
    CString narrowName = name;
    narrowName.narrow();
    CTrace::write(getFullName(), "Color not found: '%s'", narrowName.chars());
    return &m_fallback;
}

CError* CDynamicPalette::notifyUpdated()
{
    if (CError* error = sendEvent("dynamic-palette-updated"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
