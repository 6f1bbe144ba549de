#pragma once

#include "Core/CIntMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

// Element "ui:color-swatch": gives palette colours small numbers. Every
// child whose "is-color" is true is an entry mapping its "index" to its
// "color" (a palette colour name); a later entry with the same index wins.
// The map is built once, when the children are; readers resolve the names.
class CColorSwatch : public CObject
{
public:
    ~CColorSwatch() override;

    ZYN_MUST_CHECK CError* initChilds() override;

    // The colour name of an index; the empty text for an index without one.
    const CString& colorName(int32_t index) const;
    const CIntMap<CString>& colors() const { return m_colors; }

private:
    CIntMap<CString> m_colors;
};

} // namespace zyn
