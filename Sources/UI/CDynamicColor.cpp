/*
 * Answers colour lookups by first walking the reference chain and then asking the colour at its
 * end, so the list and fixed colour of the objects passed on the way are ignored. List storage
 * grows but is not released by clearing; m_used marks the valid part.
 */
#include "UI/CDynamicColor.h"

#include "Core/CTrace.h"
#include "Core/Rounding.h"

namespace zyn {

CError* CDynamicColor::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_reference.init(this, getAttrString("reference"));
    return nullptr;
}

bool CDynamicColor::addListColor(const CColor& color)
{
    if (m_used >= kMaxListColors)
        return false;
    if (m_used < m_list.count())
        *m_list[m_used] = color;
    else
        m_list.add(new CColor(color));
    ++m_used;
    return true;
}

void CDynamicColor::setFixedColor(const CColor& color)
{
    m_fixed = color;
    m_hasFixed = true;
}

CDynamicColor* CDynamicColor::followReferences()
{
    CDynamicColor* current = this;
    for (int32_t depth = 0; depth < kMaxReferenceDepth; ++depth) {
        CDynamicColor* next = current->m_reference.get();
        if (!next)
            return current;
        current = next;
    }
    // Two colours that refer to each other are back at the first after 16 steps, so that one
    // answers and the trace tells of the loop.
    if (current->m_reference.get())
        CTrace::write(getFullName(), "Dynamic color references nested too deeply (level %i)", int(kMaxReferenceDepth));
    return current;
}

const CColor* CDynamicColor::pickFromList(double position) const
{
    const int32_t n = m_used;
    if (n == 0)
        return nullptr;
    // With 5 entries, position 0.6 gives 2.4 and entry 2, and 0.7 gives 2.8 and entry 3.
    const double index = roundHalfAway(position * double(n - 1));
    // Also false for NaN: the first entry answers.
    if (!(index >= 0.0 && index < double(n)))
        return m_list[0];
    return m_list[int32_t(index)];
}

const CColor* CDynamicColor::pickColor(double position)
{
    return followReferences()->pickFromList(position);
}

const CColor* CDynamicColor::pickSeriesColor(double position)
{
    CDynamicColor* end = followReferences();
    return end->m_hasFixed ? &end->m_fixed : end->pickFromList(position);
}

} // namespace zyn
