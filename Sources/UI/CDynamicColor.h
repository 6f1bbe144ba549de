#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Other/CColor.h"

namespace zyn {

// A colour of the dynamic palette whose value may change while the editor
// runs: a list of colours picked by a position from 0 to 1, an optional
// fixed colour that answers series lookups, and a reference ("reference",
// a path from this object, read at init) to another dynamic colour that,
// when it resolves, answers in place of this one.
class CDynamicColor : public CObject
{
public:
    // Entries beyond this are refused, so that a stray source cannot make
    // the list grow without end.
    static constexpr int32_t kMaxListColors = 1024;
    // References followed at most, so that a chain that returns to a colour
    // already visited ends.
    static constexpr int32_t kMaxReferenceDepth = 16;

    ZYN_MUST_CHECK CError* init() override;

    // False when the list is full. Colour sets keep pointers to the entries
    // until the palette's next "dynamic-palette-updated": clearing keeps the
    // storage, and later entries reuse it, so no pointer handed out dangles
    // while this colour lives.
    bool addListColor(const CColor& color);
    void clearList() { m_used = 0; }
    int32_t listCount() const { return m_used; }
    void setFixedColor(const CColor& color);
    void clearFixedColor() { m_hasFixed = false; }
    bool hasFixedColor() const { return m_hasFixed; }

    // The colour at the end of the reference chain (this one when the
    // reference does not resolve).
    CDynamicColor* followReferences();
    // After the chain: the list entry at the position; null for an empty
    // list.
    const CColor* pickColor(double position);
    // After the chain: the fixed colour when set, else the list entry.
    const CColor* pickSeriesColor(double position);
    // From this colour's own list: entry round(position x (n - 1)), the
    // first one for a position outside 0..1; null for an empty list.
    const CColor* pickFromList(double position) const;

private:
    CTarget<CDynamicColor*> m_reference;
    CPtrArray<CColor> m_list;
    int32_t m_used = 0;
    CColor m_fixed;
    bool m_hasFixed = false;
};

} // namespace zyn
