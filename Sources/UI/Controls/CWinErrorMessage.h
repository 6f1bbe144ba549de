#pragma once

#include "UI/Controls/CWinDrag.h"

namespace zyn {

class CClassInfo;

// Element "ui:win-error-message": the draggable root of the error window.
// Its command "copy-to-clipboard" puts the message ("title-message") on the
// clipboard.
class CWinErrorMessage : public CWinDrag
{
public:
    // Always succeeds: a clipboard that cannot be had copies nothing.
    ZYN_MUST_CHECK virtual CError* onCopyToClipboard();

    static void registerHandlers(CClassInfo& info);
};

} // namespace zyn
