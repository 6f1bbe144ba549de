/*
 * Default reactions of a view to its layout area: in debug mode a layout pass is traced, and
 * otherwise both calls succeed without doing anything.
 */
#include "UI/CViewAreaUpdateHandler.h"

#include "Core/CTrace.h"

namespace zyn {

CError* CViewAreaUpdateHandler::handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip)
{
    if (!m_isAreaDebug)
        return nullptr;
    CString name = m_handlerName;
    name.narrow();
    CString totalText = total.toText();
    // The trace shows "no" when the clip cuts nothing off.
    CString clipText = clip.isSameAs(total) ? CString("no") : clip.toText();
    CTrace::write(CString(), "handleViewAreaUpdate \"%s\" Total=%s Clip=%s", name.chars(), totalText.chars(),
                  clipText.chars());
    return nullptr;
}

CError* CViewAreaUpdateHandler::updateCompactSize()
{
    return nullptr;
}

} // namespace zyn
