/*
 * Loads the fonts of a typeface from child elements and answers lookups by style index. initChilds
 * turns each style child's name into a slot through styleOf and fills that slot of m_fonts; font
 * and lineMetrics then read the slots. Until initChilds has sized the array, font gives null for
 * the styles.
 */
#include "UI/Resources/CFontObject.h"

#include "Core/CError.h"
#include "UI/Resources/CDataSetExchange.h"

#include <memory>

namespace zyn {

int32_t CFontObject::styleOf(const CString& name)
{
    // The order has to match the Style enum, as the position found is the slot index: "italic" at
    // 2 is kItalic.
    static const char* const kNames[kStyleCount] = {"bold", "bold-italic", "italic", "regular", "superscript"};
    for (int32_t i = 0; i < kStyleCount; ++i) {
        if (name == kNames[i])
            return i;
    }
    return -1;
}

const CFont* CFontObject::font(int32_t style) const
{
    return style >= 0 && style < m_fonts.count() ? m_fonts[style] : nullptr;
}

bool CFontObject::lineMetrics(double scale, CFontLineMetrics& metrics) const
{
    const CFont* fonts[kStyleCount] = {};
    for (int32_t i = 0; i < kStyleCount; ++i)
        fonts[i] = font(i);
    return CFontLineMetrics::measure(fonts, kStyleCount, font(kRegular), scale, metrics);
}

CError* CFontObject::initChilds()
{
    if (CError* e = CObject::initChilds())
        return CError::add(e, ZYN_HERE, getFullName());
    while (m_fonts.count() > kStyleCount) {
        CFont* extra = m_fonts[m_fonts.count() - 1];
        m_fonts.setCount(m_fonts.count() - 1);
        delete extra;
    }
    m_fonts.setCount(kStyleCount);

    for (int32_t i = 0; i < getChildCount(); ++i) {
        const CObject* child = getChild(i);
        if (!child->getAttrBool("is-font-style"))
            continue;
        // Two children of the same name share a slot, so the later one replaces the earlier one's
        // font.
        const CString& name = child->getAttrString("name");
        const int32_t style = styleOf(name);
        if (style < 0)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_CFontObject_initChilds_UnknownFontStyle Unknown font style '%1'.", name);
        const CString& file = child->getAttrString("file");
        std::unique_ptr<CFont> loaded(new CFont());
        if (CError* e = loaded->loadResource(file)) {
            // The font stays with whatever it read.
            delete m_fonts[style];
            m_fonts[style] = loaded.release();
            return CError::add(e, ZYN_HERE, getFullName());
        }
        if (loaded->fontReadVersion() != CFont::kVersion) {
            CDataSetExchange::traceUnsupported(getFullName(), file, loaded->fontReadVersion());
            // The slot isn't touched here, so a font it already holds survives, and the remaining
            // children still load.
            continue;
        }
        delete m_fonts[style];
        m_fonts[style] = loaded.release();
    }
    return nullptr;
}

} // namespace zyn
