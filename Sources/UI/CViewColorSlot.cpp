#include "UI/CViewColorSlot.h"

#include "UI/CView.h"
#include "UI/CViewColorSet.h"

namespace zyn {

CError* CViewColorSlot::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_parentView = dynamic_cast<CView*>(getParent());
    if (!m_parentView)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewColorSlot_init_InvalidParent Parent object is not a view.");
    // An index outside the set's range is traced and ignored by the set.
    if (m_parentView->colorSet())
        m_parentView->colorSet()->setSlotColorName(getAttrInt("slot-index"), getAttrString("color"));
    return nullptr;
}

} // namespace zyn
