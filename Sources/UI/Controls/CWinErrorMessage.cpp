/*
 * Binds a command event to a handler that copies the window's message text.
 */
#include "UI/Controls/CWinErrorMessage.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zyn {

CError* CWinErrorMessage::onCopyToClipboard()
{
    // Read on each call, so later message changes are copied.
    getAttrString("title-message").copyToClipboard();
    return nullptr;
}

void CWinErrorMessage::registerHandlers(CClassInfo& info)
{
    CView::registerHandlers(info);
    info.setEventHandler("copy-to-clipboard", ZYN_EVENT_THUNK(CWinErrorMessage, onCopyToClipboard));
}

} // namespace zyn
