/*
 * Keeps the host's parameter list in step with the object tree: CAudioExtParam children are
 * appended when added and taken out when removed, while children of other types are ignored
 * without an error.
 */
#include "Audio/CAudioExtParamList.h"

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioPtrList.h"

namespace zyn {

CError* CAudioExtParamList::onChildAdded(CObject* child)
{
    if (auto* entry = dynamic_cast<CAudioExtParam*>(child))
        m_entries.add(entry);
    return nullptr;
}

void CAudioExtParamList::onChildRemoved(CObject* child)
{
    if (auto* entry = dynamic_cast<CAudioExtParam*>(child))
        CAudioPtrList::removeFirst(m_entries, entry);
}

CAudioExtParam* CAudioExtParamList::entry(int32_t index) const
{
    return index >= 0 && index < m_entries.count() ? m_entries[index] : nullptr;
}

} // namespace zyn
