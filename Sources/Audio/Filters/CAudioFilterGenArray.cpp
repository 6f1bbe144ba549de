/*
 * Builds a slot table from the array's item children and answers generator lookups from it. The
 * base class call comes first because an item reports index -1 until its own init has run, and
 * would be skipped here.
 */
#include "Audio/Filters/CAudioFilterGenArray.h"

#include "Audio/Filters/CAudioFilterGenArrayItem.h"
#include "Core/CError.h"

namespace zyn {

CError* CAudioFilterGenArray::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    m_items.clear();
    for (int32_t i = 0; i < getChildCount(); ++i) {
        auto* item = dynamic_cast<CAudioFilterGenArrayItem*>(getChild(i));
        if (!item || item->index() < 0)
            continue;
        // Index 5 in an empty table makes the count 6; a later index 2 leaves it.
        if (item->index() >= m_items.count())
            m_items.setCount(item->index() + 1);
        m_items[item->index()] = item;
    }
    return nullptr;
}

CAudioFilterGen* CAudioFilterGenArray::getItemGenerator(int32_t index) const
{
    if (index < 0 || index >= m_items.count() || !m_items[index])
        return nullptr;
    return m_items[index]->generator();
}

} // namespace zyn
