/*
 * Collects the colour entries among an element's children into a map and answers look-ups by index
 * from it.
 */
#include "UI/CColorSwatch.h"

#include "Core/CError.h"

namespace zyn {

CColorSwatch::~CColorSwatch()
{
    m_colors.clear();
}

CError* CColorSwatch::initChilds()
{
    // The base class goes first, since the loop below walks the children.
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    for (int32_t i = 0; i < getChildCount(); ++i) {
        const CObject* child = getChild(i);
        if (!child->getAttrBool("is-color"))
            continue;
        m_colors.findOrInsert(child->getAttrInt("index"))->value = child->getAttrString("color");
    }
    return nullptr;
}

const CString& CColorSwatch::colorName(int32_t index) const
{
    const auto* node = m_colors.find(index);
    // The returned reference points into the map, so it must not be kept beyond the swatch.
    return node ? node->value : CString::emptyString();
}

} // namespace zyn
