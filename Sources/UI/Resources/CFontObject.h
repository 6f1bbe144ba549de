#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/MustCheck.h"
#include "Other/CFont.h"
#include "Other/CFontLineMetrics.h"

namespace zyn {

class CClassInfo;

// The element "font": up to five styles of one typeface, each loaded from the
// "file" of a child with "is-font-style" true, named after its style.
class CFontObject : public CObject
{
public:
    enum Style : int32_t { kBold = 0, kBoldItalic = 1, kItalic = 2, kRegular = 3, kSuperscript = 4, kStyleCount = 5 };

    // Builds the children, then loads the style fonts in child order. An
    // unknown style name or a failing load ends it with the error; a font of
    // another version is traced and left out.
    ZYN_MUST_CHECK CError* initChilds() override;

    // Null when no child supplies the style.
    const CFont* font(int32_t style) const;
    // The line metrics over the five styles (absent ones replaced by the
    // regular font) at the scale; false when the object holds no font.
    bool lineMetrics(double scale, CFontLineMetrics& metrics) const;

    // The style index of a child name, or -1.
    static int32_t styleOf(const CString& name);

private:
    CPtrArray<CFont> m_fonts;
};

} // namespace zyn
