/*
 * Offers no clipboard to hold: hold returns false, release clears the fields.
 */
#include "Platform/CClipboardHolder.h"

namespace zyn {

bool CClipboardHolder::hold()
{
    return false;
}

void CClipboardHolder::release()
{
    m_window = nullptr;
    m_held = false;
}

} // namespace zyn
