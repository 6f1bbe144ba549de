/*
 * Checks that an item sits inside a generator array, resolves the generator it names and reads its
 * slot index. The parent array takes both results through generator() and index(), which hold null
 * and -1 until then.
 */
#include "Audio/Filters/CAudioFilterGenArrayItem.h"

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Core/CError.h"

namespace zyn {

CError* CAudioFilterGenArrayItem::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (!dynamic_cast<CAudioFilterGenArray*>(getParent()))
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioFilterGenArrayItem_init_InvalidParent CAudioFilterGenArray class parent "
                           "expected.");
    if (CError* error = findObjectByAttr(m_generator, "fltgen", true))
        return CError::add(error, ZYN_HERE, getFullName());
    m_index = getAttrInt("index");
    // Only the upper bound is an error: 1023 passes, 1024 fails, and -1 passes because the parent
    // array skips negative indexes.
    if (m_index > kMaxIndex)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioFilterGenArrayItem_init_InvalidIndex Invalid generator index '%1' "
                           "specified: at most %2.",
                           getAttrString("index"), CString::fromInt(kMaxIndex));
    return nullptr;
}

} // namespace zyn
