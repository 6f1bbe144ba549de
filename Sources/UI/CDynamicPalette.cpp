#include "UI/CDynamicPalette.h"

#include "Core/CTrace.h"

namespace zyn {

const CColor* CDynamicPalette::findColor(const CString& name, double /*position*/) const
{
    if (const auto* entry = m_colors.find(name))
        return &entry->value;
    CString narrowName = name;
    narrowName.narrow();
    CTrace::write(getFullName(), "Color not found: '%s'", narrowName.chars());
    return &m_fallback;
}

void CDynamicPalette::setColor(const CString& name, const CColor& color)
{
    m_colors.findOrInsert(name)->value = color;
}

CError* CDynamicPalette::notifyUpdated()
{
    if (CError* error = sendEvent("dynamic-palette-updated"))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
