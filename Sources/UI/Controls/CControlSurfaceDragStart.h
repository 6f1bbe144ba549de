#pragma once

#include "Core/CArray.h"
#include "Core/CTreeMap.h"
#include "UI/CParamValue.h"

#include <cstdint>

namespace zyn {

class CUIParam;

// What the elements a drag writes held when it began. A point dragged away
// and back stands where it began, and the surface works out the same
// normalised value for it as it did there; but the way from a plain value
// through the normalised range and back may land an ulp off the value it
// came from, and an edit that changes nothing would then change the value
// and drop the redoable steps. So the write-back asks here, and writes an
// element's plain value from the start while the value it would write is
// the one it began with. The points of a linked layer follow their
// partners by the moves they are given; they are back when the moves add
// up to nothing. Kept for one gesture: the surface fills it at the press
// and clears it at the release.
class CControlSurfaceDragStart
{
public:
    void clear();
    // The element as the drag finds it: value is the normalised value the
    // surface writes for it while its point stands where it began. The
    // first note of an element in a gesture counts.
    void note(CUIParam* param, int32_t element, const CParamValue& value);
    // A move of a linked element (normalised), noted with the element's own
    // normalised value the first time.
    void addLinkedMove(CUIParam* param, int32_t element, double dx, double dy);
    // The start's normalised value of an element whose linked moves add up
    // to nothing on the axes asked for; false otherwise.
    bool linkedStartValue(CUIParam* param, int32_t element, bool onX, bool onY, CParamValue& value) const;
    // The plain value an element held at the start, when value is the
    // normalised value it began with; false otherwise.
    bool startPlainFor(CUIParam* param, int32_t element, const CParamValue& value, CParamValue& plain) const;

private:
    struct Entry
    {
        CParamValue value;
        CParamValue plain;
        double moveX = 0.0;
        double moveY = 0.0;
    };

    // The parameter's index in m_params beside the element; -1 for a
    // parameter not noted.
    int64_t keyOf(CUIParam* param, int32_t element) const;
    // The element's entry, made at its first note with the value given and
    // the plain value the parameter holds; null for a parameter not there.
    Entry* noted(CUIParam* param, int32_t element, const CParamValue& value);

    CArray<CUIParam*> m_params;
    CTreeMap<int64_t, Entry> m_entries;
};

} // namespace zyn
