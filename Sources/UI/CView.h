#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CClassInfo;

// Element "ui:view": the base of every visible element of the editor. Holds
// what window closing asks of a view; the view framework extends it.
class CView : public CObject
{
public:
    // Handler of "pre-close-window" (data "queue-id", "window-closer"): the
    // window whose content this view is will be closed. By default the view
    // agrees at once.
    ZYN_MUST_CHECK virtual CError* onPreCloseWindow(CAttrMap& attrs);

    // Answers the close request named by attrs at the closer it names.
    ZYN_MUST_CHECK CError* answerCloseWindow(CAttrMap& attrs, bool accepted);

    static void registerHandlers(CClassInfo& info);
};

} // namespace zyn
